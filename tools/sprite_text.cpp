/*
 * Reads sprite images from text and checks their colours against the fixed palette.
 * parse_sprite_text goes through the lines once, keeping a table from character to colour that the
 * image rows look up, so a colour must be defined above the rows that use it. The first bad line
 * ends the parse with an error and no sprites.
 */
#include "sprite_text.hpp"

#include <sstream>

#include "line_reader.hpp"

namespace tools {

bool in_db32(Rgba colour) {
    for (uint32_t hex : DB32) {
        if (rgb(hex) == colour) {
            return true;
        }
    }
    return false;
}

namespace {

// Accepts exactly six digits in either case, so the value fits in 24 bits. Each new digit moves
// the earlier ones up by a factor of 16: a final "1f" adds 1 * 16 + 15 = 31.
std::optional<uint32_t> parse_hex_colour(const std::string& word) {
    if (word.size() != 6) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char c : word) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

}  // namespace

std::optional<SpriteSet> parse_sprite_text(const std::string& text, std::string& error) {
    std::map<char, Rgba> colours{{'.', Rgba{}}};
    SpriteSet sprites;
    LineReader reader(text);
    std::string line;
    while (reader.next(line)) {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#') {
            continue;
        }
        if (keyword == "colour") {
            std::string key;
            std::string hex;
            std::string extra;
            if (!(words >> key >> hex) || key.size() != 1 || (words >> extra)) {
                return reader.fail(error, "expected: colour <character> <RRGGBB>");
            }
            const auto value = parse_hex_colour(hex);
            // '.' stays reserved for transparent, which the table holds from the start.
            if (!value || key[0] == '.') {
                return reader.fail(error, "bad colour '" + hex + "' for '" + key + "'");
            }
            if (!in_db32(rgb(*value))) {
                return reader.fail(error, hex + " is not a DB32 colour");
            }
            colours[key[0]] = rgb(*value);
            continue;
        }
        if (keyword != "image") {
            return reader.fail(error, "unknown keyword '" + keyword + "'");
        }
        std::string name;
        int width = 0;
        int height = 0;
        std::string extra;
        // Sizes are checked before the Image is built. Reading one more word has to fail,
        // otherwise the line carries something extra.
        if (!(words >> name >> width >> height) || (words >> extra) || width <= 0 || height <= 0 ||
            width > 1024 || height > 1024) {
            return reader.fail(error, "expected: image <name> <width> <height>");
        }
        if (sprites.contains(name)) {
            return reader.fail(error, "image '" + name + "' defined twice");
        }
        Image image(width, height);
        // Rows skip the comment and blank-line handling above, so a '#' here is a pixel character
        // that needs its own colour.
        for (int y = 0; y < height; ++y) {
            if (!reader.next(line)) {
                return reader.fail(error, "image '" + name + "' ends early");
            }
            if (static_cast<int>(line.size()) != width) {
                return reader.fail(error, "row of " + std::to_string(line.size()) +
                                              " characters, expected " + std::to_string(width));
            }
            for (int x = 0; x < width; ++x) {
                // The lookup happens as the row is read, so redefining a character changes later
                // rows only.
                const auto found = colours.find(line[x]);
                if (found == colours.end()) {
                    return reader.fail(error, std::string("undefined colour '") + line[x] + "'");
                }
                image.set(x, y, found->second);
            }
        }
        sprites.emplace(name, std::move(image));
    }
    return sprites;
}

}  // namespace tools
