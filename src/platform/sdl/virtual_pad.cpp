/*
 * Plugs in a virtual SDL game controller, passes button and axis values to it and unplugs it
 * again. An open joystick handle marks it as attached; without one the setters do nothing.
 * attach() may follow detach(), and the subsystem is then not started a second time.
 */
#include "platform/sdl/virtual_pad.h"

#include <string>

#include "platform/log.h"

// The subsystem stays up to SDL_Quit: the application may still hold the pad's controller.
VirtualPad::~VirtualPad() {
    detach();
}

bool VirtualPad::attach() {
    if (_joystick)
        return true;
    if (!_subsystem) {
        // A scripted run's window never has the focus, without which SDL drops pad input.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            log_error(std::string("pad: ") + SDL_GetError());
            return false;
        }
        _subsystem = true;
    }
    _device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    if (_device >= 0)
        _joystick = SDL_JoystickOpen(_device);
    if (!_joystick) {
        // Reached when no device was made or when it would not open. The error is logged before
        // the detach, which could replace SDL's message, and a device left unopened is removed
        // again.
        log_error(std::string("pad: ") + SDL_GetError());
        if (_device >= 0)
            SDL_JoystickDetachVirtual(_device);
        _device = -1;
        return false;
    }
    return true;
}

void VirtualPad::detach() {
    if (!_joystick)
        return;
    SDL_JoystickClose(_joystick);
    _joystick = nullptr;
    SDL_JoystickDetachVirtual(_device);
    _device = -1;
}

void VirtualPad::set_button(int button, bool down) {
    if (_joystick)
        SDL_JoystickSetVirtualButton(_joystick, button, down ? 1 : 0);
}

// The value must fit -32768 to 32767: the cast does not clamp.
void VirtualPad::set_axis(int axis, int value) {
    if (_joystick)
        SDL_JoystickSetVirtualAxis(_joystick, axis, static_cast<Sint16>(value));
}
