/*
 * Turns the sprite, part and score texts under tools/ into finished pictures and OGG tracks in
 * memory, then saves them below an output root. build_assets does the reading, painting and
 * encoding, and checks the pictures against the names the game expects before it starts on the
 * music; write_assets only saves what it is handed. A failure travels up as nullopt or false with
 * its reason in `error`, which make_all_assets prints. The expected names also set the order of
 * the pictures on the contact sheet.
 */
#include "assets.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "enemy.h"
#include "ogg_vorbis.hpp"
#include "synth.hpp"

namespace tools {

namespace {

// Fixed stream serial numbers: a random one (libogg's habit) would change the bytes every run.
constexpr int DUNGEON_SERIAL = 0x4d495201;
constexpr int VICTORY_SERIAL = 0x4d495202;
// Goes to libvorbis's variable bit rate mode, where a higher value means better sound and larger
// files. Changing it changes the bytes of both tracks.
constexpr float VORBIS_QUALITY = 0.3f;

// Gives nullopt only when the file can't be opened; an empty file gives an empty string. Binary
// mode hands the parsers the bytes as they are on disk.
std::optional<std::string> read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<SpriteSet> read_sprites(const std::filesystem::path& path, std::string& error) {
    const auto text = read_text(path);
    if (!text) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    auto sprites = parse_sprite_text(*text, error);
    if (!sprites) {
        // The parser words its error without knowing the file, so the path is put in front of it
        // here.
        error = path.string() + ": " + error;
    }
    return sprites;
}

// The pointer leads into `set` and is good only as long as that entry lives. Null comes with
// `error` filled.
const Image* part(const SpriteSet& set, const std::string& name, std::string& error) {
    const auto found = set.find(name);
    if (found == set.end()) {
        error = "missing part '" + name + "'";
        return nullptr;
    }
    return &found->second;
}

}  // namespace

// Follows the rows of ENEMY_DATA, so a new monster kind is expected here without a change to this
// code. The list is built on the first call and the reference stays good afterwards.
const std::vector<std::string>& monster_sprite_names() {
    static const std::vector<std::string> NAMES = [] {
        std::vector<std::string> names;
        for (const EnemyKind& kind : ENEMY_DATA) {
            names.push_back(std::string(kind.sprite) + ".png");
        }
        return names;
    }();
    return NAMES;
}

// The order matters as well as the content: contact_sheet sorts by the position in this list.
// build_assets fails if a name here has no picture.
const std::vector<std::string>& expected_image_names() {
    static const std::vector<std::string> NAMES = [] {
        std::vector<std::string> names = {"hero-3.png", "floor-2.png", "walls.png", "stairs.png",
                                          "temple.png", "gold.png",    "chest.png"};
        // The game loads one sprite per monster kind of its table, weakest first.
        const auto& monsters = monster_sprite_names();
        names.insert(names.end(), monsters.begin(), monsters.end());
        for (const char* name :
             {"up-left.png", "up.png", "up-right.png", "left.png", "right.png", "down-left.png",
              "down.png", "down-right.png", "action.png", "spells.png", "parchment.png",
              "instructions.png", "icon.png", "flee.png", "descend.png", "open.png"}) {
            names.emplace_back(name);
        }
        return names;
    }();
    return NAMES;
}

// From 64 up the sizes must be multiples of 64, because paint_icon_at enlarges a 64-pixel picture
// by size / 64: a 96 would give scale 1 and leave an empty margin.
const std::vector<int>& icon_sizes() {
    static const std::vector<int> SIZES = {32, 64, 128, 256};
    return SIZES;
}

const std::vector<std::string>& expected_track_names() {
    static const std::vector<std::string> NAMES = {"dungeon.ogg", "victory.ogg"};
    return NAMES;
}

// Stops at the first stage that fails and returns nothing half built. The order is fixed by what
// needs what: sprites and parts first, then the pictures painted from them, then the check for
// missing names, then the music.
std::optional<BuiltAssets> build_assets(const std::string& source_root, std::string& error) {
    const std::filesystem::path tools_dir = std::filesystem::path(source_root) / "tools";
    BuiltAssets built;
    SpriteSet sprites;
    for (const char* file : {"tiles.txt", "hero.txt", "monsters.txt"}) {
        auto set = read_sprites(tools_dir / "sprites" / file, error);
        if (!set) {
            return std::nullopt;
        }
        // merge() keeps the entry that is already there, so when two files draw the same name the
        // earlier file in the list wins.
        sprites.merge(*set);
    }
    auto glyphs = read_sprites(tools_dir / "sprites" / "letters.txt", error);
    auto parts = read_sprites(tools_dir / "sprites" / "parts.txt", error);
    // Both files have been tried by now; if both failed, `error` holds the reason for parts.txt.
    if (!glyphs || !parts) {
        return std::nullopt;
    }
    // Done before any painting, since the painters take a Parts and the arrow pointers below lead
    // into built.parts. `glyphs` and `parts` are moved from after this line.
    built.parts = Parts{std::move(*glyphs), std::move(*parts)};
    // A sprite's name in the text becomes its file name, so renaming one there renames the file
    // the game has to load.
    for (const auto& [name, image] : sprites) {
        built.images.emplace_back(name + ".png", image);
    }

    const Image* arrow = part(built.parts.parts, "arrow-up", error);
    const Image* diagonal = part(built.parts.parts, "arrow-up-right", error);
    if (arrow == nullptr || diagonal == nullptr) {
        return std::nullopt;
    }
    // Clockwise quarter turns of the two drawn arrows give all eight directions.
    const std::pair<const char*, int> straight[] = {
        {"up", 0}, {"right", 1}, {"down", 2}, {"left", 3}};
    // The drawn diagonal points up and right, so the count starts there: two turns bring it to
    // down-left.
    const std::pair<const char*, int> diagonals[] = {
        {"up-right", 0}, {"down-right", 1}, {"down-left", 2}, {"up-left", 3}};
    for (const auto& [name, turns] : straight) {
        built.images.emplace_back(std::string(name) + ".png",
                                  paint_button(48, 48, arrow->rotated_quarter_turns(turns)));
    }
    for (const auto& [name, turns] : diagonals) {
        built.images.emplace_back(std::string(name) + ".png",
                                  paint_button(48, 48, diagonal->rotated_quarter_turns(turns)));
    }
    built.images.emplace_back("action.png", paint_word_button(built.parts, "ACT"));
    built.images.emplace_back("spells.png", paint_word_button(built.parts, "SPELLS"));
    // What the action button reads while a fight is on.
    built.images.emplace_back("flee.png", paint_word_button(built.parts, "FLEE"));
    // ... and on the stairs and on a chest.
    built.images.emplace_back("descend.png", paint_word_button(built.parts, "DESCEND"));
    built.images.emplace_back("open.png", paint_word_button(built.parts, "OPEN"));
    built.images.emplace_back("parchment.png", paint_parchment(1152, 608));
    built.images.emplace_back("instructions.png", paint_header(built.parts, sprites));
    built.images.emplace_back("icon.png", paint_icon(built.parts));
    // Kept apart from built.images, so they go to another folder and stay off the contact sheet.
    for (int size : icon_sizes()) {
        built.icons.emplace_back("mirethul-" + std::to_string(size) + ".png",
                                 paint_icon_at(built.parts, size));
    }

    // Catches a monster kind whose sprite nobody drew, and a misspelt sprite name. It works one
    // way only: a picture that is not on the list passes and is written too.
    for (const std::string& name : expected_image_names()) {
        bool found = false;
        for (const auto& image : built.images) {
            found = found || image.first == name;
        }
        if (!found) {
            error = "no source makes " + name;
            return std::nullopt;
        }
    }

    const std::pair<const char*, int> tracks[] = {{"dungeon", DUNGEON_SERIAL},
                                                  {"victory", VICTORY_SERIAL}};
    // One name serves three times: for "dungeon" the score is music/dungeon.txt, the title tag is
    // "dungeon" and the result is dungeon.ogg.
    for (const auto& [name, serial] : tracks) {
        const auto text = read_text(tools_dir / "music" / (std::string(name) + ".txt"));
        if (!text) {
            error = std::string("cannot read the score of ") + name;
            return std::nullopt;
        }
        const auto score = parse_score(*text, error);
        if (!score) {
            error = std::string(name) + ".txt: " + error;
            return std::nullopt;
        }
        std::vector<uint8_t> bytes;
        if (!encode_ogg_vorbis(render_score(*score), score->sample_rate, VORBIS_QUALITY, serial,
                               name, bytes)) {
            error = std::string("cannot encode ") + name;
            return std::nullopt;
        }
        built.tracks.emplace_back(std::string(name) + ".ogg", std::move(bytes));
    }
    return built;
}

// Gives up at the first file that fails; those written before it stay on disk. Existing files of
// the same names are replaced.
bool write_assets(const BuiltAssets& built, const std::string& out_root, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(out_root) / "assets";
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    // A folder that already exists is no error, so a repeated run passes here. The second
    // create_directories call sets `code` anew.
    if (code) {
        error = "cannot create " + dir.string();
        return false;
    }
    for (const auto& [name, image] : built.images) {
        if (!save_png(image, (dir / name).string())) {
            error = "cannot write " + (dir / name).string();
            return false;
        }
    }
    const std::filesystem::path icon_dir = std::filesystem::path(out_root) / "icons";
    std::filesystem::create_directories(icon_dir, code);
    if (code) {
        error = "cannot create " + icon_dir.string();
        return false;
    }
    for (const auto& [name, image] : built.icons) {
        if (!save_png(image, (icon_dir / name).string())) {
            error = "cannot write " + (icon_dir / name).string();
            return false;
        }
    }
    for (const auto& [name, bytes] : built.tracks) {
        // Binary mode matters: text mode on Windows would write an extra byte before each 0x0A in
        // the OGG data.
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + (dir / name).string();
            return false;
        }
    }
    return true;
}

