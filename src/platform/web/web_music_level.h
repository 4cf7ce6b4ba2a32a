#pragma once

#include <string>

#include "platform/data_dir.h"
#include "platform/host.h"

// The player's music level on the page, kept between visits in the browser's storage as the
// desktop keeps it: a settings file, read with the desktop's own parser, so a value out of
// range or a damaged text gives the defaults just as there.
class WebMusicLevel {
  public:
    static constexpr const char* FILE_NAME = "settings.ini";

    explicit WebMusicLevel(DataDir& data) : _data(data) {}

    // The level kept, or the defaults (full volume, not muted).
    Host::MusicLevel load() const;
    // `level` within range: the volume clamped to 0..100.
    static Host::MusicLevel clamped(const Host::MusicLevel& level);
    // Writes what changed from `before` to `next`; the other lines stay. False with `error`
    // set when the browser refuses.
    bool remember(const Host::MusicLevel& before, const Host::MusicLevel& next, std::string& error);

  private:
    DataDir& _data;
};
