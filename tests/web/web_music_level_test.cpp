// The page's music level kept in its storage, natively: the desktop's parser reads it.
#include "platform/web/web_music_level.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace {

// Works through a table of kept texts, each loaded from a storage of its own, so no row can see
// what an earlier one wrote. A text that can't be read as a level must give the defaults, volume
// 100 and not muted.
TEST(WebMusicLevelTest, KeptTextsGiveTheLevelTheDesktopsParserReads) {
    struct Case {
        const char* why;
        const char* text;  // nullptr: nothing kept
        int64_t volume;
        bool muted;
    };
    // For 140, clamping and falling back to the default both give 100, so this table can't tell
    // them apart; the two direct clamped() checks after the loop can.
    const Case cases[] = {
        {"nothing kept", nullptr, 100, false},
        {"both kept", "music_volume = 40\nmuted = yes\n", 40, true},
        {"out of range", "music_volume = 140\nmuted = no\n", 100, false},
        {"not a number", "music_volume = loud\n", 100, false},
        {"damaged", "music_volume 40\n\x01\x02", 100, false},
        {"other lines stay unread", "# mine\nfullscreen = yes\nmusic_volume = 0\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MemoryDataDir data;
        if (c.text) {
            std::string error;
            ASSERT_TRUE(data.write_atomic(WebMusicLevel::FILE_NAME, c.text, error));
        }
        // In the null row nothing was written, so load() meets a storage without the file.
        const Host::MusicLevel level = WebMusicLevel(data).load();
        EXPECT_EQ(level.volume, c.volume);
        EXPECT_EQ(level.muted, c.muted);
    }
    EXPECT_EQ(WebMusicLevel::clamped({-20, true}).volume, 0);
    EXPECT_EQ(WebMusicLevel::clamped({250, false}).volume, 100);
}

// Follows remember(), which takes the level before and the level after a change, through three
// starting texts: none, one with foreign lines, and a damaged one.
TEST(WebMusicLevelTest, WhatChangedIsWrittenAndReadBackAndOtherLinesStay) {
    MemoryDataDir data;
    WebMusicLevel kept(data);
    std::string error;
    ASSERT_TRUE(kept.remember({100, false}, {70, false}, error)) << error;
    ASSERT_TRUE(kept.remember({70, false}, {70, true}, error)) << error;
    // A new reader over the same storage proves that the level comes from the kept text and not
    // from state inside `kept`. The second call changed only the mute, so 70 must have survived
    // it.
    Host::MusicLevel level = WebMusicLevel(data).load();
    EXPECT_EQ(level.volume, 70);
    EXPECT_TRUE(level.muted);

    ASSERT_TRUE(data.write_atomic(WebMusicLevel::FILE_NAME, "# mine\nmuted = yes\n", error));
    // The text has no volume line yet, so the change from 100 to 30 has to add one beside the two
    // lines already there.
    ASSERT_TRUE(kept.remember({100, true}, {30, true}, error));
    const std::string text = data.read_text(WebMusicLevel::FILE_NAME).value_or("");
    EXPECT_NE(text.find("# mine"), std::string::npos);
    EXPECT_NE(text.find("muted = yes"), std::string::npos);
    EXPECT_EQ(WebMusicLevel(data).load().volume, 30);

    // A damaged text is replaced by a sound one.
    ASSERT_TRUE(data.write_atomic(WebMusicLevel::FILE_NAME, "what\x01", error));
    ASSERT_TRUE(kept.remember({100, false}, {100, true}, error));
    EXPECT_TRUE(WebMusicLevel(data).load().muted);
}

}  // namespace