bool make_all_assets(const std::string& source_root, const std::string& out_root) {
    std::string error;
    const auto built = build_assets(source_root, error);
    // The || keeps write_assets from running on an empty result, and `error` holds the reason of
    // whichever step failed.
    if (!built || !write_assets(*built, out_root, error)) {
        std::cerr << "make_assets: " << error << "\n";
        return false;
    }
    return true;
}

// The list made here only points at the pictures in `built`, which is enough because the sheet is
// painted before the function returns.
Image contact_sheet(const BuiltAssets& built) {
    std::vector<NamedImage> named;
    for (const auto& [name, image] : built.images) {
        // Cuts the four characters of ".png", so "hero-3.png" is labelled "hero-3". Each picture's
        // name must end that way.
        named.push_back(NamedImage{name.substr(0, name.size() - 4), &image});
    }
    // In the game's own order: hero, tiles, monsters from weakest, buttons, pictures.
    const auto& order = expected_image_names();
    // A name that is not on the list ranks after all that are, since find() then gives end(). The
    // stable sort keeps such pictures in the order they were built.
    auto rank = [&](const NamedImage& item) {
        return std::find(order.begin(), order.end(), item.name + ".png") - order.begin();
    };
    std::stable_sort(named.begin(), named.end(),
                     [&](const NamedImage& a, const NamedImage& b) { return rank(a) < rank(b); });
    return paint_contact_sheet(built.parts, named);
}

}  // namespace tools
