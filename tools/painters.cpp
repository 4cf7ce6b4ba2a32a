/*
 * Paints the game's buttons, title picture, parchment and icons, and the contact sheet that shows
 * them together. Text and symbols come from the drawn glyphs and parts; the rest is computed per
 * pixel from fixed colours, shapes and seeded noise, so the same sources give the same picture.
 * The title picture is built in layers, scenery, then light, then palette reduction, then crisp
 * figures and text, and each layer relies on the ones before it. A missing glyph, part or figure
 * is left out here without an error.
 */
#include "painters.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "noise.hpp"
#include "parchment.hpp"

namespace tools {

namespace {

Rgba with_alpha(Rgba colour, uint8_t alpha) {
    colour.a = alpha;
    return colour;
}

// Takes the shape from the glyph's alpha and the hue from `colour`: a solid glyph pixel in a
// colour of alpha 230 comes out with alpha 230, an empty one with 0.
Rgba tinted(const Image& glyph, int x, int y, Rgba colour) {
    const Rgba p = glyph.get(x, y);
    return with_alpha(colour, static_cast<uint8_t>(p.a * colour.a / 255));
}

// Adds light: each channel grows toward white by `amount` of `colour`.
void add_light(Image& image, int x, int y, Rgba colour, double amount) {
    if (!image.contains(x, y) || amount <= 0.0) {
        return;
    }
    Rgba p = image.get(x, y);
    auto channel = [&](uint8_t base, uint8_t light) {
        return static_cast<uint8_t>(std::min(255.0, base + light * amount));
    };
    p = Rgba{channel(p.r, colour.r), channel(p.g, colour.g), channel(p.b, colour.b), p.a};
    image.set(x, y, p);
}

// Fades with the square of the distance from the rim, so halfway out a quarter of `strength` is
// left. The circle may hang over the edge, since add_light skips points outside.
void add_glow(Image& image, double cx, double cy, double radius, Rgba colour, double strength) {
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y) {
        for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d < 1.0) {
                add_light(image, x, y, colour, strength * (1.0 - d) * (1.0 - d));
            }
        }
    }
}

// Maps every pixel to the nearest DB32 colour through a 4 × 4 ordered dither, for the
// pixel-art look of the painted pictures.
void quantise_to_db32(Image& image, double spread) {
    static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba p = image.get(x, y);
            // Turns the 16 thresholds into shifts from just above -spread / 2 to just below
            // +spread / 2. All three channels get the same shift, so the dither varies brightness
            // and not hue.
            const double offset = ((BAYER[y % 4][x % 4] + 0.5) / 16.0 - 0.5) * spread;
            const double r = p.r + offset;
            const double g = p.g + offset;
            const double b = p.b + offset;
            double best = 1e18;
            Rgba chosen = p;
            for (uint32_t hex : DB32) {
                const Rgba c = rgb(hex);
                // Weighted distance: the eye is most sensitive to green.
                const double d = 0.3 * (r - c.r) * (r - c.r) + 0.59 * (g - c.g) * (g - c.g) +
                                 0.11 * (b - c.b) * (b - c.b);
                if (d < best) {
                    best = d;
                    chosen = c;
                }
            }
            image.set(x, y, with_alpha(chosen, p.a));
        }
    }
}

// Null means not drawn; callers check for it and carry on.
const Image* find_part(const SpriteSet& set, const std::string& name) {
    const auto found = set.find(name);
    return found == set.end() ? nullptr : &found->second;
}

}  // namespace

int text_width(const Parts& parts, const std::string& text, int scale) {
    int width = 0;
    for (char c : text) {
        const Image* glyph =
            find_part(parts.glyphs, std::string("glyph-") + static_cast<char>(std::toupper(c)));
        // Each letter takes its width plus one column of space. A missing glyph counts as 4 + 1
        // columns, the same 5 that draw_text steps over; the two must agree or centred text
        // drifts.
        width += ((glyph != nullptr ? glyph->width() : 4) + 1) * scale;
    }
    // Takes off the space after the last letter; for empty text that would be negative, hence the
    // 0.
    return std::max(0, width - scale);
}

