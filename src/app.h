#pragma once

#include <memory>
#include <string_view>

#include "platform/data_dir.h"
#include "platform/host.h"
#include "platform/screen.h"

class SaveManager;

// The game's side of the application: it owns what outlives a screen (the save store, whose
// active slot is the one value passed between screens) and builds the screens.
class App {
  public:
    explicit App(DataDir& data_dir);
    ~App();

    // "title" or "game"; anything else builds the title screen.
    std::unique_ptr<Screen> create_screen(std::string_view name, Host& host);
    // The screen the application opens on.
    std::string_view first_screen() const;

  private:
    DataDir& _data_dir;
    std::unique_ptr<SaveManager> _saves;
};
