/*
 * Builds screens by name and hands each one the same save store, which outlives them.
 */
#include "app.h"

#include "game.h"
#include "save_manager.h"
#include "title_screen.h"

App::App(DataDir& data_dir)
    : _data_dir(data_dir), _saves(std::make_unique<SaveManager>(data_dir)) {}

// Defined here because the unique_ptr needs the complete SaveManager, which the header only
// declares.
App::~App() = default;

std::unique_ptr<Screen> App::create_screen(std::string_view name, Host& host) {
    if (name == "game")
        return std::make_unique<GameScreen>(host, *_saves);
    return std::make_unique<TitleScreen>(host, *_saves);
}

std::string_view App::first_screen() const {
    return "title";
}
