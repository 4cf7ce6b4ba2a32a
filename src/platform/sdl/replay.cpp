// Reading a recording back: its head, then its body as script lines.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "platform/sdl/base64.h"
#include "platform/sdl/raw_input.h"
#include "platform/sdl/recording.h"
#include "platform/sdl/script_words.h"

namespace {

// Compared before each push, so 4096 'bind' lines are kept and the next one ends the reading with
// an error.
constexpr size_t MAX_BINDINGS = 4096;

// These words may come in any order. A word added here needs its own case in HeadReader::read, or
// it would be taken for a 'save' line.
constexpr std::string_view HEAD_WORDS[] = {"version", "seed",   "mode", "music",
                                           "bind",    "folder", "save"};

bool is_head_word(std::string_view word) {
    for (std::string_view head : HEAD_WORDS) {
        if (word == head)
            return true;
    }
    return false;
}

// The head's lines, each checked as it comes; an error text, else nothing.
class HeadReader {
  public:
    // Sizes the saves up front, so that a 'save' line can be checked against the size and stored
    // by index. Bindings are not cleared but appended to, so the caller passes a fresh `start`,
    // which must outlive the reader.
    HeadReader(RecordingStart& start, int64_t slot_count) : _start(start) {
        _start.saves.assign(static_cast<size_t>(slot_count), std::nullopt);
        _saves_seen.assign(static_cast<size_t>(slot_count), false);
    }

    // `text` must be trimmed, not empty, and start with one of HEAD_WORDS: what no case above
    // matches is read as a 'save' line.
    std::optional<std::string> read(std::string_view text) {
        std::vector<std::string_view> words = split(text);
        std::string_view word = words[0];
        const size_t argc = words.size() - 1;
        if (word == "version") {
            if (argc != 1)
                return "'version' expects the game's version";
            return _once(_version, [&] { _start.version = std::string(words[1]); });
        }
        if (word == "seed") {
            uint64_t seed = 0;
            bool ok = argc == 1;
            if (ok) {
                auto [end, ec] =
                    std::from_chars(words[1].data(), words[1].data() + words[1].size(), seed);
                // from_chars stops at the first character that is no digit, so "12x" parses as 12
                // and only the check of `end` refuses it. A number too large for 64 bits is
                // refused through `ec`.
                ok = ec == std::errc() && end == words[1].data() + words[1].size();
            }
            if (!ok)
                return "'seed' expects a whole number 0 or more";
            return _once(_seed, [&] { _start.seed = seed; });
        }
        if (word == "mode") {
            if (argc != 1 || (words[1] != "game" && words[1] != "map_view"))
                return "'mode' expects 'game' or 'map_view'";
            return _once(_mode, [&] { _start.map_view = words[1] == "map_view"; });
        }
        if (word == "music") {
            auto volume = argc == 2 ? to_count(words[1]) : std::nullopt;
            // `volume` is empty unless there are exactly two arguments, and it is tested first, so
            // words[2] is never read past the end.
            if (!volume || *volume > 100 || (words[2] != "muted" && words[2] != "unmuted"))
                return "'music' expects a volume from 0 to 100 and 'muted' or 'unmuted'";
            return _once(_music, [&] { _start.music = {*volume, words[2] == "muted"}; });
        }
        if (word == "bind") {
            auto action = argc >= 3 ? action_from_name(words[1]) : std::nullopt;
            bool arrow = argc >= 3 && words[2] == "arrow";
            std::optional<SDL_Keycode> key;
            if (argc >= 3 && (arrow || words[2] == "plain")) {
                // The words are views into `text`, so the distance between their pointers is an
                // offset in it. The key is the rest of the line because its name may hold spaces:
                // in "bind ui_action plain Keypad Enter" the word "plain" starts at 15 and ends at
                // 20, and " Keypad Enter" goes to parse_key.
                size_t at = static_cast<size_t>(words[2].data() - text.data()) + words[2].size();
                key = parse_key(text.substr(at));
            }
            if (!action || !key)
                return "'bind' expects an action, 'arrow' or 'plain', and a key as SDL names keys";
            // Far more than any table: a stranger's recording cannot slow every key press down.
            if (_start.bindings.size() >= MAX_BINDINGS)
                return "more than " + std::to_string(MAX_BINDINGS) + " 'bind' lines";
            // Unlike the other head lines, 'bind' may come many times, and its order is kept.
            _start.bindings.push_back({*key, *action, arrow});
            return std::nullopt;
        }
        if (word == "folder") {
            std::optional<std::string> folder;
            if (argc == 1 && words[1] == "none") {
                // An empty string means the run had no folder. The empty optional is kept for a
                // line that could not be understood.
                folder = std::string();
            } else if (argc == 2 && words[1] == "base64") {
                folder = base64_decode(words[2]);
            } else if (argc >= 2 && words[1] == "text") {
                // A path may hold spaces, so it is all that follows the word "text", with only its
                // ends trimmed.
                size_t at = static_cast<size_t>(words[1].data() - text.data()) + words[1].size();
                folder = std::string(trim(text.substr(at)));
            }
            if (!folder)
                return "'folder' expects 'none', 'text PATH' or 'base64 PATH'";
            return _once(_folder, [&] { _start.folder = std::move(*folder); });
        }
        // save SLOT none|BASE64
        auto slot = argc == 2 ? to_count(words[1]) : std::nullopt;
        // With three slots, 0 to 2 pass and 3 is refused, which keeps both vectors within bounds
        // below.
        if (!slot || *slot >= static_cast<int64_t>(_start.saves.size()))
            return "'save' expects a slot from 0 to " + std::to_string(_start.saves.size() - 1) +
                   " and 'none' or the file's bytes in base64";
        // Stays empty for 'none'. A slot whose line never came looks the same in `saves`, which is
        // why _saves_seen is kept beside it.
        std::optional<std::string> bytes;
        if (words[2] != "none") {
            bytes = base64_decode(words[2]);
            if (!bytes)
                return std::string("'save' holds damaged base64");
        }
        const auto at = static_cast<size_t>(*slot);
        if (_saves_seen[at])
            return "slot " + std::to_string(at) + " is saved twice";
        _saves_seen[at] = true;
        _start.saves[at] = std::move(bytes);
        return std::nullopt;
    }

