#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/canvas.h"
#include "platform/input.h"

// A full-view screen: the title screen or the game screen.
class Screen {
  public:
    virtual ~Screen() = default;
    virtual void start() = 0;
    virtual void update(double delta) = 0;
    virtual void handle_input(const InputEvent& event) = 0;
    // Paints the whole view; called only after a redraw was requested.
    virtual void draw(Canvas& canvas) = 0;
    virtual std::string_view screen_name() const = 0;  // "title" or "game"
    // The window is asked to close: true when the screen would rather ask the player first, so
    // that the request comes to it as a CLOSE_REQUEST event instead of closing the window.
    virtual bool asks_before_closing() const { return false; }
    // Adds this screen's part of the state dump to `out`.
    virtual void dump_state(nlohmann::json& out) const = 0;
};
