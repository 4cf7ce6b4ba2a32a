#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/host.h"
#include "platform/layer.h"
#include "platform/resources.h"
#include "platform/types.h"

// The on-screen buttons in the sidebar: an eight-way pad, the action and spells buttons, and
// the menu button in the top right corner. The game screen recognises the spells and menu
// buttons by their rectangles; they hold no action.
// On a small touch screen (the host's touch layout) the buttons grow to a thumb's size: the
// pad and the menu go to a column left of the view, beside the dungeon's outer walls, and
// ACT and SPELLS fill the sidebar's lower part, below the statistics. Upright, all of them go
// to the area under the view.
class TouchControls {
  public:
    static constexpr int64_t ARROW_SIZE = 48;
    static constexpr int64_t BUTTON_SPACING = 4;
    static constexpr int64_t ACTION_WIDTH = 192;
    static constexpr int64_t ACTION_HEIGHT = 48;

    // Loads the button images.
    explicit TouchControls(Resources& resources);

    // Creates, places and attaches the eleven buttons (once; a second call does nothing).
    void setup(Host& parent);
    // Places the buttons again when the host's touch layout changed since (a turned or
    // resized window); cheap when it did not.
    void follow_layout();
    bool is_touch_layout() const { return _layout.button > 0.0; }
    // Places the buttons for `layout` (exposed for tests; setup and follow_layout use it).
    void place(const Host::TouchLayout& layout);
    // Buttons not yet created are skipped.
    void show();
    void hide();
    void set_opacity(double alpha);
    // What a tap on the action button does where the hero stands; its picture says so.
    enum class ActLabel { ACT, FLEE, DESCEND, OPEN };
    void set_action_label(ActLabel label);
    ActLabel action_label() const { return _label; }
    static const char* label_name(ActLabel label);
    // The action button reads FLEE while a fight is on (a tap on it then tries to flee).
    void set_fleeing(bool fleeing) { set_action_label(fleeing ? ActLabel::FLEE : ActLabel::ACT); }
    bool is_fleeing() const { return _label == ActLabel::FLEE; }

    // Reported whether or not the buttons show; empty before setup.
    Rect get_menu_button_rect() const;
    Rect get_action_button_rect() const;
    Rect get_spells_button_rect() const;

    // Stored for the host; the buttons never call them.
    void set_menu_callback(std::function<void()> callback) { _menu_callback = std::move(callback); }
    void set_spells_callback(std::function<void()> callback) {
        _spells_callback = std::move(callback);
    }
    bool is_visible() const { return btn_up && btn_up->visible; }
    nlohmann::json dump_state() const;

    std::unique_ptr<TouchButton> btn_up, btn_down, btn_left, btn_right, btn_up_left, btn_up_right,
        btn_down_left, btn_down_right, btn_action, btn_menu, btn_spells;

  private:
    template <typename F>
    void _for_each_button(F&& visit) const;
    Texture _make_menu_texture();

    Resources& _resources;
    Host* _host = nullptr;
    Host::TouchLayout _layout;
    Texture _up, _down, _left, _right, _up_left, _up_right, _down_left, _down_right, _action,
        _spells, _flee, _descend, _open;
    ActLabel _label = ActLabel::ACT;
    std::function<void()> _menu_callback;
    std::function<void()> _spells_callback;
};