    // What the head still lacks; nothing once whole.
    std::optional<std::string> missing() const {
        // Names only the first thing lacking. 'version' and 'bind' lines are not asked for, but
        // every slot needs its 'save' line, even if it says 'none'.
        if (!_seed)
            return "a 'seed' line";
        if (!_mode)
            return "a 'mode' line";
        if (!_music)
            return "a 'music' line";
        if (!_folder)
            return "a 'folder' line";
        for (size_t slot = 0; slot < _saves_seen.size(); ++slot) {
            if (!_saves_seen[slot])
                return "the 'save " + std::to_string(slot) + "' line";
        }
        return std::nullopt;
    }

  private:
    // Runs `set` the first time only, so a repeated line is an error and leaves the first value as
    // it was.
    template <typename Set>
    std::optional<std::string> _once(bool& seen, Set set) {
        if (seen)
            return std::string("comes twice");
        seen = true;
        set();
        return std::nullopt;
    }

    RecordingStart& _start;
    std::vector<bool> _saves_seen;
    bool _version = false;
    bool _seed = false;
    bool _mode = false;
    bool _music = false;
    bool _folder = false;
};

std::string where(int64_t line) {
    return "recording line " + std::to_string(line) + ": ";
}

// The lines --record writes after the head (and `clock`, which is read apart); a replay runs
// nothing else, so a recording from a stranger cannot write files or do what no run recorded.
bool is_recorded_command(std::string_view word) {
    return word == "raw" || word == "deliver" || word == "tick";
}

// is_recorded_command would refuse these words as well. Asking first gives a message that tells
// the user which flags to use instead.
bool writes_files(std::string_view word) {
    return word == "dump" || word == "screenshot";
}

// A file's lines, each at most MAX_RECORDING_LINE bytes and all of them at most
// MAX_RECORDING_BYTES, read without holding more than one line.
class BoundedLines {
  public:
    // END means that no byte was left. A last line without a newline still comes as LINE, and END
    // follows on the next call.
    enum class Got { LINE, END, LINE_TOO_LONG, FILE_TOO_LARGE, UNREADABLE };

    explicit BoundedLines(std::FILE* file) : _file(file) {}

    Got next(std::string& line) {
        line.clear();
        // An int, since EOF has to differ from every byte value, 0xFF included.
        int c = 0;
        while ((c = std::getc(_file)) != EOF) {
            // Newlines count towards the file's total but not towards the line's length.
            if (++_read > MAX_RECORDING_BYTES)
                return Got::FILE_TOO_LARGE;
            if (c == '\n')
                return Got::LINE;
            // Tested before the byte is added, so a line of exactly MAX_RECORDING_LINE bytes still
            // passes.
            if (line.size() >= MAX_RECORDING_LINE)
                return Got::LINE_TOO_LONG;
            line.push_back(static_cast<char>(c));
        }
        // getc gives EOF for a failed read too. Without this check a disk error would pass for the
        // end of the recording.
        if (std::ferror(_file))
            return Got::UNREADABLE;
        return line.empty() ? Got::END : Got::LINE;
    }

  private:
    // Borrowed: whoever opened the file closes it.
    std::FILE* _file;
    int64_t _read = 0;
};

}  // namespace

bool load_recording(const std::string& path, int64_t slot_count, Recording& recording,
                    std::string& error) {
    // Closes the file on every way out. The deleter is not called for a null pointer, so a failed
    // fopen needs no care.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        error = "cannot read recording " + printable(path);
        return false;
    }
    return read_recording(file.get(), path, slot_count, recording, error);
}

