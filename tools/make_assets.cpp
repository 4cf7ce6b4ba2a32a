// Regenerates assets/ from the sources under tools/: make_assets --out DIR [--sheet FILE]
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "assets.hpp"
#include "ogg_vorbis.hpp"

// Returns 2 for a wrong command line, 1 when a step fails, and 0 once all is written and both
// tracks could be decoded again.
int main(int argc, char** argv) {
    std::string out_root;
    std::string sheet_path;
    // Takes flags and values in pairs. An unknown flag is skipped with its value, and a repeated
    // one keeps the last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--out") {
            out_root = argv[i + 1];
        } else if (flag == "--sheet") {
            sheet_path = argv[i + 1];
        }
    }
    // argc counts the program name, so whole pairs make it odd; an even count means a flag without
    // its value.
    if (out_root.empty() || argc % 2 == 0) {
        std::cerr << "usage: make_assets --out DIR [--sheet FILE]\n"
                     "  writes DIR/assets/... and the review sheet (default DIR/build/"
                     "contact-sheet.png)\n";
        return 2;
    }
    if (sheet_path.empty()) {
        sheet_path = (std::filesystem::path(out_root) / "build" / "contact-sheet.png").string();
    }
    std::string error;
    const auto built = tools::build_assets(MIRETHUL_SOURCE_ROOT, error);
    if (!built || !tools::write_assets(*built, out_root, error)) {
        std::cerr << "make_assets: " << error << "\n";
        return 1;
    }
    std::error_code code;
    // `code` is not looked at: if the folder can't be made, saving the sheet fails just below and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(sheet_path).parent_path(), code);
    if (!tools::save_png(tools::contact_sheet(*built), sheet_path)) {
        std::cerr << "make_assets: cannot write " << sheet_path << "\n";
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::path(out_root) / "assets";
    for (const auto& [name, image] : built->images) {
        std::cout << name << "  " << image.width() << "x" << image.height() << "  "
                  << std::filesystem::file_size(dir / name, code) << " bytes\n";
    }
    for (const auto& [name, bytes] : built->tracks) {
        // Reads the track back from disk, so a file that can't be decoded fails the run instead of
        // reaching the game.
        const auto audio = tools::decode_ogg_vorbis((dir / name).string());
        if (!audio) {
            std::cerr << "make_assets: cannot decode " << name << "\n";
            return 1;
        }
        float peak = 0.0f;
        for (float s : audio->samples) {
            peak = std::max(peak, std::abs(s));
        }
        // Samples are interleaved, so dividing by the channels gives the length. A peak of 1.0
        // prints as 0 dBFS, 0.5 as about -6.
        std::cout << name << "  " << audio->samples.size() / audio->channels << " samples at "
                  << audio->sample_rate << " Hz = "
                  << static_cast<double>(audio->samples.size()) / audio->channels /
                         audio->sample_rate
                  << " s, peak " << 20.0 * std::log10(peak) << " dBFS, " << bytes.size()
                  << " bytes\n";
    }
    std::cout << "contact sheet: " << sheet_path << "\n";
    return 0;
}
