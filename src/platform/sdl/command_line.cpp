/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, then checks the
 * combination of flags. The first problem ends the parse with a text for the user, and by then
 * options may already hold the flags before it. A flag given twice keeps its last value. Asking
 * for help or the version only sets a field, so a bad argument after it is still an error.
 */
#include "platform/sdl/command_line.h"

#include <charconv>
#include <utility>
#include <vector>

// Nothing ties this text to the parser: a new option needs both a line here and a branch in
// parse_command_line.
const std::string_view COMMAND_LINE_USAGE =
    "usage: mirethul [options]\n"
    "  --headless          run without a window (offscreen video, no sound)\n"
    "  --seed N            seed every random choice with N, so a run repeats exactly\n"
    "  --script FILE|-     play a script of input commands (- reads standard input)\n"
    "  --frames N          run N frames (after the script, if any), then exit\n"
    "  --fps N             frames per second of game time in scripted runs (default 60)\n"
    "  --data-dir DIR      where saves live (default: $MIRETHUL_DATA_DIR, else the user's\n"
    "                      data folder, ~/.local/share/mirethul/)\n"
    "  --assets DIR        the folder holding assets/ and fonts/\n"
    "  --screenshot FILE   write the view as a PNG at exit\n"
    "  --dump-state FILE|- write the state as JSON at exit (- for standard output)\n"
    "  --fullscreen        start in fullscreen (F11 or Alt+Enter toggles)\n"
    "  --mute              start with the music muted (M toggles)\n"
    "  --config-dir DIR    where the settings file lives (default: $XDG_CONFIG_HOME/mirethul,\n"
    "                      else ~/.config/mirethul; scripted and headless runs read none\n"
    "                      unless this names one)\n"
    "  --map-view          open the early map view, a sandbox for its floor builder\n"
    "  --record FILE       write the run to FILE as it plays: its seed, the save it started\n"
    "                      from, the settings that steer it, every input and time step\n"
    "  --replay FILE       play a recording back, headless or in a window, to the same state;\n"
    "                      it plays in a temporary data folder (or in --data-dir, when that\n"
    "                      holds no save yet)\n"
    "  --help              show this help\n"
    "  --version           show the version\n";

namespace {

// Succeeds only when the number takes up the whole text: "12x" stops at the x and is refused, as
// are an empty text, a leading space or plus sign, and a value too large for T.
template <typename T>
bool parse_number(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<std::string> parse_command_line(int argc, char** argv, CommandLine& options) {
    // Needs argc to be at least 1, since the program's name is skipped. The views point into argv;
    // values that are kept are copied into strings.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as a flag. It
        // is taken whatever it looks like: after "--script --mute" the script is named "--mute"
        // and the music is not muted.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--fullscreen") {
            options.fullscreen = true;
        } else if (flag == "--mute") {
            options.mute = true;
        } else if (flag == "--map-view") {
            options.map_view = true;
        } else if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        } else if (flag == "--seed") {
            auto v = value();
            // An unsigned type makes from_chars refuse a minus sign, so no range check is needed.
            uint64_t seed = 0;
            if (!v || !parse_number(*v, seed))
                return "--seed expects a whole number 0 or more";
            options.seed = seed;
        } else if (flag == "--frames") {
            auto v = value();
            // A signed type does parse "-5", hence the extra check below; 0 is allowed.
            int64_t frames = 0;
            if (!v || !parse_number(*v, frames) || frames < 0)
                return "--frames expects a whole number 0 or more";
            options.frames = frames;
        } else if (flag == "--fps") {
            auto v = value();
            double fps = 0;
            // Written as a negated range so that NaN, which from_chars reads from "nan", is
            // refused too: every comparison with it is false.
            if (!v || !parse_number(*v, fps) || !(fps > 0.0 && fps <= 1000.0))
                return "--fps expects a number above 0 and at most 1000";
            options.fps = fps;
        } else if (flag == "--script" || flag == "--data-dir" || flag == "--assets" ||
                   flag == "--screenshot" || flag == "--dump-state" || flag == "--config-dir" ||
                   flag == "--record" || flag == "--replay") {
            // An empty value is an error because several of these fields are plain strings, where
            // it would look the same as a flag that was not given.
            auto v = value();
            if (!v || v->empty())
                return std::string(flag) + " expects a value";
            std::string text(*v);
            // The final else stands for --dump-state, so a flag added to the condition above
            // without its own branch here would overwrite that field.
            if (flag == "--script")
                options.script = text;
            else if (flag == "--data-dir")
                options.data_dir = text;
            else if (flag == "--assets")
                options.assets = text;
            else if (flag == "--screenshot")
                options.screenshot = text;
            else if (flag == "--config-dir")
                options.config_dir = text;
            else if (flag == "--record")
                options.record = text;
            else if (flag == "--replay")
                options.replay = text;
            else
                options.dump_state = text;
        } else {
            return "unknown option '" + std::string(flag) + "'";
        }
    }
    // A replay takes these from its recording; a flag that said otherwise would be ignored.
    if (options.replay) {
        // Checked after the loop because flags come in any order: "--seed 5 --replay FILE" has to
        // fail as well. --frames, --fps and --data-dir are not in the table and can go with a
        // replay.
        const std::pair<bool, std::string_view> taken[] = {
            {options.script.has_value(), "--script"},
            {options.seed.has_value(), "--seed"},
            {options.map_view, "--map-view"},
            {options.mute, "--mute"},
            {options.config_dir.has_value(), "--config-dir"},
        };
        // Only the first clash in table order is named: with both --seed and --mute given, the
        // text speaks of --seed.
        for (const auto& [given, name] : taken) {
            if (given)
                return std::string(name) + " cannot be given with --replay: the recording says";
        }
    }
    return std::nullopt;
}
