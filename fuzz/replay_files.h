#pragma once

// Runs files (or every file of folders) through a fuzz entry without libFuzzer, so any
// compiler can replay a corpus and the failures found. The entry returns the broken rule.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

template <typename Entry>
int replay_files(int argc, char** argv, Entry entry) {
    auto replay = [&entry](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::optional<std::string> fault =
            entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::printf("%s %s%s%s\n", fault ? "FAIL" : "ok  ", file.c_str(), fault ? ": " : "",
                    fault ? fault->c_str() : "");
        return !fault;
    };
    int passed = 0;
    int failed = 0;
    auto count = [&](bool ok) { ++(ok ? passed : failed); };
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (std::filesystem::is_directory(argv[i], ec)) {
            for (const auto& file : std::filesystem::directory_iterator(argv[i]))
                if (file.is_regular_file())
                    count(replay(file.path()));
        } else {
            count(replay(argv[i]));
        }
    }
    std::printf("%s: %d passed, %d failed\n", argc > 0 ? argv[0] : "replay", passed, failed);
    // A corpus that holds nothing tests nothing.
    return failed == 0 && passed > 0 ? 0 : 1;
}
