/*
 * Plays tracks through the page and delivers their end notices from the frame loop. Each player
 * enters the registry when built and leaves it when destroyed, so the registry must outlive its
 * players and its raw pointers stay valid.
 */
#include "platform/web/web_music.h"

#include <algorithm>

#include "platform/web/js_bridge.h"

void WebMusicRegistry::remove(WebMusicPlayer* player) {
    _players.erase(std::remove(_players.begin(), _players.end(), player), _players.end());
}

void WebMusicRegistry::deliver_ends() {
    // By index: a notice may start or stop other players, never create or destroy one.
    for (size_t i = 0; i < _players.size(); ++i)
        _players[i]->take_end();
}

WebMusicPlayer::WebMusicPlayer(WebMusicRegistry& registry, const std::string& path,
                               double volume_db)
    : _registry(registry), _track(mirethul_music_create(path.data(), int(path.size()), volume_db)) {
    _registry.add(this);
}

WebMusicPlayer::~WebMusicPlayer() {
    _registry.remove(this);
    if (_track >= 0)
        mirethul_music_release(_track);
}

void WebMusicPlayer::play() {
    _playing = true;
    if (_track >= 0)
        mirethul_music_play(_track);
}

void WebMusicPlayer::stop() {
    _playing = false;
    if (_track >= 0)
        mirethul_music_stop(_track);
}

void WebMusicPlayer::take_end() {
    if (_track < 0 || !_playing || !mirethul_music_take_end(_track))
        return;
    // Cleared before the notice so that a play() inside it shows afterwards as true; without one
    // the looping track is stopped below.
    _playing = false;
    if (_on_finished)
        _on_finished();
    if (!_playing)
        mirethul_music_stop(_track);
}