// Small letters use the glyphs of the capitals. Pixels are blended, so a translucent colour lets
// the background through.
void draw_text(Image& image, const Parts& parts, const std::string& text, int x, int y, int scale,
               Rgba colour) {
    for (char c : text) {
        const Image* glyph =
            find_part(parts.glyphs, std::string("glyph-") + static_cast<char>(std::toupper(c)));
        if (glyph == nullptr) {
            x += 5 * scale;  // a space, or a letter we do not draw
            continue;
        }
        for (int gy = 0; gy < glyph->height(); ++gy) {
            for (int gx = 0; gx < glyph->width(); ++gx) {
                image.fill_rect(x + gx * scale, y + gy * scale, scale, scale,
                                tinted(*glyph, gx, gy, colour));
            }
        }
        x += (glyph->width() + 1) * scale;
    }
}

namespace {

// Text with a one-pixel dark outline (at `scale`) so it reads on any background.
void draw_outlined_text(Image& image, const Parts& parts, const std::string& text, int x, int y,
                        int scale, Rgba colour, Rgba outline) {
    // The eight shifted copies must come first, because the coloured text is laid over their
    // middle.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                draw_text(image, parts, text, x + dx * scale, y + dy * scale, scale, outline);
            }
        }
    }
    draw_text(image, parts, text, x, y + scale, scale, outline);
    draw_text(image, parts, text, x, y, scale, colour);
}

}  // namespace

// Lays a translucent plate with a two-tone edge, then the symbol's shadow, then the symbol in the
// middle. A symbol larger than the button is cut at its edges.
Image paint_button(int width, int height, const Image& symbol) {
    Image image(width, height);
    const Rgba plate = rgb(0x222034, 145);
    const Rgba border = rgb(0xcbdbfc, 210);
    const Rgba inner = rgb(0x9badb7, 90);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            const bool corner = (x < 2 || x >= width - 2) && (y < 2 || y >= height - 2);
            // Of the 2 × 2 pixels in each corner only the innermost is kept, and it is painted as
            // border; the other three stay transparent.
            if (corner && !((x == 1 || x == width - 2) && (y == 1 || y == height - 2))) {
                continue;  // rounded corners
            }
            image.set(x, y, edge == 0 || corner ? border : edge == 1 ? inner : plate);
        }
    }
    const int sx = (width - symbol.width()) / 2;
    const int sy = (height - symbol.height()) / 2;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            if (symbol.get(x, y).a != 0) {
                // Drawn in a pass of its own before the symbol, so the shadow never darkens the
                // symbol's own pixels.
                image.blend(sx + x + 1, sy + y + 1, rgb(0x000000, 120));  // drop shadow
            }
        }
    }
    image.draw(symbol, sx, sy);
    return image;
}

Image paint_word_button(const Parts& parts, const std::string& word) {
    constexpr int SCALE = 3;
    // Glyphs are taken as 7 rows high, so this is 24 pixels high; the extra SCALE on both sides
    // leaves room for the shadow at (1, 2).
    Image shadowed(text_width(parts, word, SCALE) + SCALE, 7 * SCALE + SCALE);
    draw_text(shadowed, parts, word, SCALE / 2, SCALE / 2 + 1, SCALE, rgb(0x222034, 230));
    draw_text(shadowed, parts, word, 0, 0, SCALE, rgb(0xffffff));
    return paint_button(192, 48, shadowed);
}

Image paint_parchment(int width, int height) {
    Image image(width, height);
    const ParchmentPainter painter(width, height);
    // One buffer of 4 bytes per pixel, reused for each row the painter fills.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        painter.paint_row(y, row.data());
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &row[static_cast<size_t>(x) * 4];
            image.set(x, y, Rgba{p[0], p[1], p[2], p[3]});
        }
    }
    return image;
}

