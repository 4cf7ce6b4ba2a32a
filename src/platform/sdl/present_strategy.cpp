#include "platform/sdl/present_strategy.h"

#include <string_view>

#include "platform/sdl/composed_present.h"
#include "platform/sdl/flat_present.h"
#include "platform/sdl/window_pixels_present.h"

std::unique_ptr<PresentStrategy> PresentStrategy::choose(const PresentParts& parts, bool headless) {
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(parts.renderer, &info) == 0;
    // The renderer's own format spares a conversion (and, on GL, a shader) per copy.
    const Uint32 format = known && info.num_texture_formats > 0 ? info.texture_formats[0]
                                                                : Uint32(SDL_PIXELFORMAT_RGBA8888);
    const bool software = known && info.name && std::string_view(info.name) == "software";
    // Smoothing the enlarged view to the window's size is free on a GPU; SDL's software
    // renderer takes about 10 ms a 1920 x 1080 present for it, five times the CPU of the whole
    // game at 1x, so there the last step samples the nearest pixel too: still sharp, a pixel's
    // size uneven by at most one. Headless runs present nothing and keep the format their
    // screenshots were made in.
    if (!software || headless)
        return std::make_unique<ComposedPresent>(parts, format, format, !software);
    // SDL's software renderer presents a picture in the window's own format with a plain memory
    // copy, where any other format is converted pixel by pixel at every present.
    const Uint32 window_format = SDL_GetWindowPixelFormat(parts.window);
    Uint32 opaque = format;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == window_format)
            opaque = window_format;
    }
    // The CPU's blend is written for these two.
    if (opaque != SDL_PIXELFORMAT_ARGB8888 && opaque != SDL_PIXELFORMAT_RGB888)
        return std::make_unique<ComposedPresent>(parts, format, opaque, false);
    // SDL documents the window's surface as not for use beside a renderer, so the view goes
    // onto it only where this renderer is seen to draw into it.
    if (window_format == opaque &&
        WindowPixelsPresent::draws_into_window_surface(parts.renderer, parts.window))
        return std::make_unique<WindowPixelsPresent>(parts, format, opaque);
    return std::make_unique<FlatPresent>(parts, format, opaque);
}
