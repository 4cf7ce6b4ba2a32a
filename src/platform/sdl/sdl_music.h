#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/music.h"

class SdlMusicPlayer;

// SDL_mixer's single music channel, shared by every player. Track ends are reported on the
// audio thread; they come back to the main thread as an SDL user event.
class MusicChannel {
  public:
    // `simulated`: track ends follow game time (headless runs), nothing is played aloud.
    explicit MusicChannel(bool simulated);
    ~MusicChannel();
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    // The sound device is ready: tracks load from now on, and one already playing starts.
    void audio_opened();
    bool audio_open() const { return _audio_open; }
    Uint32 event_type() const { return _event_type; }
    // Main thread: the user event of a track end.
    void handle_event(const SDL_Event& event);
    // Game time for simulated track ends.
    void advance(double seconds);
    // The player's volume over every track's own, 0 (silent) to 1; takes effect at once.
    void set_level(double factor);
    double level() const { return _level; }

  private:
    friend class SdlMusicPlayer;
    uint64_t _start(SdlMusicPlayer* player);
    void _play_on_mixer(SdlMusicPlayer* player);
    void _halt(SdlMusicPlayer* player);
    void _finished(uint64_t token);
    void _apply_volume(const SdlMusicPlayer& player);
    static void _hook();

    bool _audio_open = false;
    bool _simulated;
    Uint32 _event_type = 0;
    uint64_t _next_token = 1;
    SdlMusicPlayer* _owner = nullptr;
    std::atomic<uint64_t> _playing_token{0};
    double _simulated_left = 0.0;
    double _level = 1.0;
};

class SdlMusicPlayer : public MusicPlayer {
  public:
    SdlMusicPlayer(MusicChannel& channel, const std::string& full_path, double volume_db);
    ~SdlMusicPlayer() override;
    SdlMusicPlayer(const SdlMusicPlayer&) = delete;
    SdlMusicPlayer& operator=(const SdlMusicPlayer&) = delete;

    void play() override;
    void stop() override;
    bool is_playing() const override { return _playing; }
    void set_on_finished(std::function<void()> callback) override {
        _on_finished = std::move(callback);
    }

  private:
    friend class MusicChannel;
    // Loaded on first use once the sound device is open; null when the file is missing.
    Mix_Music* _track();

    MusicChannel& _channel;
    std::string _path;
    Mix_Music* _music = nullptr;
    bool _load_tried = false;
    double _volume_db;
    bool _playing = false;
    uint64_t _token = 0;
    std::function<void()> _on_finished;
};