Image paint_header(const Parts& parts, const SpriteSet& sprites) {
    // Painted at a quarter of the size and blown up, so the picture has the game's big pixels.
    constexpr int SCALE = 4;
    // 256 × 4 is the 1024 of the final width. 142 × 4 is 568, three lines more than the final 565,
    // so only one line of the last scene row is seen.
    constexpr int W = 256;
    constexpr int H = 142;
    constexpr double SWORD_X = 128.0;
    constexpr double SWORD_Y = 70.0;
    constexpr int FLOOR_Y = 104;
    Image scene(W, H, rgb(0x000000));
    auto light_at = [&](double x, double y) {
        // Dividing by 1.3 stretches the light sideways. It is full up to a distance of 18, where
        // 1.15 - 18 / 120 = 1, and from about 124 on only the 0.12 remains.
        const double d = std::hypot((x - SWORD_X) / 1.3, y - SWORD_Y);
        return std::clamp(1.15 - d / 120.0, 0.12, 1.0);
    };
    // Back wall of bricks, lit by the sword.
    for (int y = 0; y < FLOOR_Y; ++y) {
        const int row = y / 8;
        for (int x = 0; x < W; ++x) {
            // Odd rows are shifted by half a brick: in row 1, x = 10 becomes 18 and belongs to
            // brick 1, in row 0 to brick 0.
            const int shifted = x + (row % 2) * 8;
            const int brick = shifted / 16;
            const bool mortar = y % 8 == 7 || shifted % 16 == 15;
            // Hashed from the brick's place and not the pixel's, so a brick has one tone
            // throughout.
            const double tone = lattice(brick, row, 71u);
            Rgba colour = mix(rgb(0x45283c), rgb(0x595652), 0.3 + 0.5 * tone);
            if (y % 8 == 0 || shifted % 16 == 0) {
                colour = mix(colour, rgb(0x847e87), 0.35);
            }
            colour = mix(colour, rgb(0x323c39), 0.3 * fbm(x / 6.0, y / 6.0, 73u, 2));
            if (mortar) {
                colour = rgb(0x222034);
            }
            scene.set(x, y, mix(rgb(0x000000), colour, light_at(x, y)));
        }
    }
    // The arch behind the altar: a dark way deeper in.
    for (int y = 20; y < FLOOR_Y; ++y) {
        for (int x = 80; x < 176; ++x) {
            const double dx = x + 0.5 - SWORD_X;
            // Above row 60 this is the distance from the arch's centre, which makes the round top;
            // below it only the sideways distance counts, which makes straight sides. Under 34 is
            // the opening, 34 to 40 the stone around it.
            const double inner = y < 60 ? std::hypot(dx, y - 60.0) : std::abs(dx);
            if (inner < 34) {
                scene.set(x, y, mix(rgb(0x222034), rgb(0x000000), (y - 20) / 90.0));
            } else if (inner < 40) {
                // Cuts the round part into wedges of 1/9 radian in two alternating tones. The
                // angle is negative up there; an odd wedge then gives -1, which is still not 0.
                const bool joint =
                    static_cast<int>(std::atan2(y - 60.0, dx) * 9.0) % 2 == 0 && y < 60;
                const Rgba stone = joint ? rgb(0x847e87) : rgb(0x9badb7);
                scene.set(x, y,
                          mix(rgb(0x000000), inner < 35 ? rgb(0x595652) : stone, light_at(x, y)));
            }
        }
    }
    // Floor of flagstones in perspective toward the arch.
    for (int y = FLOOR_Y; y < H; ++y) {
        // The vanishing line is at y = 70, above the first floor row, so this never divides by
        // zero. `row` runs from about 8.8 at the wall to 4.2 at the front, so the stones grow
        // toward the viewer.
        const double depth = 1.0 / (y - 70.0);
        for (int x = 0; x < W; ++x) {
            const double row = 300.0 * depth;
            const double column = (x - SWORD_X) * depth * 6.0 + (static_cast<int>(row) % 2) * 0.5;
            const bool joint = row - std::floor(row) < 0.12 || column - std::floor(column) < 0.06;
            // One tone per flagstone. floor() is needed because columns left of the sword are
            // negative: a plain cast would put -0.5 and 0.5 into the same stone.
            const double tone =
                lattice(static_cast<int>(std::floor(column)), static_cast<int>(row), 79u);
            Rgba colour = mix(rgb(0x323c39), rgb(0x696a6a), 0.25 + 0.45 * tone);
            colour = joint ? rgb(0x222034) : colour;
            // The product can pass 1.0; mix() clamps it.
            scene.set(x, y, mix(rgb(0x000000), colour, light_at(x, y) * 1.1));
        }
    }
    // Pillars with torches.
    for (int pillar_x : {22, 210}) {
        for (int y = 0; y < FLOOR_Y + 4; ++y) {
            for (int x = pillar_x; x < pillar_x + 24; ++x) {
                const double across = (x - pillar_x) / 23.0;
                Rgba colour = mix(rgb(0x9badb7), rgb(0x45283c), across);
                if (y % 24 < 2) {
                    colour = rgb(0x222034);
                }
                if (x == pillar_x || x == pillar_x + 23) {
                    colour = rgb(0x222034);
                }
                // Pillars keep a base light of 0.2, so they never get as dark as the wall around
                // them at the sides.
                scene.set(x, y, mix(rgb(0x000000), colour, 0.2 + 0.6 * light_at(x, y)));
            }
        }
    }
    const Rgba torch_light = rgb(0xdf7126);
    for (int torch_x : {34, 222}) {
        // The torches stand at the middle of their pillars, 22 + 12 and 210 + 12. If a pillar
        // moves, this list and the one that draws the flames must follow.
        add_glow(scene, torch_x, 44, 44, torch_light, 0.6);
        add_glow(scene, torch_x, 42, 12, rgb(0xfbf236), 0.5);
    }
    // The altar.
    for (int y = 92; y < 112; ++y) {
        for (int x = 104; x < 152; ++x) {
            Rgba colour =
                y < 95 ? rgb(0xcbdbfc) : mix(rgb(0x9badb7), rgb(0x595652), (y - 95) / 17.0);
            // Two courses of dressed stone under the slab.
            const bool joint = y == 95 || y == 103 || (y > 95 && y < 103 && (x - 104) % 16 == 0) ||
                               (y > 103 && (x - 112) % 16 == 0);
            if (joint) {
                colour = rgb(0x696a6a);
            }
            // Comes after the joints so that the dark outline wins where they meet the rim.
            if (x == 104 || x == 151 || y == 111 || y == 92) {
                colour = rgb(0x222034);
            }
            scene.set(x, y, colour);
        }
    }
    // The sword's glow, spilling over everything near it.
    add_glow(scene, SWORD_X, SWORD_Y, 90, rgb(0xfbf236), 0.5);
    add_glow(scene, SWORD_X, SWORD_Y, 40, rgb(0xeec39a), 0.45);
    add_glow(scene, SWORD_X, SWORD_Y, 14, rgb(0xffffff), 0.6);
    // Faint rays.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double angle = std::atan2(y - SWORD_Y, x - SWORD_X);
            const double d = std::hypot(x - SWORD_X, y - SWORD_Y);
            // The sine gives eight rays, and the 12th power makes them narrow. Negative halves are
            // dropped first, since an even power would turn them into eight more rays.
            const double ray = std::pow(std::max(0.0, std::sin(angle * 8.0)), 12.0);
            add_light(scene, x, y, rgb(0xfbf236), 0.2 * ray * std::max(0.0, 1.0 - d / 110.0));
        }
    }
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double vx = (x - W / 2.0) / (W / 2.0);
            const double vy = (y - H / 2.0) / (H / 2.0);
            // The middle stays unchanged, as 1.25 is clamped to 1. In the corners vx and vy are
            // both near 1, which leaves about 0.15.
            const double vignette = std::clamp(1.25 - 0.55 * (vx * vx + vy * vy), 0.0, 1.0);
            scene.set(x, y, mix(rgb(0x000000), scene.get(x, y), vignette));
        }
    }
    quantise_to_db32(scene, 26.0);

    // Figures stay crisp: drawn after the dither.
    if (const Image* sword = find_part(parts.parts, "sword")) {
        // Shifting by 32 at scale 2 centres a part that is 32 pixels wide on the sword's glow.
        scene.draw(*sword, static_cast<int>(SWORD_X) - 32, 30, 2);
    }
    // A fixed seed puts the sparks in the same places on every run. Each spark takes two numbers,
    // angle first; another draw in between would move all the later ones.
    Prng random(1777);
    for (int i = 0; i < 26; ++i) {
        const double angle = random.real() * 6.283;
        const double d = 16.0 + random.real() * 40.0;
        const int x = static_cast<int>(SWORD_X + std::cos(angle) * d);
        const int y = static_cast<int>(SWORD_Y + std::sin(angle) * d * 0.8);
        scene.set(x, y, rgb(i % 3 == 0 ? 0xffffff : 0xfbf236));
    }
    for (int torch_x : {34, 222}) {
        // Bracket and flame, drawn crisp over the dither.
        scene.fill_rect(torch_x - 2, 48, 5, 2, rgb(0x222034));
        scene.fill_rect(torch_x - 1, 46, 3, 8, rgb(0x663931));
        scene.fill_rect(torch_x - 1, 46, 1, 8, rgb(0x8f563b));
        // W is white, y yellow and o orange; a dot leaves the scene as it is. The six rows end at
        // y = 45, just above the bracket.
        static const char* FLAME[] = {"..y..", ".yoy.", ".yWo.", "yWWoo", "oyWyo", ".ooo."};
        for (int fy = 0; fy < 6; ++fy) {
            for (int fx = 0; fx < 5; ++fx) {
                const char c = FLAME[fy][fx];
                if (c != '.') {
                    scene.set(torch_x - 2 + fx, 40 + fy,
                              rgb(c == 'W'   ? 0xffffff
                                  : c == 'y' ? 0xfbf236
                                             : 0xdf7126));
                }
            }
        }
    }
    auto figure = [&](const char* name, int x, bool mirrored) {
        const auto found = sprites.find(name);
        if (found != sprites.end()) {
            // The top is fixed at FLOOR_Y - 22 = 82, so a taller sprite reaches further down onto
            // the floor, not higher up the wall.
            scene.draw(mirrored ? found->second.mirrored_x() : found->second, x, FLOOR_Y - 22);
        }
    };
    figure("hero-3", 64, false);
    figure("skeleton", 168, true);
    figure("slime", 186, true);

    const std::string title = "SWORD OF MIRETHUL";
    const int title_x = (W - text_width(parts, title, 2)) / 2;
    draw_outlined_text(scene, parts, title, title_x, 6, 2, rgb(0xfbf236), rgb(0x222034));
    for (int y = 6 + 8; y < 6 + 14; ++y) {  // the lower half of the letters in deeper gold
        for (int x = 0; x < W; ++x) {
            // Finds the letters by their exact colour over the full width, so this yellow and the
            // one passed to draw_outlined_text must change together.
            if (scene.get(x, y) == rgb(0xfbf236)) {
                scene.set(x, y, rgb(0xd9a066));
            }
        }
    }

    Image image(1024, 565);
    for (int y = 0; y < 565; ++y) {
        for (int x = 0; x < 1024; ++x) {
            image.set(x, y, scene.get(x / SCALE, y / SCALE));
        }
    }
    return image;
}

