#include "app.h"

#include "game.h"
#include "save_manager.h"

App::App(DataDir& data_dir) : _data_dir(data_dir), _saves(std::make_unique<SaveManager>(data_dir)) {}

App::~App() = default;

std::unique_ptr<Screen> App::create_screen(std::string_view name, Host& host) {
    (void)name;
    return std::make_unique<GameScreen>(host, *_saves);
}

std::string_view App::first_screen() const { return "game"; }
