#include "platform/sdl/x11_fullscreen.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Xlib is reached through the copy SDL itself loaded, at the moment it is needed: the game does
// not link it, so starting (and every run without X) costs nothing.
struct Xlib {
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                      unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    InternAtom intern_atom = nullptr;
    GetWindowProperty get_window_property = nullptr;
    Free free = nullptr;
    OpenDisplay open_display = nullptr;
    CloseDisplay close_display = nullptr;

    static const Xlib* get() {
        static const Xlib xlib = [] {
            Xlib loaded;
            if (void* lib = SDL_LoadObject("libX11.so.6")) {
                loaded.intern_atom =
                    reinterpret_cast<InternAtom>(SDL_LoadFunction(lib, "XInternAtom"));
                loaded.get_window_property = reinterpret_cast<GetWindowProperty>(
                    SDL_LoadFunction(lib, "XGetWindowProperty"));
                loaded.free = reinterpret_cast<Free>(SDL_LoadFunction(lib, "XFree"));
                loaded.open_display =
                    reinterpret_cast<OpenDisplay>(SDL_LoadFunction(lib, "XOpenDisplay"));
                loaded.close_display =
                    reinterpret_cast<CloseDisplay>(SDL_LoadFunction(lib, "XCloseDisplay"));
            }
            return loaded;
        }();
        const bool complete = xlib.intern_atom && xlib.get_window_property && xlib.free &&
                              xlib.open_display && xlib.close_display;
        return complete ? &xlib : nullptr;
    }
};

// The window manager lists what it supports on the root window (_NET_SUPPORTED).
bool supports_fullscreen(const Xlib& x, Display* display) {
    const Atom supported = x.intern_atom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = x.intern_atom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullscreen == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (x.get_window_property(display, DefaultRootWindow(display), supported, 0, 4096, False,
                              XA_ATOM, &type, &format, &count, &left, &data) != Success)
        return false;
    bool found = false;
    if (data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == fullscreen;
    }
    if (data)
        x.free(data);
    return found;
}

}  // namespace

bool window_manager_makes_fullscreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0)
        return true;
    const Xlib* x = Xlib::get();
    // Without the means to ask, SDL's own way is the one to keep.
    if (!x)
        return true;
    // A connection of its own: asked before the window exists, and seldom.
    Display* display = x->open_display(nullptr);
    if (!display)
        return true;
    const bool found = supports_fullscreen(*x, display);
    x->close_display(display);
    return found;
}

#else

bool window_manager_makes_fullscreen() {
    return true;
}

#endif