namespace {

// The icon's plate and sword for 32 (k = 1) or 64 (k = 2) pixels: rings of palette colours
// around the sword, a glow that stays crisp, in a frame k pixels wide.
Image paint_icon_plate(const Parts& parts, int k) {
    const int size = 32 * k;
    const int last = size - 1;
    Image image(size, size);
    const uint32_t RINGS[] = {0xd9a066, 0x8a6f30, 0x663931, 0x45283c, 0x222034};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Folds both halves onto one corner. The value is negative only within 2 * k pixels of
            // a side, so the test below touches corners alone. With k = 1 it cuts (0, 0), (1, 0)
            // and (0, 1) and keeps (1, 1).
            const double cx = std::min(x, last - x) - 2.0 * k;
            const double cy = std::min(y, last - y) - 2.0 * k;
            if (cx < 0 && cy < 0 && std::hypot(cx, cy) > 2.15 * k) {
                continue;  // rounded corners
            }
            const int edge = std::min(std::min(x, last - x), std::min(y, last - y));
            const double d =
                std::hypot(x - last / 2.0, y - 13.0 * k) / (3.25 * k) + 0.6 * lattice(x, y, 91u);
            // The rings are centred on row 13 * k, above the middle, and the noise roughens their
            // borders. With k = 1, a point 10 pixels out has d between 3.08 and 3.68, so ring 3;
            // far points are held at the last ring.
            const uint32_t ring = RINGS[std::min(4, static_cast<int>(d))];
            image.set(x, y, edge == 0 ? rgb(0x222034) : edge <= k ? rgb(0xd9a066) : rgb(ring));
            // With k = 1 the frame is one plain line. With k = 2 the outer line is a chequer of
            // two golds and the inner line is plain.
            if (edge == k || (edge > 0 && edge < k && (x + y) % 2 == 0)) {
                image.set(x, y, rgb(0x8a6f30));
            }
        }
    }
    if (const Image* sword = find_part(parts.parts, "sword")) {
        image.draw(*sword, 0, k - 1, k);
    }
    return image;
}

}  // namespace

