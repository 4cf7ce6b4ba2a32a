/*
 * Collects the state a run begins with and turns the run into stamped text lines in one file.
 * recording_start gathers that state, Recorder::open writes it through head_text, and the later
 * callbacks each format one line and pass it to _write. They share _frames, the number stamped on
 * a line, and _failed, which once set stops further writing and makes close report failure. open
 * has to come first, since _write drops lines while there is no file, and frame_run ends a frame
 * by advancing the stamp.
 */
#include "platform/sdl/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "platform/log.h"
#include "platform/sdl/base64.h"
#include "platform/sdl/input_translator.h"
#include "platform/sdl/script_words.h"

// An unreadable or oversized save is logged but does not stop the start. The largest save that
// passes the size test is 786420 bytes: 262140 groups of 4 characters plus 16 make exactly
// 1048576.
RecordingStart recording_start(uint64_t seed, bool map_view, const Host::MusicLevel& music,
                               const std::vector<KeyBinding>& bindings, const DataDir& data_dir,
                               std::string folder) {
    RecordingStart start;
    start.version = MIRETHUL_VERSION;
    start.seed = seed;
    start.map_view = map_view;
    start.music = music;
    start.bindings = bindings.empty() ? default_key_bindings() : bindings;
    start.folder = std::move(folder);
    for (int64_t slot = 0; slot < DataDir::SAVE_SLOT_COUNT; ++slot) {
        const std::string name = DataDir::save_name(slot);
        std::optional<std::string> save;
        if (data_dir.exists(name)) {
            save = data_dir.read_text(name);
            if (!save)
                log_error("cannot read " + data_dir.full_path(name) +
                          "; the recording starts without it");
        }
        // Base64 takes 4 bytes for 3; a replay refuses a longer line than it reads.
        if (save && (save->size() + 2) / 3 * 4 + 16 > MAX_RECORDING_LINE)
            log_error("the save " + data_dir.full_path(name) +
                      " is too large for a recording's line; the recording will not replay");
        // Pushed for empty slots too, because head_text takes the slot number from the position in
        // this list.
        start.saves.push_back(std::move(save));
    }
    return start;
}

namespace {
std::string head_text(const RecordingStart& start) {
    std::string text =
        "# A recording of Sword of Mirethul. Play it back with: mirethul --replay FILE\n"
        "# It holds the save the run started from: the player's own game.\n";
    text += "version " + start.version + "\n";
    text += "seed " + std::to_string(start.seed) + "\n";
    text += std::string("mode ") + (start.map_view ? "map_view" : "game") + "\n";
    text += "music " + std::to_string(start.music.volume) +
            (start.music.muted ? " muted\n" : " unmuted\n");
    char key[64];
    for (const KeyBinding& binding : start.bindings) {
        format_key(binding.key, key, sizeof key);
        text += "bind " + std::string(action_name(binding.action)) +
                (binding.is_arrow ? " arrow " : " plain ") + key + "\n";
    }
    // A folder's name is written as it is when a line can hold it unchanged.
    const bool plain = start.folder == trim(start.folder) &&
                       std::none_of(start.folder.begin(), start.folder.end(), [](char c) {
                           // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting
                           // as negative and so as control characters.
                           return c == '#' || static_cast<unsigned char>(c) < 0x20;
                       });
    // Tested first because an empty name also counts as plain. The words text and base64 keep a
    // folder really called "none" distinct from no folder.
    if (start.folder.empty())
        text += "folder none\n";
    else if (plain)
        text += "folder text " + start.folder + "\n";
    else
        text += "folder base64 " + base64_encode(start.folder) + "\n";
    for (size_t slot = 0; slot < start.saves.size(); ++slot) {
        const auto& save = start.saves[slot];
        text +=
            "save " + std::to_string(slot) + " " + (save ? base64_encode(*save) : "none") + "\n";
    }
    return text;
}
}  // namespace

Recorder::~Recorder() {
    std::string error;
    if (_file && !close(error))
        log_error(error);
}

bool Recorder::open(const std::string& path, const RecordingStart& start, std::string& error) {
    // Created as saves are: the user's umask decides who else may read it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !(_file = ::fdopen(fd, "w"))) {
        // The message is built before ::close, which may change errno.
        error = "cannot write recording " + path + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Set before the first _write, whose error message names the path.
    _path = path;
    std::string head = head_text(start);
    _write(head.data(), head.size());
    std::fflush(_file);
    if (_failed) {
        error = "cannot write recording " + path;
        return false;
    }
    return true;
}

bool Recorder::close(std::string& error) {
    if (!_file)
        return !_failed;
    // Buffered text may only reach the file here, so a failing fclose counts as a lost line.
    if (std::fclose(_file) != 0)
        _failed = true;
    // Cleared even after a failure, since the stream is gone either way and the destructor must
    // not close it again.
    _file = nullptr;
    if (_failed)
        error = "recording " + _path + " is incomplete: it could not be written whole";
    return !_failed;
}

void Recorder::_write(const char* text, size_t size) {
    if (!_file || _failed)
        return;
    if (std::fwrite(text, 1, size, _file) != size) {
        // Said once; the run goes on without its recording.
        _failed = true;
        log_error("cannot write recording " + _path + ": " + std::strerror(errno));
    }
}

void Recorder::raw_input(const RawInput& input) {
    char line[256];
    int stamp = std::snprintf(line, sizeof line, "@%" PRId64 " raw ", _frames);
    // One byte is held back for the newline: in frame 12 the stamp "@12 raw " takes 8, leaving 247
    // of 256 for the body.
    size_t body = format_raw_input(input, line + stamp, sizeof line - size_t(stamp) - 1);
    // Leaving out a single input would make a replay diverge, so the whole recording is marked
    // failed.
    if (body == 0) {
        _failed = true;
        log_error("recording " + _path + ": an input too long to write");
        return;
    }
    size_t size = size_t(stamp) + body;
    line[size++] = '\n';
    _write(line, size);
}

void Recorder::input_delivered() {
    char line[64];
    int size = std::snprintf(line, sizeof line, "@%" PRId64 " deliver\n", _frames);
    _write(line, size_t(size));
}

void Recorder::frame_run(double delta) {
    char line[64];
    // Seventeen significant digits let a double read back exactly; 0.1 is written as
    // 0.10000000000000001.
    int size = std::snprintf(line, sizeof line, "@%" PRId64 " tick %.17g\n", _frames, delta);
    _write(line, size_t(size));
    // Advanced after the tick line, so the tick carries the same number as the input before it.
    ++_frames;
    if (_file && !_failed)
        std::fflush(_file);
}

double Recorder::note_clock(double now) {
    char line[64];
    int size = std::snprintf(line, sizeof line, "@%" PRId64 " clock %.17g\n", _frames, now);
    _write(line, size_t(size));
    return now;
}
