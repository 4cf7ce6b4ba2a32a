#pragma once

#include <SDL2/SDL.h>

// A gamepad made by SDL itself (SDL_JoystickAttachVirtual), for scripts: it arrives through
// the same events as a pad plugged in, so a scripted run drives the real pad path.
class VirtualPad {
  public:
    VirtualPad() = default;
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Plugs the pad in (the game-controller subsystem starts with the first one); false with
    // SDL's error logged when SDL cannot.
    bool attach();
    // Unplugs it; nothing when none is attached.
    void detach();
    bool attached() const { return _joystick != nullptr; }
    // The change shows in the next frame's events.
    void set_button(int button, bool down);
    void set_axis(int axis, int value);

  private:
    SDL_Joystick* _joystick = nullptr;
    int _device = -1;
    bool _subsystem = false;
};
