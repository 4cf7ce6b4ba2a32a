// The page's frame loop on its animation frames, and the exported functions the page calls
// with its input.
#include "platform/web/web_loop.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// An idle game runs a frame this often instead of at every animation frame: an animation
// frame loop alone costs a few per cent of a core in Chromium.
constexpr double IDLE_PERIOD_MS = 100.0;

WebApp* g_app = nullptr;
double g_last_ms = -1.0;
std::string g_state;

long g_idle_timer = 0;  // the pending wake-up of an idle loop, 0 while on animation frames

EM_BOOL on_animation_frame(double now_ms, void*);

// Back on animation frames (never straight into a frame: a hidden tab gets none).
void resume_frames(void*) {
    g_idle_timer = 0;
    emscripten_request_animation_frame_loop(on_animation_frame, nullptr);
}

EM_BOOL on_animation_frame(double now_ms, void*) {
    double delta = g_last_ms < 0.0 ? 0.0 : (now_ms - g_last_ms) / 1000.0;
    g_last_ms = now_ms;
    g_app->frame(ScreenHost::capped_frame_time(delta));
    if (!g_app->can_idle())
        return EM_TRUE;
    g_idle_timer = emscripten_set_timeout(resume_frames, IDLE_PERIOD_MS, nullptr);
    return EM_FALSE;
}

// Input answers at the next animation frame, not at the idle loop's next turn.
void wake() {
    if (g_idle_timer == 0)
        return;
    emscripten_clear_timeout(g_idle_timer);
    resume_frames(nullptr);
}

MouseButton mouse_button_of(int dom_button) {
    switch (dom_button) {
        case 0:
            return MouseButton::LEFT;
        case 2:
            return MouseButton::RIGHT;
        default:
            return MouseButton::OTHER;
    }
}

}  // namespace

// What a pointer did, as the page reports it.
enum PointerKind {
    MOUSE_DOWN = 0,
    MOUSE_UP = 1,
    MOUSE_MOVE = 2,
    FINGER_DOWN = 3,
    FINGER_UP = 4,
    FINGER_MOVE = 5,
    WHEEL = 6,
    FINGER_CANCEL = 7,
};

extern "C" {

EMSCRIPTEN_KEEPALIVE void mirethul_key(int down, const char* name, int repeat, int alt) {
    if (!g_app || !name)
        return;
    wake();
    if (down)
        g_app->web_input().key_down(name, repeat != 0, alt != 0);
    else
        g_app->web_input().key_up(name);
}

// Canvas pixels; `id` is the finger's (or the mouse button's) number, `dy` the wheel's sign.
EMSCRIPTEN_KEEPALIVE void mirethul_pointer(int kind, int id, double x, double y, double dx,
                                           double dy) {
    if (!g_app)
        return;
    wake();
    WebInput& input = g_app->web_input();
    Vec2 point = g_app->to_view({x, y});
    switch (kind) {
        case MOUSE_DOWN:
        case MOUSE_UP:
            input.mouse_button(kind == MOUSE_DOWN, mouse_button_of(id), point);
            break;
        case MOUSE_MOVE:
            input.pointer_motion(point, {dx, dy});
            break;
        case FINGER_DOWN:
            input.finger_down(id, point);
            break;
        case FINGER_UP:
            input.finger_up(id, point);
            break;
        case FINGER_MOVE:
            input.finger_motion(id, point, {dx, dy});
            break;
        case FINGER_CANCEL:
            input.finger_cancel(id);
            break;
        case WHEEL:
            if (dy != 0.0)
                input.wheel(dy < 0.0);
            break;
        default:
            break;
    }
}

EMSCRIPTEN_KEEPALIVE void mirethul_pad_button(int button, int down) {
    if (!g_app)
        return;
    wake();
    g_app->web_input().pad_button(button, down != 0);
}

EMSCRIPTEN_KEEPALIVE void mirethul_pad_stick(double x, double y) {
    if (!g_app)
        return;
    wake();
    g_app->web_input().pad_stick(x, y);
}

EMSCRIPTEN_KEEPALIVE void mirethul_focus(int gained) {
    if (!g_app)
        return;
    wake();
    if (gained)
        g_app->web_input().focus_gained();
    else
        g_app->web_input().focus_lost();
}

EMSCRIPTEN_KEEPALIVE void mirethul_repaint() {
    if (!g_app)
        return;
    wake();
    g_app->repaint_all();
}

// The state as the desktop's --dump-state writes it; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* mirethul_state() {
    g_state = g_app ? g_app->state().dump() : std::string("{}");
    return g_state.c_str();
}

}  // extern "C"

std::optional<uint64_t> seed_argument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view flag(argv[i]);
        std::string_view value(argv[i + 1]);
        uint64_t seed = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
        if (flag == "--seed" && ec == std::errc() && end == value.data() + value.size())
            return seed;
    }
    return std::nullopt;
}

void run_in_page(WebApp& app) {
    g_app = &app;
    emscripten_request_animation_frame_loop(on_animation_frame, nullptr);
}
