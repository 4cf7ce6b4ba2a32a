#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/layer.h"
#include "platform/sdl/kept_image.h"
#include "platform/sdl/kept_layer.h"

// What lies over the screen: a touch button or a layer, with what the back end keeps of it.
struct ViewChild {
    TouchButton* button = nullptr;
    Layer* layer = nullptr;
    SDL_Texture* texture = nullptr;  // a layer's kept picture
    bool shown = false;              // a layer's visibility when last composed
    ComposedButton composed;         // a button as last composed
    KeptLayer kept;       // a layer's picture in memory, for a present composed by the CPU
    KeptImage image;      // a button's image in memory, for the same
    uint64_t paints = 0;  // a layer's passes so far: a picture made from it knows it is older

    // Whether it shows now (a button only with an image).
    bool visible() const { return button ? button->visible && button->texture : layer->visible; }
};

using ViewChildren = std::vector<ViewChild>;

bool any_child_shown(const ViewChildren& children);
bool any_layer_shown(const ViewChildren& children);
// Every visible button's and layer's picture in memory (the renderer's target changes); false
// when one cannot be read.
bool keep_children(SDL_Renderer* renderer, ViewChildren& children, int view_w, int view_h);
// The visible buttons and layers blended onto `surface` (the view's size), in attach order;
// within `part` only where given.
void put_children_onto(const ViewChildren& children, SDL_Surface* surface,
                       const SDL_Rect* part = nullptr);
