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

// Waits shorter than this stay on animation frames: a wake-up costs about as much as a frame.
constexpr double SHORTEST_REST = 0.02;

WebApp* g_app = nullptr;
double g_last_ms = -1.0;
std::string g_state;

long g_rest_timer = 0;  // the pending end of a rest, 0 while on animation frames

EM_BOOL on_animation_frame(double now_ms, void*);
void on_rest_end(void*);

void run_frame(double now_ms) {
    double delta = g_last_ms < 0.0 ? 0.0 : (now_ms - g_last_ms) / 1000.0;
    g_last_ms = now_ms;
    g_app->frame(ScreenHost::capped_frame_time(delta));
}

// When the game may wait, the page runs no frames (no animation frame either, which alone costs
// a few per cent of a core) until the wait is over or input comes; true when it waits.
bool rest() {
    const double seconds = g_app->rest_seconds();
    if (seconds < SHORTEST_REST)
        return false;
    g_rest_timer = emscripten_set_timeout(on_rest_end, seconds * 1000.0, nullptr);
    return true;
}

void resume_frames() {
    g_rest_timer = 0;
    emscripten_request_animation_frame_loop(on_animation_frame, nullptr);
}

EM_BOOL on_animation_frame(double now_ms, void*) {
    run_frame(now_ms);
    return rest() ? EM_FALSE : EM_TRUE;
}

// The frame at a rest's end runs at once (it may paint; the page shows it at its next
// animation frame). A hidden page gets none: it waits for animation frames, which come back
// when it shows.
void on_rest_end(void*) {
    g_rest_timer = 0;
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS &&
        visibility.hidden) {
        resume_frames();
        return;
    }
    run_frame(emscripten_get_now());
    if (!rest())
        resume_frames();
}

// Input answers at the next animation frame, not at the rest's end.
void wake() {
    if (g_rest_timer == 0)
        return;
    emscripten_clear_timeout(g_rest_timer);
    resume_frames();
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
    if (kind == MOUSE_DOWN || kind == FINGER_DOWN)
        g_app->pointer_held(true);
    else if (kind == MOUSE_UP || kind == FINGER_UP || kind == FINGER_CANCEL)
        g_app->pointer_held(false);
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
    g_app->repaint_page();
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
