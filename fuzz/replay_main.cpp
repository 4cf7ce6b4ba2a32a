// Runs files (or every file of folders) through the save fuzz entry without libFuzzer, so
// any compiler can replay the corpus and the crashes found.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "save_fuzz.h"

namespace {
bool replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool ok = save_fuzz::run_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", file.c_str());
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    bool all_ok = true;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (std::filesystem::is_directory(argv[i], ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    all_ok = replay(entry.path()) && all_ok;
        } else {
            all_ok = replay(argv[i]) && all_ok;
        }
    }
    return all_ok ? 0 : 1;
}
