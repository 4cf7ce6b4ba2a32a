// The asset makers: their text forms, and the committed assets they must reproduce exactly.
#include "assets.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "enemy.h"
#include "ogg_vorbis.hpp"
#include "sprite_text.hpp"
#include "synth.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_ROOT = MIRETHUL_SOURCE_ROOT;
const fs::path ASSETS = SOURCE_ROOT / "assets";

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A sorted set, since directory_iterator promises no order and two folders are compared by
// equality. It looks at one level and throws when the folder does not exist.
std::set<std::string> file_names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// ASSERT macros return without a value and so cannot stand in this function: a failed load is
// recorded as a failure and the test goes on with a default image.
tools::Image load(const std::string& name) {
    auto image = tools::load_png((ASSETS / name).string());
    EXPECT_TRUE(image.has_value()) << name;
    return image.value_or(tools::Image());
}

// Compares file names before contents, because the loops over the new output would not notice a
// committed file that is no longer made. Contents go through EXPECT_TRUE of a comparison so that a
// mismatch does not print whole binary files.
TEST(Assets, RegeneratingGivesTheCommittedBytes) {
    const fs::path out =
        fs::temp_directory_path() / ("mirethul-assets-" + std::to_string(getpid()));
    // The process id keeps parallel runs apart, but ids are reused: a folder left by an aborted
    // run would add stale names to the sets compared below.
    fs::remove_all(out);
    ASSERT_TRUE(tools::make_all_assets(SOURCE_ROOT.string(), out.string()));
    EXPECT_EQ(file_names(out / "assets"), file_names(ASSETS));
    for (const std::string& name : file_names(out / "assets")) {
        EXPECT_TRUE(read_bytes(out / "assets" / name) == read_bytes(ASSETS / name))
            << name << " differs from the committed file: run `make assets` and commit";
    }
    EXPECT_EQ(file_names(out / "icons"), file_names(SOURCE_ROOT / "icons"));
    for (const std::string& name : file_names(out / "icons")) {
        EXPECT_TRUE(read_bytes(out / "icons" / name) == read_bytes(SOURCE_ROOT / "icons" / name))
            << name << " differs from the committed file: run `make assets` and commit";
    }
    fs::remove_all(out);
}

TEST(Assets, SpritesAreDb32PixelArtThatFillsItsCell) {
    std::vector<std::string> sprites = {"hero-3"};
    for (const std::string& file : tools::monster_sprite_names()) {
        sprites.push_back(file.substr(0, file.size() - 4));
    }
    ASSERT_EQ(sprites.size(), 1 + ENEMY_DATA.size());
    for (const std::string& name : sprites) {
        const tools::Image image = load(name + ".png");
        ASSERT_EQ(image.width(), 32) << name;
        ASSERT_EQ(image.height(), 32) << name;
        // The box of visible pixels starts inside out, so the first one found sets all four sides.
        // A fully transparent sprite keeps left 32 and right -1, which passes the margin checks
        // but fails the extent one with -33.
        int left = 32, right = -1, top = 32, bottom = -1;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const tools::Rgba p = image.get(x, y);
                if (p.a == 0) {
                    continue;
                }
                ASSERT_EQ(p.a, 255) << name << " has a half-transparent pixel";
                ASSERT_TRUE(tools::in_db32(p))
                    << name << " leaves the palette at " << x << "," << y;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        EXPECT_GE(left, 1) << name;  // a margin of floor, so neighbours do not merge
        EXPECT_LE(right, 30) << name;
        EXPECT_GE(top, 1) << name;
        EXPECT_LE(bottom, 30) << name;
        // The bounds are inclusive, so a difference of 26 means 27 pixels: columns 2 to 28 are
        // just enough. One axis suffices, which lets a tall thin or a low wide figure pass; with
        // the margins above, 29 is the largest possible.
        EXPECT_GE(std::max(right - left, bottom - top), 26) << name << " does not fill its cell";
    }
}

