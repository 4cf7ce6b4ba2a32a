// The SDL music channel on SDL_mixer with the dummy sound driver: a track stopped while it fades
// out reports no end, and a track started over another's fade-out takes the channel at once.
#include "platform/sdl/sdl_music.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class SdlMusicTest : public testing::Test {
  protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        _open = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
        if (!_open)
            GTEST_SKIP() << "no sound device: " << Mix_GetError();
    }
    void TearDown() override {
        if (_open)
            Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    // Hands the channel what the audio thread posted, as the frame loop does.
    static void pump(MusicChannel& channel) {
        for (int i = 0; i < 5; ++i) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                channel.handle_event(event);
            SDL_Delay(20);
        }
    }
    static std::string track(const char* name) {
        return std::string(MIRETHUL_SOURCE_ROOT) + "/assets/" + name;
    }
    bool _open = false;
};

TEST_F(SdlMusicTest, AStopFadesOutWithoutAnEndAndTheNextTrackTakesOverAtOnce) {
    MusicChannel channel(false);
    channel.audio_opened();
    int dungeon_ends = 0;
    int victory_ends = 0;
    {
        SdlMusicPlayer dungeon(channel, track("dungeon.ogg"), -6.0);
        SdlMusicPlayer victory(channel, track("victory.ogg"), -6.0);
        dungeon.set_on_finished([&] { ++dungeon_ends; });
        victory.set_on_finished([&] { ++victory_ends; });

        dungeon.play();
        EXPECT_TRUE(dungeon.is_playing());
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        pump(channel);
        // As the victory screen does: stop the one, start the other while it still fades.
        dungeon.stop();
        victory.play();
        EXPECT_FALSE(dungeon.is_playing());
        EXPECT_TRUE(victory.is_playing());
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        pump(channel);
        EXPECT_EQ(Mix_PlayingMusic(), 1);

        victory.stop();
        // The fade-out ends the track soon; a busy machine may take its time.
        for (int i = 0; i < 100 && Mix_PlayingMusic() != 0; ++i)
            pump(channel);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        // Started again and left playing: the players' end halts it.
        victory.play();
    }
    pump(channel);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(dungeon_ends, 0);
    EXPECT_EQ(victory_ends, 0);
}

}  // namespace
