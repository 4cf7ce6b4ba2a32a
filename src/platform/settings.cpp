#include "platform/settings.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/file_data_dir.h"

namespace {

std::string_view trim(std::string_view s) {
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

// The file's lines without their line ends.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A setting's name and value, or none for a blank or comment line.
struct Entry {
    std::string_view name;
    std::string_view value;
};
enum class LineForm { EMPTY, ENTRY, BAD };
LineForm read_line(std::string_view line, Entry& entry) {
    std::string_view text = trim(line);
    if (text.empty() || text.front() == '#')
        return LineForm::EMPTY;
    size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return LineForm::BAD;
    entry.name = trim(text.substr(0, equals));
    entry.value = trim(text.substr(equals + 1));
    return entry.name.empty() ? LineForm::BAD : LineForm::ENTRY;
}

bool is_text(std::string_view line) {
    for (char c : line) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t')
            return false;
        if (byte == 0x7F)
            return false;
    }
    return true;
}

std::optional<bool> to_bool(std::string_view value) {
    for (std::string_view yes : {"yes", "true", "on", "1"}) {
        if (value == yes)
            return true;
    }
    for (std::string_view no : {"no", "false", "off", "0"}) {
        if (value == no)
            return false;
    }
    return std::nullopt;
}

std::optional<int64_t> to_int(std::string_view value) {
    int64_t out = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return out;
}

// strtod, since the web build's C++ library has no from_chars for reals; the game never sets
// a locale, so the decimal point is '.'.
std::optional<double> to_real(std::string_view value) {
    const std::string text(value);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double out = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

std::vector<std::string> key_names(std::string_view value) {
    std::vector<std::string> names;
    if (value.empty())
        return names;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        std::string_view item = value.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        names.emplace_back(trim(item));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return names;
}

std::string at_line(size_t index) {
    return "line " + std::to_string(index + 1) + ": ";
}

}  // namespace

std::string_view yes_no(bool value) {
    return value ? "yes" : "no";
}

SettingsRead parse_settings(std::string_view text) {
    SettingsRead read;
    Settings& s = read.settings;
    std::vector<std::string_view> lines = split_lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        Entry entry;
        LineForm form = is_text(lines[i]) ? read_line(lines[i], entry) : LineForm::BAD;
        if (form == LineForm::BAD) {
            read = SettingsRead{};
            read.damaged = true;
            read.damage = "line " + std::to_string(i + 1) +
                          (is_text(lines[i]) ? " is not 'name = value'" : " is not text");
            return read;
        }
        if (form == LineForm::EMPTY)
            continue;
        const std::string name(entry.name);
        const std::string value(entry.value);
        auto bad_value = [&](std::string_view expected) {
            read.problems.push_back(at_line(i) + name + " expects " + std::string(expected) +
                                    ", got '" + value + "'; keeping the default");
        };
        if (name == "music_volume") {
            auto volume = to_int(entry.value);
            if (volume && *volume >= 0 && *volume <= Settings::MAX_VOLUME)
                s.music_volume = *volume;
            else
                bad_value("a whole number from 0 to 100");
        } else if (name == "muted" || name == "fullscreen" || name == "integer_scaling") {
            auto flag = to_bool(entry.value);
            if (!flag)
                bad_value("yes or no");
            else if (name == "integer_scaling")
                s.integer_scaling = *flag;
            else
                (name == "muted" ? s.muted : s.fullscreen) = *flag;
        } else if (name == "window_scale") {
            auto scale = to_real(entry.value);
            if (scale && *scale >= Settings::MIN_WINDOW_SCALE &&
                *scale <= Settings::MAX_WINDOW_SCALE)
                s.window_scale = *scale;
            else
                bad_value("a number from 0.25 to 4");
        } else if (auto action = action_from_name(entry.name)) {
            s.keys[static_cast<size_t>(*action)] =
                BindingLine{static_cast<int64_t>(i + 1), key_names(entry.value)};
        } else {
            read.problems.push_back(at_line(i) + "unknown setting '" + name + "'; ignored");
        }
    }
    return read;
}