// Every monster kind of the game's table has its sprite drawn in the sprite text and committed:
// a kind without one would otherwise be drawn as its bare letter.
TEST(Assets, EveryMonsterKindHasItsSprite) {
    std::string error;
    const auto sprites = tools::parse_sprite_text(
        read_bytes(SOURCE_ROOT / "tools" / "sprites" / "monsters.txt"), error);
    ASSERT_TRUE(sprites.has_value()) << error;
    for (const EnemyKind& kind : ENEMY_DATA) {
        EXPECT_TRUE(sprites->contains(kind.sprite))
            << kind.name << " has no image '" << kind.sprite << "' in tools/sprites/monsters.txt";
        EXPECT_TRUE(fs::exists(ASSETS / (std::string(kind.sprite) + ".png")))
            << kind.name << ": run `make assets` and commit";
        EXPECT_STRNE(kind.description, "") << kind.name;
    }
    // And the sprite text draws no monster the game does not know.
    EXPECT_EQ(sprites->size(), ENEMY_DATA.size());
}

TEST(Assets, FloorMeetsItselfInEveryRotation) {
    const tools::Image floor = load("floor-2.png");
    ASSERT_EQ(floor.width(), 32);
    ASSERT_EQ(floor.height(), 32);
    // Edges read clockwise: any edge may meet any other, so all four must be one palindrome.
    std::vector<std::vector<tools::Rgba>> edges(4);
    // Walks all four edges at once, clockwise from the top left corner: top rightwards, right
    // downwards, bottom leftwards, left upwards. A corner pixel belongs to two edges, so i = 0 and
    // i = 31 both read corners.
    for (int i = 0; i < 32; ++i) {
        edges[0].push_back(floor.get(i, 0));
        edges[1].push_back(floor.get(31, i));
        edges[2].push_back(floor.get(31 - i, 31));
        edges[3].push_back(floor.get(0, 31 - i));
    }
    // Two tiles laid side by side read their shared border in opposite directions, so equal edges
    // alone are not enough: a pattern like A B would meet B A. Being its own reverse makes the
    // border match whichever way either tile is turned.
    for (const auto& edge : edges) {
        EXPECT_TRUE(edge == edges[0]);
        EXPECT_TRUE(std::equal(edge.begin(), edge.end(), edge.rbegin()));
    }
    for (const tools::Rgba& p : floor.pixels()) {
        ASSERT_EQ(p.a, 255);
    }
}

TEST(Assets, ButtonsAreSemiTransparentPlatesOfTheTouchSizes) {
    const std::pair<const char*, int> buttons[] = {
        {"up-left", 48},   {"up", 48},       {"up-right", 48},   {"left", 48},    {"right", 48},
        {"down-left", 48}, {"down", 48},     {"down-right", 48}, {"action", 192}, {"spells", 192},
        {"flee", 192},     {"descend", 192}, {"open", 192}};
    for (const auto& [name, width] : buttons) {
        const tools::Image image = load(std::string(name) + ".png");
        EXPECT_EQ(image.width(), width) << name;
        EXPECT_EQ(image.height(), 48) << name;
        // Two samples at mid-height stand for the whole button: column 4 lies inside the plate,
        // column 0 on the border. The plate's alpha of 100 to 160 out of 255 is roughly 39 to 63
        // per cent opaque, while the border has to be nearly solid.
        const uint8_t plate = image.get(4, 24).a;
        EXPECT_GE(plate, 100) << name;
        EXPECT_LE(plate, 160) << name;
        EXPECT_GE(image.get(0, 24).a, 200) << name << " has no border";
    }
}

TEST(Assets, PicturesHaveTheirSizes) {
    const std::tuple<const char*, int, int> pictures[] = {
        {"parchment.png", 1152, 608}, {"instructions.png", 1024, 565}, {"icon.png", 64, 64}};
    for (const auto& [name, width, height] : pictures) {
        const tools::Image image = load(name);
        EXPECT_EQ(image.width(), width) << name;
        EXPECT_EQ(image.height(), height) << name;
    }
}

TEST(Assets, DesktopIconsHaveTheirSizesInThePalette) {
    for (int size : tools::icon_sizes()) {
        const std::string name = "mirethul-" + std::to_string(size) + ".png";
        const auto image = tools::load_png((SOURCE_ROOT / "icons" / name).string());
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width(), size) << name;
        EXPECT_EQ(image->height(), size) << name;
        for (const tools::Rgba& p : image->pixels()) {
            // Alpha is all or nothing here: a pixel is either absent, whatever its colour, or
            // solid and in the palette.
            ASSERT_TRUE(p.a == 0 || (p.a == 255 && tools::in_db32(p))) << name;
        }
        // Rounded corners, an opaque plate.
        EXPECT_EQ(image->get(0, 0).a, 0) << name;
        EXPECT_EQ(image->get(size / 2, size / 2).a, 255) << name;
    }
    // The 64-pixel icon is the game's own window icon.
    EXPECT_EQ(read_bytes(SOURCE_ROOT / "icons" / "mirethul-64.png"),
              read_bytes(ASSETS / "icon.png"));
}

