#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/music.h"

class WebMusicPlayer;

// The players alive, so that each frame can hand out their track ends on the frame loop.
class WebMusicRegistry {
  public:
    WebMusicRegistry() { _players.reserve(8); }
    void add(WebMusicPlayer* player) { _players.push_back(player); }
    void remove(WebMusicPlayer* player);
    // Calls the end notice of every track that passed its end since the last frame.
    void deliver_ends();

  private:
    std::vector<WebMusicPlayer*> _players;
};

// One track played by the page's Web Audio. It sounds once the page has had a tap or a key
// (browsers keep audio shut before); a track asked to play earlier starts then.
class WebMusicPlayer : public MusicPlayer {
  public:
    WebMusicPlayer(WebMusicRegistry& registry, const std::string& path, double volume_db);
    ~WebMusicPlayer() override;
    WebMusicPlayer(const WebMusicPlayer&) = delete;
    WebMusicPlayer& operator=(const WebMusicPlayer&) = delete;

    void play() override;
    void stop() override;
    bool is_playing() const override { return _playing; }
    void set_on_finished(std::function<void()> callback) override {
        _on_finished = std::move(callback);
    }

    // The track passed its end: the notice runs; a play() inside it carries on without a gap
    // (the page keeps the track looping until told otherwise).
    void take_end();

  private:
    WebMusicRegistry& _registry;
    int _track = -1;
    bool _playing = false;
    std::function<void()> _on_finished;
};
