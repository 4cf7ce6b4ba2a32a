/*
 * Condenses what the probe's answer depends on into a 16-digit key and keeps the answer in a small
 * text file under that key. The key is a hash of text gathered from the device folders, SDL, the
 * boot and the display, so a change in one of them makes the old file fail to match. Writing and
 * recalling share text_for, so the file is never parsed, only compared whole.
 */
#include "platform/sdl/probe_memory.h"

#include <SDL2/SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// At most `max` bytes of a small system file, trimmed of its line end; "" when unreadable.
std::string read_small(const std::string& path, size_t max = 128) {
    // O_NONBLOCK keeps the open from waiting where the path is a pipe without a writer; O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    std::string text(max, '\0');
    const ssize_t n = ::read(fd, text.data(), max);
    ::close(fd);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The last part of where a symbolic link leads ("" when it is none).
std::string link_name(const std::string& path) {
    char target[256];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminator, so the text's length comes from its result.
    std::string_view text(target, static_cast<size_t>(n));
    const size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// The entries of `folder` named `prefix` and then only letters, digits and '-', sorted: names
// of the kernel's devices, checked before they become part of a path.
std::vector<std::string> device_names(const std::string& folder, std::string_view prefix,
                                      bool digits_only) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        // A name equal to the prefix is passed over too: "nvidia0" and "nvidiactl" count, a bare
        // "nvidia" does not.
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view rest = name.substr(prefix.size());
        const bool plain = std::all_of(rest.begin(), rest.end(), [&](char c) {
            return (c >= '0' && c <= '9') || (!digits_only && ((c >= 'a' && c <= 'z') || c == '-'));
        });
        if (plain)
            names.emplace_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; without the sort the same devices could give another key.
    std::sort(names.begin(), names.end());
    return names;
}

std::string hex64(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// FNV-1a: the key needs to tell machines apart, not to resist anyone.
uint64_t fnv1a(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

constexpr std::string_view HEADER = "mirethul renderer probe 1\n";

}  // namespace

std::string ProbeMemory::machine_key(const Places& places, std::string_view display) {
    std::string identity;
    for (const std::string& node : device_names(places.dev + "/dri", "renderD", true)) {
        const std::string device = places.sys + "/class/drm/" + node + "/device/";
        identity += node;
        // A field that cannot be read adds only its space, so a key is made even where parts of
        // the device folder are missing.
        for (const char* field : {"vendor", "device", "subsystem_vendor", "subsystem_device"})
            identity += " " + read_small(device + field);
        identity += " " + link_name(device + "driver") + "\n";
    }
    for (const std::string& node : device_names(places.dev, "nvidia", false))
        identity += node + "\n";
    // This is the version of the SDL library running, not of the headers compiled against, so a
    // replaced library changes the key.
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    identity += "sdl " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." +
                std::to_string(sdl.patch) + "\n";
    identity += "boot " + read_small(places.boot_id) + "\n";
    identity += "display ";
    identity += display;
    return hex64(fnv1a(identity));
}

std::string ProbeMemory::text_for(std::string_view key, GpuProbe::Answer answer) {
    std::string text(HEADER);
    text += "key ";
    text += key;
    // Every answer but GPU is written as cpu here, so remember has to turn UNTOLD away first.
    text += answer == GpuProbe::Answer::GPU ? "\nanswer gpu\n" : "\nanswer cpu\n";
    return text;
}

std::optional<GpuProbe::Answer> ProbeMemory::recall() const {
    if (!_dir)
        return std::nullopt;
    std::optional<std::string> text = _dir->read_text(FILE_NAME, MAX_BYTES);
    if (!text)
        return std::nullopt;
    // Only the exact text this would write for the key counts.
    for (GpuProbe::Answer answer : {GpuProbe::Answer::GPU, GpuProbe::Answer::CPU}) {
        // A changed header, another key, a cut file or one extra byte all fail this comparison and
        // count as nothing remembered.
        if (*text == text_for(_key, answer))
            return answer;
    }
    return std::nullopt;
}

bool ProbeMemory::remember(GpuProbe::Answer answer) {
    if (!_dir || answer == GpuProbe::Answer::UNTOLD)
        return false;
    // The error's text is dropped; the caller learns only whether the write succeeded.
    std::string error;
    return _dir->write_atomic(FILE_NAME, text_for(_key, answer), error);
}