Image paint_icon(const Parts& parts) {
    return paint_icon_plate(parts, 2);
}

Image paint_icon_at(const Parts& parts, int size) {
    // The result is 32 pixels wide whatever smaller size was asked for.
    if (size < 64) {
        return paint_icon_plate(parts, 1);  // drawn again: the sword at its own size
    }
    // Whole pixel blocks keep the pixel art sharp at the large sizes.
    Image image(size, size);
    image.draw(paint_icon(parts), 0, 0, size / 64);
    return image;
}

// Works in two passes, since the sheet's height is known only after all pictures have a place:
// first the layout, then the painting. Pictures are shown at double size.
Image paint_contact_sheet(const Parts& parts, const std::vector<NamedImage>& images) {
    constexpr int WIDTH = 2400;
    constexpr int GAP = 16;
    constexpr int LABEL = 18;
    // Shelf layout: left to right, a new shelf when the row is full.
    struct Placed {
        int x, y;
        const NamedImage* item;
    };
    std::vector<Placed> placed;
    int x = GAP;
    int y = GAP;
    int shelf = 0;
    for (const NamedImage& item : images) {
        // A label can be wider than its picture; taking the larger width keeps it clear of the
        // next one.
        const int w = std::max(item.image->width() * 2, text_width(parts, item.name, 2));
        const int h = item.image->height() * 2 + LABEL;
        // The second condition keeps a picture too wide for the sheet from opening a new shelf
        // when it is already first on one.
        if (x + w > WIDTH - GAP && x > GAP) {
            x = GAP;
            y += shelf + GAP;
            shelf = 0;
        }
        placed.push_back(Placed{x, y, &item});
        x += w + GAP;
        shelf = std::max(shelf, h);
    }
    Image sheet(WIDTH, y + shelf + GAP, rgb(0x323c39));
    for (const Placed& p : placed) {
        const Image& img = *p.item->image;
        for (int yy = 0; yy < img.height() * 2; ++yy) {
            for (int xx = 0; xx < img.width() * 2; ++xx) {
                // A chequer of 8-pixel squares behind the picture shows where it is transparent.
                const bool light = ((xx / 8) + (yy / 8)) % 2 == 0;
                sheet.set(p.x + xx, p.y + yy, light ? rgb(0x595652) : rgb(0x45283c));
            }
        }
        sheet.draw(img, p.x, p.y, 2);
        // Starts 3 pixels under the picture; letters 7 rows high at scale 2 end at 17, inside the
        // 18 of LABEL.
        draw_text(sheet, parts, p.item->name, p.x, p.y + img.height() * 2 + 3, 2, rgb(0xffffff));
    }
    return sheet;
}

}  // namespace tools
