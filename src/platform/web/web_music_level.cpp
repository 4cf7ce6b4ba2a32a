/*
 * Loads and saves the music volume and mute flag as lines of a settings text. Both directions go
 * through one check that turns a missing, oversized or damaged text into none, so loading then
 * yields the defaults and saving starts from an empty text.
 */
#include "platform/web/web_music_level.h"

#include <algorithm>
#include <optional>

#include "platform/settings.h"

namespace {

// The kept text, when it is a settings text at all.
std::optional<std::string> kept_text(const DataDir& data) {
    std::optional<std::string> text = data.read_text(WebMusicLevel::FILE_NAME);
    // The size is checked before parsing, so an oversized text is never parsed.
    if (!text || text->size() > SettingsFile::MAX_BYTES || parse_settings(*text).damaged)
        return std::nullopt;
    return text;
}

}  // namespace

Host::MusicLevel WebMusicLevel::load() const {
    Host::MusicLevel level;
    if (std::optional<std::string> text = kept_text(_data)) {
        const Settings settings = parse_settings(*text).settings;
        level.volume = settings.music_volume;
        level.muted = settings.muted;
    }
    return level;
}

Host::MusicLevel WebMusicLevel::clamped(const Host::MusicLevel& level) {
    return {std::clamp(level.volume, int64_t{0}, Settings::MAX_VOLUME), level.muted};
}

bool WebMusicLevel::remember(const Host::MusicLevel& before, const Host::MusicLevel& next,
                             std::string& error) {
    // A damaged text is replaced whole: it kept nothing the parser would read.
    std::string text = kept_text(_data).value_or("");
    if (next.volume != before.volume)
        text = with_setting(text, "music_volume", std::to_string(next.volume));
    if (next.muted != before.muted)
        text = with_setting(text, "muted", yes_no(next.muted));
    // The edits build on one text, so a single write covers both; with no change, storage is left
    // untouched.
    if (next.volume == before.volume && next.muted == before.muted)
        return true;
    return _data.write_atomic(FILE_NAME, text, error);
}
