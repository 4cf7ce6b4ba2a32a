#pragma once

#include <SDL2/SDL.h>

// Whether asking SDL for fullscreen can work: on X11 a window manager does it, and only one that
// says it supports fullscreen windows will. True off X11, where SDL does it. Call after SDL's
// video is started.
bool window_manager_makes_fullscreen();
