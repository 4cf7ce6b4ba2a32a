/*
 * Tells whether buttons or layers show over the view, copies their pictures into memory and blends
 * those copies onto a surface. keep_children() must succeed before put_children_onto(), which has
 * no renderer to fetch a missing picture with.
 */
#include "platform/sdl/view_child.h"

#include <algorithm>

bool any_child_shown(const ViewChildren& children) {
    return std::any_of(children.begin(), children.end(),
                       [](const ViewChild& c) { return c.visible(); });
}

bool any_layer_shown(const ViewChildren& children) {
    return std::any_of(children.begin(), children.end(),
                       [](const ViewChild& c) { return c.layer && c.layer->visible; });
}

bool keep_children(SDL_Renderer* renderer, ViewChildren& children, int view_w, int view_h) {
    for (ViewChild& child : children) {
        // A layer is read back only while its copy is not valid. The first failure ends the loop,
        // leaving later children without fresh copies.
        if (child.layer && child.layer->visible && !child.kept.valid() &&
            !child.kept.read(renderer, child.texture, view_w, view_h))
            return false;
        if (child.button && child.button->visible && child.button->texture &&
            !child.image.keep(renderer, child.button->texture))
            return false;
    }
    return true;
}

void put_children_onto(const ViewChildren& children, SDL_Surface* surface, const SDL_Rect* part) {
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    const SDL_Rect& within = part ? *part : whole;
    // The image's blitter keeps to the surface's clip.
    SDL_SetClipRect(surface, &within);
    for (const ViewChild& child : children) {
        // Layers are handed the rectangle itself, since they write through the raw pixel pointer,
        // where SDL's clip has no effect.
        if (child.button && child.button->visible && child.button->texture)
            child.image.draw_onto(surface, child.button->position, child.button->modulate);
        else if (child.layer && child.layer->visible)
            child.kept.blend_onto(surface->pixels, surface->pitch, within);
    }
    SDL_SetClipRect(surface, nullptr);
}
