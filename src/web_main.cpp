// The browser build's entry: the page loads the images, the font and the music list first,
// then runs main(), which starts the game and hands the frame loop to the page's animation
// frames.
#include <memory>
#include <string>
#include <string_view>

#include "app.h"
#include "platform/web/web_data_dir.h"
#include "platform/web/web_loop.h"

int main(int argc, char** argv) {
    ScreenHost::seed_run(seed_argument(argc, argv));
    // All live as long as the page: the frame loop outlives main(), and the game's save store
    // outlives every screen.
    auto* data_dir = new WebDataDir("mirethul/");
    auto* game = new App(*data_dir);
    auto* app = new WebApp(*data_dir);
    app->set_screen_factory(
        [game](std::string_view name, Host& host) { return game->create_screen(name, host); },
        std::string(game->first_screen()));
    app->start();
    run_in_page(*app);
    return 0;
}