std::string with_setting(std::string_view text, std::string_view name, std::string_view value) {
    std::string out;
    out.reserve(text.size() + name.size() + value.size() + 4);
    bool found = false;
    for (std::string_view line : split_lines(text)) {
        Entry entry;
        if (read_line(line, entry) == LineForm::ENTRY && entry.name == name) {
            out.append(name).append(" = ").append(value).append("\n");
            found = true;
        } else {
            out.append(line).append("\n");
        }
    }
    if (!found)
        out.append(name).append(" = ").append(value).append("\n");
    return out;
}

std::string settings_template(const std::vector<std::pair<Action, std::string>>& default_keys) {
    std::string out =
        "# Sword of Mirethul: your settings. One 'name = value' a line; '#' starts a comment\n"
        "# line. The game rewrites a line here when you change its setting in play.\n"
        "\n"
        "# Music volume in percent, 0 to 100 (the - and = keys change it in steps of 10).\n"
        "music_volume = 100\n"
        "# yes or no (the M key).\n"
        "muted = no\n"
        "# Start in fullscreen: yes or no (F11 or Alt+Enter switch and remember it).\n"
        "fullscreen = no\n"
        "# The window's first size in views of 1152 x 608, from 0.25 to 4.\n"
        "window_scale = 1\n"
        "# Enlarge the picture by whole numbers only: yes (every pixel sharp and even, with\n"
        "# wider black borders) or no (fill the window, kept sharp and smoothed slightly).\n"
        "integer_scaling = no\n"
        "\n"
        "# Keys: an action, then its keys as SDL names them, separated by commas ('Comma'\n"
        "# for the comma key). Remove the '#' to change one; the others keep their defaults.\n";
    for (const auto& [action, names] : default_keys)
        out.append("# ").append(action_name(action)).append(" = ").append(names).append("\n");
    return out;
}

SettingsFile::SettingsFile(std::string folder,
                           std::vector<std::pair<Action, std::string>> default_keys)
    : _folder(std::move(folder)), _default_keys(std::move(default_keys)) {}

std::string SettingsFile::path() const {
    return FileDataDir(_folder).full_path(FILE_NAME);
}

SettingsRead SettingsFile::load() {
    _text.clear();
    _damaged = false;
    if (_folder.empty())
        return {};
    FileDataDir dir(_folder);
    if (!dir.exists(FILE_NAME))
        return {};
    errno = 0;
    std::optional<std::string> text = dir.read_text(FILE_NAME, MAX_BYTES);
    SettingsRead read;
    if (!text) {
        read.damaged = true;
        if (errno == EFBIG)
            read.damage = "it is too large: the limit is " + std::to_string(MAX_BYTES) + " bytes";
        else if (errno == EINVAL || errno == EISDIR)
            read.damage = "it is not a regular file";
        else
            read.damage = "it cannot be read";
    } else {
        read = parse_settings(*text);
    }
    _damaged = read.damaged;
    if (!_damaged)
        _text = std::move(*text);
    return read;
}

bool SettingsFile::remember(std::string_view name, std::string_view value, std::string& error) {
    if (_folder.empty())
        return true;
    // A damaged file gives way to a fresh one only now that a setting has changed.
    const bool replaces_damaged = _damaged;
    if (_text.empty() || _damaged)
        _text = settings_template(_default_keys);
    _damaged = false;
    _text = with_setting(_text, name, value);
    if (!FileDataDir::ensure_folder(_folder)) {
        error = "cannot create " + _folder;
        return false;
    }
    FileDataDir dir(_folder);
    // The damaged file is kept as a copy first (one, replacing an older one), as a save is: the
    // player's edits may be worth more than the defaults.
    if (replaces_damaged && dir.exists(FILE_NAME) && !dir.rename(FILE_NAME, BACKUP_NAME)) {
        error = path() + ": cannot keep the damaged file as " + BACKUP_NAME + ": " +
                std::strerror(errno);
        _damaged = true;
        return false;
    }
    if (!dir.write_atomic(FILE_NAME, _text, error)) {
        error = path() + ": " + error;
        return false;
    }
    return true;
}
