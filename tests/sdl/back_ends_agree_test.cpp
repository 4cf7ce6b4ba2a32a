// The desktop's and the page's input read the same keys and pad buttons the same way: each
// back end's events for every entry of the one default table, side by side.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/sdl/input_translator.h"
#include "platform/web/web_input.h"

namespace {

// What a screen can tell of an event; the stroke numbers are each back end's own.
std::string describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        out += std::to_string(int(e.type)) + ":" + std::to_string(int(e.key)) + ":" +
               std::string(action_name(e.action)) + (e.repeat ? ":repeat" : "") + " ";
    }
    return out;
}

template <typename In>
std::set<Action> held(const In& in) {
    std::set<Action> out;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (in.input().is_action_pressed(static_cast<Action>(i)))
            out.insert(static_cast<Action>(i));
    }
    return out;
}

template <typename In>
std::string take(In& in) {
    std::string out = describe(in.pending()) + "held:";
    in.pending().clear();
    for (Action a : held(in))
        out += " " + std::string(action_name(a));
    return out + (in.input().pad_in_use() ? " pad" : "");
}

}  // namespace

TEST(BackEndsAgreeTest, EveryDefaultKeyGivesTheSameEventsOnBoth) {
    const std::vector<KeyBinding>& sdl = default_key_bindings();
    ASSERT_EQ(sdl.size(), default_keys().size());
    for (size_t i = 0; i < sdl.size(); ++i) {
        const DefaultKey& key = default_keys()[i];
        const std::string dom = dom_key_name(key.name);
        SCOPED_TRACE(std::string(key.name) + " / " + dom);
        ASSERT_NE(sdl[i].key, SDLK_UNKNOWN);
        ASSERT_FALSE(dom.empty());
        InputTranslator desktop;
        WebInput page;
        for (bool repeat : {false, true}) {
            desktop.key_down(sdl[i].key, repeat);
            page.key_down(dom, repeat, false);
            EXPECT_EQ(take(desktop), take(page));
        }
        desktop.key_up(sdl[i].key);
        page.key_up(dom);
        EXPECT_EQ(take(desktop), take(page));
    }
}

TEST(BackEndsAgreeTest, TheKeysTheGameReadsItselfAreTheSameOnBoth) {
    struct Pair {
        SDL_Keycode sdl;
        const char* dom;
        bool alt;
    };
    const Pair pairs[] = {
        {SDLK_SPACE, "Space", false},
        {SDLK_F11, "F11", false},
        {SDLK_PAGEUP, "PageUp", false},
        {SDLK_PAGEDOWN, "PageDown", false},
        {SDLK_HOME, "Home", false},
        {SDLK_END, "End", false},
        {SDLK_LSHIFT, "Shift", false},
        {SDLK_LCTRL, "Control", false},
        {SDLK_q, "q", false},
        {SDLK_RETURN, "Enter", true},
        {SDLK_KP_ENTER, "NumpadEnter", true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.dom);
        InputTranslator desktop;
        WebInput page;
        desktop.key_down(p.sdl, false, p.alt ? KMOD_LALT : 0);
        page.key_down(p.dom, false, p.alt);
        EXPECT_EQ(take(desktop), take(page));
        desktop.key_up(p.sdl);
        page.key_up(p.dom);
        EXPECT_EQ(take(desktop), take(page));
    }
}

TEST(BackEndsAgreeTest, EveryPadButtonGivesTheSameEventsOnBoth) {
    std::set<PadButton> reached;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const auto button = static_cast<SDL_GameControllerButton>(b);
        const std::optional<PadButton> named = pad_button_from_sdl(button);
        if (!named)
            continue;
        reached.insert(*named);
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(button));
        InputTranslator desktop;
        WebInput page;
        for (bool down : {true, false}) {
            desktop.pad_button(button, down);
            page.pad_button(static_cast<int>(*named), down);
            EXPECT_EQ(take(desktop), take(page));
        }
    }
    // Every button of the table is a button on the desktop's pads as well.
    for (const DefaultPadButton& entry : default_pad_buttons())
        EXPECT_TRUE(reached.count(entry.button)) << action_name(entry.action);
    // A button of the page's layout that no table entry names does nothing on either.
    for (int index = 0; index < PAD_BUTTON_SLOTS; ++index) {
        if (pad_binding(static_cast<PadButton>(index)))
            continue;
        WebInput page;
        page.pad_button(index, true);
        EXPECT_EQ(take(page), "held: pad") << index;
    }
}
