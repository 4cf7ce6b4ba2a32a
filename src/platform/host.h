#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/layer.h"
#include "platform/music.h"
#include "platform/resources.h"

class DataDir;

// What a screen may ask of the application.
class Host {
  public:
    virtual ~Host() = default;

    virtual void request_redraw() = 0;
    // A repaint that only moves an animation (a pulse, a glow): the back end paints it at its
    // animation rate, and not at all while nobody can see it (the window unfocused or hidden).
    virtual void request_animation_redraw() { request_redraw(); }
    // Said from a screen's update when nothing of the screen but its animation can change until
    // the next input (the title screen; a menu that freezes play). It holds for that frame only;
    // the back end may then sleep until input arrives or a timer is due.
    virtual void idle_until_input() {}
    // Ends the run after the current frame, as the window's close does (the screen has asked
    // what it needed to).
    virtual void request_quit() {}
    // Both take effect after the current frame; the old screen is then discarded.
    virtual void switch_to_title() = 0;
    virtual void switch_to_game() = 0;

    // The view size in view pixels as the last paint saw it (1152 x 608 for the full view).
    virtual Vec2 view_size() const = 0;
    virtual Vec2 pointer_position() const = 0;

    // Where a small touch screen wants its on-screen buttons, in view pixels. A button side of
    // 0 means the usual layout. Otherwise buttons are at least `button` square with `gap`
    // between them, and the back end shows a column `left` wide to the left of the view
    // (x from -left to 0) for the direction pad.
    // An upright screen has a `below` greater than 0 instead: then every button goes in an
    // area `below` tall under the view (y from the view's height down) and `below_width` wide
    // (x from 0), which the back end shows under the dungeon and the sidebar's statistics.
    struct TouchLayout {
        double button = 0.0;
        double gap = 0.0;
        double margin = 0.0;
        double left = 0.0;
        double below = 0.0;
        double below_width = 0.0;
        constexpr bool operator==(const TouchLayout&) const = default;
        constexpr bool is_upright() const { return button > 0.0 && below > 0.0; }
    };
    virtual TouchLayout touch_layout() const { return {}; }

    // A one-shot timer on the frame loop; dropped when the screen that asked is discarded.
    virtual void start_timer(double seconds, std::function<void()> callback) = 0;

    // Children painted after the screen, in the order attached (buttons and layers share it).
    virtual void attach_touch_button(TouchButton* button) = 0;
    virtual void attach_layer(Layer* layer) = 0;

    virtual const Input& input() const = 0;
    virtual Resources& resources() = 0;
    virtual DataDir& data_dir() = 0;
    // A track by its path relative to the asset root; never null (a missing file stays silent).
    virtual std::unique_ptr<MusicPlayer> create_music_player(const std::string& relative_path,
                                                             double volume_db) = 0;

    // The player's music volume over every track; a change lasts beyond the run.
    struct MusicLevel {
        int64_t volume = 100;  // percent of the tracks' own loudness
        bool muted = false;
    };
    virtual MusicLevel music_level() const = 0;
    virtual void set_music_level(const MusicLevel& level) = 0;
    // The names of the keys bound to an action ("Up", "Keypad 8", "K"), in binding order.
    virtual std::vector<std::string> key_names(Action action) const = 0;
};
