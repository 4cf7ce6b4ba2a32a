#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_dir.h"
#include "platform/host.h"
#include "platform/key_bindings.h"
#include "platform/sdl/script.h"

// What a run starts from, written at the head of its recording: with it and the recorded
// input and time steps, a replay reaches the same state.
struct RecordingStart {
    std::string version;
    uint64_t seed = 0;
    bool map_view = false;  // the early map view instead of the game
    Host::MusicLevel music;
    std::vector<KeyBinding> bindings;  // the whole table in use, in order
    // The data folder as the run named it (empty: none), which the game shows and dumps.
    std::string folder;
    // The save slots' files as the run found them, by slot; none: no file.
    std::vector<std::optional<std::string>> saves;
};

struct Recording {
    RecordingStart start;
    // The script lines after the head (ticks, raw input, deliveries, and any other command).
    std::vector<ScriptCommand> commands;
    // The wall clock's readings in the order the run took them.
    std::vector<double> clock;
};

// The head of a run about to start: the version, the given seed and mode, the music level, the
// binding table in use (empty: the defaults), the data folder's name and the slots' files.
RecordingStart recording_start(uint64_t seed, bool map_view, const Host::MusicLevel& music,
                               const std::vector<KeyBinding>& bindings, const DataDir& data_dir,
                               std::string folder);

// What a recording may hold: a recording comes from anyone (a bug report's attachment), and one
// too large is refused before it fills the memory. A line holds at most one save, in base64.
inline constexpr int64_t MAX_RECORDING_BYTES = int64_t{64} << 20;
inline constexpr size_t MAX_RECORDING_LINE = size_t{1} << 20;

// Reads a whole recording; on the first bad line (or an unreadable file) returns false with
// `error` naming it ("recording line N: ..."), what it quotes of the file made printable.
// `slot_count` bounds the save lines. After its head a recording holds only what --record
// writes (raw, deliver, tick and clock lines): any other command, and above all one that
// writes files, is refused, since a replay must never do more than replay.
bool load_recording(const std::string& path, int64_t slot_count, Recording& recording,
                    std::string& error);
// The same from an open file, which messages call `name`.
bool read_recording(std::FILE* file, const std::string& name, int64_t slot_count,
                    Recording& recording, std::string& error);