TEST(Assets, TracksLoopOnWholeBarsUnderTheLimits) {
    struct Case {
        const char* name;
        double min_seconds, max_seconds;
    };
    for (const Case& c : {Case{"dungeon", 60, 120}, Case{"victory", 15, 40}}) {
        std::string error;
        const auto score = tools::parse_score(
            read_bytes(SOURCE_ROOT / "tools" / "music" / (std::string(c.name) + ".txt")), error);
        ASSERT_TRUE(score.has_value()) << error;
        const fs::path path = ASSETS / (std::string(c.name) + ".ogg");
        EXPECT_LT(fs::file_size(path), 1'500'000u) << c.name;
        const auto audio = tools::decode_ogg_vorbis(path.string());
        ASSERT_TRUE(audio.has_value()) << c.name;
        ASSERT_EQ(audio->channels, 1);
        const auto& s = audio->samples;
        EXPECT_EQ(static_cast<int64_t>(s.size()), score->loop_samples()) << c.name;
        const double seconds = static_cast<double>(s.size()) / audio->sample_rate;
        EXPECT_GE(seconds, c.min_seconds) << c.name;
        EXPECT_LE(seconds, c.max_seconds) << c.name;
        float peak = 0.0f;
        float largest_step = 0.0f;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(s[i]));
            if (i > 0) {
                largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
            }
        }
        // Decibels relative to full scale: -1 dB is an amplitude of about 0.891, which leaves
        // headroom below clipping.
        EXPECT_LE(20.0 * std::log10(peak), -1.0) << c.name;
        // The end runs straight into the start: no click larger than the music's own steps.
        EXPECT_LE(std::abs(s.front() - s.back()), largest_step) << c.name;
        // No DC offset: the mean of the whole loop and of each second of it stays near zero, so
        // that starting or stopping the track does not click.
        double sum = 0.0;
        for (float v : s) {
            sum += v;
        }
        EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 0.002) << c.name;
        const size_t second = static_cast<size_t>(audio->sample_rate);
        double worst = 0.0;
        // Takes whole seconds: a 2.5 second track gives the windows from 0 and 1, and the
        // remainder is covered just by the overall mean. The limit for one second is ten times
        // looser, since a short window can cut low notes mid-cycle.
        for (size_t from = 0; from + second <= s.size(); from += second) {
            double part = 0.0;
            for (size_t i = from; i < from + second; ++i) {
                part += s[i];
            }
            worst = std::max(worst, std::abs(part / static_cast<double>(second)));
        }
        EXPECT_LT(worst, 0.02) << c.name;
        // The seam is no larger a step than the music takes on either side of it.
        const size_t n = s.size();
        float near_seam = 0.0f;
        // Looks at 63 steps at each end: i = 1 compares samples 1 and 0 at the front and the last
        // two at the back. The final check allows twice the largest of them, and at least 0.01 so
        // that a quiet passage is not held to too fine a limit: 0.03 allows 0.06, 0.002 allows
        // 0.01.
        for (size_t i = 1; i < 64; ++i) {
            near_seam =
                std::max({near_seam, std::abs(s[i] - s[i - 1]), std::abs(s[n - i] - s[n - i - 1])});
        }
        EXPECT_LE(std::abs(s.front() - s.back()), std::max(near_seam * 2.0f, 0.01f)) << c.name;
    }
}

TEST(SpriteText, ReadsColoursTransparencyAndRows) {
    std::string error;
    const auto set =
        tools::parse_sprite_text("# two pixels\ncolour k 222034\nimage dot 2 1\nk.\n", error);
    ASSERT_TRUE(set.has_value()) << error;
    const tools::Image& dot = set->at("dot");
    EXPECT_EQ(dot.get(0, 0), tools::rgb(0x222034));
    EXPECT_EQ(dot.get(1, 0).a, 0);
}

