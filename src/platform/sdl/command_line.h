#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The desktop game's command line, as --help prints it.
extern const std::string_view COMMAND_LINE_USAGE;

struct CommandLine {
    bool headless = false;
    bool fullscreen = false;
    bool mute = false;
    std::optional<std::string> config_dir;
    bool map_view = false;
    std::optional<uint64_t> seed;
    std::optional<std::string> script;
    std::optional<int64_t> frames;
    double fps = 60.0;
    std::string data_dir;
    std::string assets;
    std::string screenshot;
    std::string dump_state;
    std::optional<std::string> record;
    std::optional<std::string> replay;
    bool help = false;
    bool version = false;
};

// Returns an error text, or nothing when the command line is sound.
std::optional<std::string> parse_command_line(int argc, char** argv, CommandLine& options);
