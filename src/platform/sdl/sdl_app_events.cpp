// Event pumping: SDL's events to the translator, the window, the music and the pads, and the
// translator's input to the screen.
#include <algorithm>
#include <csignal>

#include "platform/sdl/sdl_app.h"

namespace {
volatile std::sig_atomic_t terminate_requested = 0;
void on_terminate(int) {
    terminate_requested = 1;
}
}  // namespace

void SdlApp::install_signal_handlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::signal(SIGTERM, on_terminate);
    std::signal(SIGINT, on_terminate);
}

void SdlApp::_poll_events() {
    if (terminate_requested)
        _quit = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // A player's close of the window, with progress to lose, comes to the screen as a
            // question (a second close while it shows closes; so does everything scripted).
            if (_options.ask_before_closing && _live_input && _screen &&
                _screen->asks_before_closing())
                _translator.close_requested();
            else
                _quit = true;
        } else if (_music && event.type == _music->event_type()) {
            _music->handle_event(event);
        } else if (_options.headless && !(event.type >= SDL_CONTROLLERAXISMOTION &&
                                          event.type <= SDL_CONTROLLERDEVICEREMOVED)) {
            // A headless run's input comes from its script alone (a scripted pad included).
        } else if (event.type == SDL_RENDER_TARGETS_RESET ||
                   event.type == SDL_RENDER_DEVICE_RESET) {
            // Kept pictures were lost: paint everything again.
            repaint_all();
        } else if (!_live_input) {
            // A replay's input comes from its recording alone; the window still follows its size.
            if (event.type == SDL_WINDOWEVENT)
                _handle_window_event(event.window);
        } else if (event.type == SDL_CONTROLLERDEVICEADDED) {
            _pad_added(event.cdevice.which);
        } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
            _pad_removed(event.cdevice.which);
        } else {
            if (event.type == SDL_WINDOWEVENT)
                _handle_window_event(event.window);
            _translator.handle(event);
        }
    }
    if (_translator.take_fullscreen_toggle())
        _toggle_fullscreen();
}

void SdlApp::deliver_input() {
    std::vector<InputEvent>& pending = _translator.pending();
    if (_recorder && !pending.empty())
        _recorder->input_delivered();
    if (deliver(pending))
        _had_input = true;
}

void SdlApp::_pad_added(int device) {
    // A headless run answers to the pads its script attaches, never to one on the desk.
    if (_options.headless && !SDL_JoystickIsVirtual(device))
        return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(device))
        _pads.push_back(pad);
}

void SdlApp::_pad_removed(SDL_JoystickID id) {
    auto gone = std::find_if(_pads.begin(), _pads.end(), [&](SDL_GameController* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
    });
    if (gone == _pads.end())
        return;
    SDL_GameControllerClose(*gone);
    _pads.erase(gone);
    // What it held is let go, and the game pauses as it does when the window loses focus.
    _translator.pad_removed();
}
