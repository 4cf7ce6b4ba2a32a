/*
 * Lets many players share SDL_mixer's single music stream, with at most one of them the owner.
 * play() halts the current owner, gives the new one a fresh token and starts the mixer if the
 * device is open. When a track ends by itself, the hook on the audio thread sends its token as an
 * SDL event, and handle_event checks it against the owner before the callback runs. In simulated
 * mode advance() counts down the track's length instead.
 */
#include "platform/sdl/sdl_music.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace {
const int FADE_MS = static_cast<int>(std::lround(MusicPlayer::FADE_SECONDS * 1000.0));

// Mix_HookMusicFinished takes a plain function; there is one channel per process.
std::atomic<Uint32> g_event_type{0};
std::atomic<uint64_t>* g_playing_token = nullptr;
}  // namespace

MusicChannel::MusicChannel(bool simulated) : _simulated(simulated) {
    _event_type = SDL_RegisterEvents(1);
    g_event_type = _event_type;
    g_playing_token = &_playing_token;
}

void MusicChannel::audio_opened() {
    if (_audio_open)
        return;
    _audio_open = true;
    if (_simulated)
        return;
    Mix_HookMusicFinished(&MusicChannel::_hook);
    if (_owner)
        _play_on_mixer(_owner);
}

MusicChannel::~MusicChannel() {
    if (_audio_open && !_simulated) {
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
    }
    g_playing_token = nullptr;
}

// Audio thread (or inside Mix_HaltMusic): only the token of a track that ended by itself is
// still set, because every halt clears it first.
void MusicChannel::_hook() {
    if (!g_playing_token)
        return;
    // Taking the token and leaving 0 is one atomic step, so a start is reported at most once even
    // if the main thread clears it at the same moment.
    uint64_t token = g_playing_token->exchange(0);
    if (token == 0)
        return;
    SDL_Event event{};
    event.type = g_event_type;
    event.user.code = 0;
    // The number itself travels in the pointer field: nothing to free, and nothing that could
    // dangle if the player is gone when the event is read.
    event.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(token));
    SDL_PushEvent(&event);
}

void MusicChannel::handle_event(const SDL_Event& event) {
    if (event.type != _event_type)
        return;
    _finished(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event.user.data1)));
}

void MusicChannel::advance(double seconds) {
    if (!_simulated || !_owner || _simulated_left <= 0.0)
        return;
    _simulated_left -= seconds;
    if (_simulated_left <= 0.0)
        _finished(_owner->_token);
}

uint64_t MusicChannel::_start(SdlMusicPlayer* player) {
    // This also covers a player restarting itself: its old token goes, so an end event still
    // queued for the earlier start no longer matches.
    _halt(_owner);
    _owner = player;
    player->_token = _next_token++;
    // Before the device opens the player is just remembered as owner; audio_opened() starts it
    // later.
    if (_audio_open)
        _play_on_mixer(player);
    return player->_token;
}

void MusicChannel::_play_on_mixer(SdlMusicPlayer* player) {
    Mix_Music* music = player->_track();
    if (!music)
        return;
    if (_simulated) {
        _simulated_left = std::max(0.0, Mix_MusicDuration(music));
        return;
    }
    // SDL_mixer would wait for a fade-out still running; the one track left fading goes now.
    if (Mix_FadingMusic() == MIX_FADING_OUT) {
        _playing_token = 0;
        Mix_HaltMusic();
    }
    _apply_volume(*player);
    // Set before the start, so that even a very short track finds its token when it ends; a failed
    // start takes it back.
    _playing_token = player->_token;
    if (Mix_FadeInMusic(music, 1, FADE_MS) != 0) {
        _playing_token = 0;
        log_error(std::string("music: ") + Mix_GetError());
    }
}

void MusicChannel::_apply_volume(const SdlMusicPlayer& player) {
    // Decibels to a linear factor: -6 dB gives about 0.501, which at level 1 becomes 64 of the
    // mixer's 128, and at level 0.5 becomes 32.
    double gain = std::pow(10.0, player._volume_db / 20.0) * _level;
    Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

void MusicChannel::set_level(double factor) {
    _level = std::clamp(factor, 0.0, 1.0);
    if (_audio_open && !_simulated && _owner)
        _apply_volume(*_owner);
}

void MusicChannel::_halt(SdlMusicPlayer* player) {
    // A player that has already been replaced must not silence the track that replaced it.
    if (!player || player != _owner)
        return;
    player->_playing = false;
    player->_token = 0;
    _owner = nullptr;
    _simulated_left = 0.0;
    if (_audio_open && !_simulated) {
        // Cleared first so the finished hook, which the fade's end also calls, reports nothing.
        _playing_token = 0;
        Mix_FadeOutMusic(FADE_MS);
    }
}

void MusicChannel::_finished(uint64_t token) {
    // Drops late events: if token 5 ended but its player was started again as 6 before the event
    // was read, 5 matches nothing.
    if (token == 0 || !_owner || _owner->_token != token)
        return;
    SdlMusicPlayer* player = _owner;
    // All state is settled before the callback, which may call play() on this or another player at
    // once.
    _owner = nullptr;
    _simulated_left = 0.0;
    player->_playing = false;
    player->_token = 0;
    if (player->_on_finished)
        player->_on_finished();
}

SdlMusicPlayer::SdlMusicPlayer(MusicChannel& channel, const std::string& full_path,
                               double volume_db)
    : _channel(channel), _path(full_path), _volume_db(volume_db) {}

Mix_Music* SdlMusicPlayer::_track() {
    if (!_load_tried && _channel.audio_open()) {
        // Noted before the attempt, so a missing file is logged once and not at each play().
        _load_tried = true;
        _music = Mix_LoadMUS(_path.c_str());
        if (!_music)
            log_error("missing music: " + _path);
    }
    return _music;
}

SdlMusicPlayer::~SdlMusicPlayer() {
    // The channel must outlive its players. If this one is the owner, the halt begins a fade,
    // which the check below then cuts short.
    _channel._halt(this);
    // SDL_mixer frees a track still fading out only once the fade is over, waiting for it.
    if (_music && _channel.audio_open() && !_channel._simulated &&
        Mix_FadingMusic() == MIX_FADING_OUT) {
        _channel._playing_token = 0;
        Mix_HaltMusic();
    }
    if (_music)
        Mix_FreeMusic(_music);
}

void SdlMusicPlayer::play() {
    _channel._start(this);
    // Set after _start(), whose halt clears the flag when this player was already the owner.
    _playing = true;
}

void SdlMusicPlayer::stop() {
    _channel._halt(this);
    _playing = false;
    _token = 0;
}
