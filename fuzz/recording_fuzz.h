#pragma once

// Feeds arbitrary bytes to the readers of recordings and scripts, and to the name a replay shows
// for a recorded folder, and checks what they promise: a recording that loads holds only the
// lines a recording writes, a script that loads stays within the frame bound, a refusal quotes
// nothing a terminal acts on, and a shown name carries nothing a shell or a terminal acts on.
// Shared by the libFuzzer target, the plain replay program and the corpus replay test.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/recording.h"
#include "platform/sdl/replay_folder.h"
#include "platform/sdl/script.h"
#include "platform/sdl/script_words.h"

namespace recording_fuzz {

// What in `text` a terminal could act on, described; none when it holds nothing such.
inline std::optional<std::string> unsafe_for_a_terminal(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = utf8_character(text.substr(at), code);
        if (length == 0 || code < 0x20 || (code >= 0x7F && code < 0xA0))
            return "a control or stray byte at " + std::to_string(at);
        at += length;
    }
    return std::nullopt;
}

// The first broken promise, described; none when every one held.
inline std::optional<std::string> run_input(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    if (size > 0) {
        std::FILE* file = ::fmemopen(const_cast<char*>(bytes.data()), size, "rb");
        if (!file)
            return std::string("fmemopen failed");
        Recording recording;
        std::string error;
        const bool loaded = read_recording(file, "fuzz", 1, recording, error);
        std::fclose(file);
        if (loaded) {
            for (const ScriptCommand& command : recording.commands) {
                if (command.op != ScriptOp::RAW && command.op != ScriptOp::DELIVER &&
                    command.op != ScriptOp::TICK)
                    return "a recording loaded with a command it never holds, on line " +
                           std::to_string(command.line);
            }
        } else if (auto bad = unsafe_for_a_terminal(error)) {
            return "the recording's refusal holds " + *bad + ": " + printable(error);
        }
    }

    std::istringstream in(bytes);
    std::vector<ScriptCommand> commands;
    std::string error;
    if (read_script(in, commands, error)) {
        int64_t frames = 0;
        for (const ScriptCommand& command : commands) {
            frames = std::max(frames, command.at_frame) + frames_advanced(command, 60.0);
            if (frames > MAX_SCRIPT_FRAMES)
                return "a script loaded that runs more than the most frames, by line " +
                       std::to_string(command.line);
        }
    } else if (auto bad = unsafe_for_a_terminal(error)) {
        return "the script's refusal holds " + *bad + ": " + printable(error);
    }

    const std::string shown = shown_folder_name(bytes);
    if (auto bad = unsafe_for_a_terminal(shown))
        return "the shown folder holds " + *bad;
    if (shown.find_first_of("$`!\"'\\") != std::string::npos)
        return std::string("the shown folder holds a character a shell acts on");
    return std::nullopt;
}

}  // namespace recording_fuzz