bool read_recording(std::FILE* file, const std::string& name, int64_t slot_count,
                    Recording& recording, std::string& error) {
    const std::string too_large = "recording " + printable(name) + " is larger than " +
                                  std::to_string(MAX_RECORDING_BYTES >> 20) +
                                  " MiB, more than any recorded run; it is not read";
    // A regular file says its size at once: nothing of one too large is read.
    struct stat st;
    // Pipes and other special files tell no useful size here. For them the byte count in
    // BoundedLines sets the limit.
    if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size > MAX_RECORDING_BYTES) {
        error = too_large;
        return false;
    }
    BoundedLines lines(file);
    // The head is written straight into `recording`, and the body is appended to it, so after a
    // false return it may be partly filled.
    HeadReader head(recording.start, slot_count);
    bool in_body = false;
    int64_t frames = 0;
    int64_t number = 0;
    std::string line;
    auto fail = [&](const std::string& what) {
        error = where(number) + what;
        return false;
    };
    for (;;) {
        const BoundedLines::Got got = lines.next(line);
        if (got == BoundedLines::Got::END)
            break;
        // Counted before the line is judged, so an error names the line it is about. Blank lines
        // and comments count too.
        ++number;
        if (got == BoundedLines::Got::FILE_TOO_LARGE) {
            error = too_large;
            return false;
        }
        if (got == BoundedLines::Got::LINE_TOO_LONG)
            return fail("longer than " + std::to_string(MAX_RECORDING_LINE >> 20) +
                        " MiB, more than any line --record writes");
        if (got == BoundedLines::Got::UNREADABLE)
            return fail("cannot be read");
        std::string_view text(line);
        // All from the first '#' on is dropped. Without one, find gives npos and substr keeps the
        // whole line.
        text = trim(text.substr(0, text.find('#')));
        if (text.empty())
            continue;
        std::vector<std::string_view> words = split(text);
        // `text` is not empty, so the first word has a first character. A lone "@12" stays the
        // word itself and is refused further down by parse_script_line.
        const bool stamped = words[0][0] == '@';
        std::string_view word = stamped && words.size() > 1 ? words[1] : words[0];
        if (is_head_word(word)) {
            if (stamped || in_body)
                return fail("'" + std::string(word) + "' belongs to the head, before any input");
            if (auto problem = head.read(text))
                return fail(*problem + ", got '" + printable(text) + "'");
            continue;
        }
        if (!in_body) {
            // The first body line closes the head. From here on a head word is an error, so the
            // head needs no second look.
            if (auto missing = head.missing())
                return fail("not a whole recording: its head lacks " + *missing);
            in_body = true;
        }
        // A clock reading is no command: the replay's clock gives the readings in order.
        std::optional<int64_t> stamp;
        if (word == "clock") {
            // The stamp is required here, while the other body lines may go without one. The three
            // words are the stamp, 'clock' and the reading.
            auto at = stamped ? to_count(words[0].substr(1)) : std::nullopt;
            auto value = words.size() == 3 ? to_real(words[2]) : std::nullopt;
            if (!at || !value)
                return fail("'clock' expects '@FRAME clock SECONDS', got '" + printable(text) +
                            "'");
            stamp = at;
            recording.clock.push_back(*value);
        } else if (writes_files(word)) {
            return fail("'" + std::string(word) +
                        "' writes a file, which a recording never does: a replay runs only the "
                        "raw, deliver, tick and clock lines --record writes (give --dump-state "
                        "or --screenshot to keep its end)");
        } else {
            // Gets the raw line, since the parser strips comments and reads the stamp itself.
            ScriptLine parsed = parse_script_line(line, number);
            if (parsed.kind == ScriptLine::ERROR) {
                std::string_view said(parsed.error);
                said.remove_prefix(std::min(said.size(), said.find(": ") + 2));
                return fail(std::string(said));
            }
            // Catches lines that are sound in a script but not in a recording, such as "key S".
            if (!is_recorded_command(word))
                return fail("'" + std::string(word) +
                            "' is no line --record writes: a replay runs only the raw, deliver, "
                            "tick and clock lines of a recording");
            if (parsed.command.at_frame >= 0)
                stamp = parsed.command.at_frame;
            recording.commands.push_back(std::move(parsed.command));
        }
        // Stamps count the frames before them: another number means lines went missing.
        if (stamp && *stamp != frames)
            return fail("stamped frame " + std::to_string(*stamp) + ", but " +
                        std::to_string(frames) + " frames come before it");
        // A clock line added no command, so back() would count the one before it again, or read an
        // empty list. Only 'tick' moves the count here: after two ticks "@2 deliver" passes and
        // "@3 deliver" fails. The 60.0 has no effect on these commands, as only 'wait' uses the
        // rate.
        if (word != "clock")
            frames += frames_advanced(recording.commands.back(), 60.0);
    }
    if (!in_body) {
        // A recording without a body never reached the check in the loop, so its head is checked
        // here.
        if (auto missing = head.missing())
            return fail("not a whole recording: its head lacks " + *missing);
    }
    return true;
}
