#include "app.h"

#include "platform/canvas.h"

namespace {
// Stands in until the real screens are wired up.
class PlaceholderScreen : public Screen {
  public:
    PlaceholderScreen(Host& host, std::string_view name) : _host(host), _name(name) {}
    void start() override {
        _font = _host.resources().load_font("fonts/alagard.ttf");
        _host.request_redraw();
    }
    void update(double delta) override { _time += delta; }
    void handle_input(const InputEvent&) override {}
    void draw(Canvas& canvas) override {
        canvas.fill_rect({0, 0, 1152, 608}, {0.1, 0.1, 0.15, 1});
        canvas.draw_text(_font, "Sword of Mirethul", {420, 300}, 32, Colors::GOLD);
    }
    std::string_view screen_name() const override { return _name; }
    void dump_state(nlohmann::json& out) const override { out[std::string(_name)] = nullptr; }

  private:
    Host& _host;
    std::string_view _name;
    Font _font;
    double _time = 0;
};
}  // namespace

App::App(DataDir& data_dir) : _data_dir(data_dir) {}
App::~App() = default;

std::unique_ptr<Screen> App::create_screen(std::string_view name, Host& host) {
    return std::make_unique<PlaceholderScreen>(host, name == "game" ? "game" : "title");
}

std::string_view App::first_screen() const {
    return "game";
}
