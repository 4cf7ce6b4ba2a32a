#pragma once

#include <optional>
#include <string>

// The folders a desktop run uses: the game's files, the saves, the settings.

// What a folder given by --assets lacks of the game's files; nothing when it holds them. Single
// images may be missing (the game draws on without them), but not the whole tree or the font.
std::optional<std::string> missing_game_files(const std::string& root);
// The given folder, else the build or install tree beside the executable, else the installed
// tree, else the source tree.
std::string asset_root(const std::string& given, const std::string& installed,
                       const std::string& source);
// Where saves live: the given folder, else $MIRETHUL_DATA_DIR, else the user's data folder; empty
// when there is no place at all. A folder that cannot be created, or a file in its place, does
// not stop the game: it runs, and each save reports its failure.
std::string data_folder(const std::string& given);
// The settings folder: the given one, else none for runs that tests and scripts drive (so they
// never depend on the player's file), else the XDG config folder.
std::string settings_folder(const std::optional<std::string>& given, bool scripted);