TEST(SpriteText, RejectsMalformedText) {
    // Each text breaks one rule, which the second field names for the failure message. 123456 is
    // well-formed hexadecimal, so that case tests the palette and not the syntax.
    const std::pair<const char*, const char*> cases[] = {
        {"colour k 123456\n", "outside the palette"},
        {"colour k 22203\n", "short colour"},
        {"colour . 222034\n", "transparency redefined"},
        {"image a 2 2\n..\n", "missing row"},
        {"image a 2 1\n...\n", "long row"},
        {"image a 1 1\nz\n", "undefined colour"},
        {"image a 1 1\n.\nimage a 1 1\n.\n", "twice the same name"},
        {"sprite a 1 1\n.\n", "unknown keyword"},
        {"image a 0 1\n", "empty size"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(tools::parse_sprite_text(text, error).has_value()) << why;
        EXPECT_FALSE(error.empty()) << why;
    }
}

TEST(Score, ReadsNotesPatternsAndTheLoopLength) {
    std::string error;
    // At 60 beats a minute a beat lasts one second. The pattern is a note and a rest of one beat
    // each, played twice, which fills 2 bars of 2 beats: 4 seconds, or 32000 samples at 8000 a
    // second.
    const auto score = tools::parse_score(
        "tempo 60\nmeter 2\nbars 2\nrate 8000\nvoice v triangle\n"
        "pattern p\nA4:1 r:1\nend\ntrack v\n@p*2\nend\n",
        error);
    ASSERT_TRUE(score.has_value()) << error;
    // Two notes out of four events, because rests advance the time without being stored. The
    // second A4 therefore starts at beat 2, after the first pass of note and rest.
    ASSERT_EQ(score->notes.size(), 2u);
    EXPECT_DOUBLE_EQ(score->notes[0].frequency, 440.0);
    EXPECT_DOUBLE_EQ(score->notes[1].start_beat, 2.0);
    EXPECT_EQ(score->loop_samples(), 4 * 8000);
    const std::vector<float> samples = tools::render_score(*score);
    ASSERT_EQ(samples.size(), 4u * 8000u);
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_NEAR(20.0 * std::log10(peak), -1.0, 0.01);
}

TEST(Score, RendersWithoutADcOffsetAndLoopsSeamlessly) {
    // A narrow pulse alone has a large mean of its own (duty 1/8: three quarters of full scale).
    std::string error;
    // Half a second a beat and 16 beats make 8 seconds, 64000 samples. A2 takes samples 0 to
    // 16000, the rest runs to 32000 and C3 fills the remainder. The silence is probed at 16000 +
    // 8000 + 4000 = 28000, 1.5 seconds into the rest and so long past the 0.2 second release.
    const auto score = tools::parse_score(
        "tempo 120\nmeter 4\nbars 4\nrate 8000\n"
        "voice v pulse duty 0.125 volume 0.5 attack 0.01 decay 0.1 sustain 0.9 release 0.2\n"
        "track v\nA2:4 r:4 C3:8\nend\n",
        error);
    ASSERT_TRUE(score.has_value()) << error;
    const std::vector<float> s = tools::render_score(*score);
    ASSERT_EQ(static_cast<int64_t>(s.size()), score->loop_samples());
    double sum = 0.0;
    float largest_step = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += s[i];
        if (i > 0)
            largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
    }
    EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 1e-4);
    // The rest bar is silence around zero, not an offset that jumps when the notes stop.
    EXPECT_LT(std::abs(s[static_cast<size_t>(8000 * 2 + 8000 * 2 / 2 + 4000)]), 0.05f);
    EXPECT_LE(std::abs(s.front() - s.back()), largest_step);
}

TEST(Score, RejectsMalformedScores) {
    // The head sets neither tempo nor meter, so a bar has its default length: 3 beats are refused
    // as too short and 5 as too long. The tracks with an unknown voice, a bad pitch or no end use
    // 4, so that their length is not what fails them.
    const std::string head = "bars 1\nvoice v pulse\n";
    const std::pair<std::string, const char*> cases[] = {
        {head + "track v\nA4:3\nend\n", "a track shorter than the bars"},
        {head + "track v\nA4:5\nend\n", "a track longer than the bars"},
        {head + "track w\nA4:4\nend\n", "an unknown voice"},
        {head + "track v\nH4:4\nend\n", "a bad pitch"},
        {head + "track v\nA4\nend\n", "a note without a length"},
        {head + "track v\n@nothing\nend\n", "an unknown pattern"},
        {head + "track v\nA4:4\n", "a missing end"},
        {"bars 1\nvoice v saw\n", "an unknown waveform"},
        {"bars 0\n", "no bars"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(tools::parse_score(text, error).has_value()) << why;
    }
}

}  // namespace
