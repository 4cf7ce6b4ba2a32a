#pragma once

#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/types.h"

// A child drawing layer painted after its screen; it keeps its picture until it asks to repaint.
class Layer {
  public:
    virtual ~Layer() = default;
    virtual void draw(Canvas& canvas) = 0;

    void queue_redraw() { _needs_redraw = true; }
    // The back end asks once per frame; asking clears the request.
    bool take_redraw_request() {
        bool was = _needs_redraw;
        _needs_redraw = false;
        return was;
    }
    bool visible = true;

  private:
    bool _needs_redraw = true;
};

// An on-screen button: an image at a point that holds its action while a finger is on it.
// The back end draws and hit-tests it; a hidden button neither shows nor reacts.
struct TouchButton {
    Texture texture;
    Vec2 position;
    Action action = Action::NONE;
    bool visible = true;
    Color modulate = Colors::WHITE;
    // Drawn and hit at this size when set (both sides above 0); else at the image's own.
    Vec2 size;

    Rect rect() const {
        if (size.x > 0.0 && size.y > 0.0)
            return {position.x, position.y, size.x, size.y};
        if (!texture)
            return {position.x, position.y, 0.0, 0.0};
        return {position.x, position.y, static_cast<double>(texture->width),
                static_cast<double>(texture->height)};
    }
};

// What a back end composed of a button last, to notice a change without being told.
struct ComposedButton {
    bool shown = false;
    Vec2 position;
    Vec2 size;
    Color modulate;
    const TextureData* image = nullptr;

    // Takes the button as it is now; true when that differs from what was composed.
    bool catch_up(const TouchButton& b) {
        if (shown == b.visible && position == b.position && size == b.size &&
            modulate == b.modulate && image == b.texture.get())
            return false;
        shown = b.visible;
        position = b.position;
        size = b.size;
        modulate = b.modulate;
        image = b.texture.get();
        return true;
    }
};
