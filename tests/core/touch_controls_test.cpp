#include "touch_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace {

// Keeps the pixels of images made in memory, which the shared fake drops.
class PixelResources : public FakeResources {
  public:
    Texture create_texture(int width, int height, const std::vector<uint8_t>& rgba,
                           const std::string& name) override {
        pixels = rgba;
        return FakeResources::create_texture(width, height, rgba, name);
    }
    std::vector<uint8_t> pixels;
};

struct Placement {
    std::string image;
    Action action;
    Vec2 position;
};

TEST(TouchControls, ElevenButtonsAttachedInOrderAtTheirPlaces) {
    FakeHost host;
    PixelResources resources;
    resources.texture_size = 48;
    TouchControls controls(resources);
    EXPECT_TRUE(host.buttons.empty());
    controls.setup(host);
    const std::vector<Placement> expected{
        {"assets/up.png", Action::UI_UP, {1016, 436}},
        {"assets/down.png", Action::UI_DOWN, {1016, 540}},
        {"assets/left.png", Action::UI_LEFT, {964, 488}},
        {"assets/right.png", Action::UI_RIGHT, {1068, 488}},
        {"assets/up-left.png", Action::UI_UP_LEFT, {964, 436}},
        {"assets/up-right.png", Action::UI_UP_RIGHT, {1068, 436}},
        {"assets/down-left.png", Action::UI_DOWN_LEFT, {964, 540}},
        {"assets/down-right.png", Action::UI_DOWN_RIGHT, {1068, 540}},
        {"assets/action.png", Action::UI_ACTION, {944, 328}},
        {"menu_button", Action::NONE, {1092, 12}},
        {"assets/spells.png", Action::NONE, {944, 380}},
    };
    ASSERT_EQ(host.buttons.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NE(host.buttons[i]->texture, nullptr) << i;
        EXPECT_EQ(host.buttons[i]->texture->name, expected[i].image) << i;
        EXPECT_EQ(host.buttons[i]->action, expected[i].action) << i;
        EXPECT_EQ(host.buttons[i]->position, expected[i].position) << i;
        EXPECT_TRUE(host.buttons[i]->visible);
    }
    EXPECT_EQ(controls.get_menu_button_rect(), (Rect{1092, 12, 48, 48}));
    EXPECT_EQ(controls.get_action_button_rect(), (Rect{944, 328, 192, 48}));
    EXPECT_EQ(controls.get_spells_button_rect(), (Rect{944, 380, 192, 48}));

    controls.setup(host);  // once only: the host keeps the first buttons' addresses
    EXPECT_EQ(host.buttons.size(), expected.size());
}

TEST(TouchControls, MenuImageIsThreeWhiteBarsOnDarkBlue) {
    FakeHost host;
    PixelResources resources;
    TouchControls controls(resources);
    controls.setup(host);
    ASSERT_EQ(resources.pixels.size(), 48u * 48u * 4u);
    auto pixel = [&](int x, int y) {
        const size_t at = size_t((y * 48 + x) * 4);
        return std::vector<int>(resources.pixels.begin() + long(at),
                                resources.pixels.begin() + long(at) + 4);
    };
    const std::vector<int> white{255, 255, 255, 255};
    const std::vector<int> fill{51, 51, 64, 230};
    for (int top : {14, 24, 34}) {
        for (int y = top; y < top + 3; ++y) {
            EXPECT_EQ(pixel(10, y), white);
            EXPECT_EQ(pixel(37, y), white);
            EXPECT_EQ(pixel(9, y), fill);
            EXPECT_EQ(pixel(38, y), fill);
        }
        EXPECT_EQ(pixel(20, top - 1), fill);
        EXPECT_EQ(pixel(20, top + 3), fill);
    }
    EXPECT_EQ(pixel(0, 0), fill);
    EXPECT_EQ(pixel(47, 47), fill);
}

TEST(TouchControls, BeforeSetupNothingExistsAndNothingFails) {
    FakeResources resources;
    TouchControls controls(resources);
    controls.show();
    controls.hide();
    controls.set_opacity(0.5);
    EXPECT_TRUE(controls.get_menu_button_rect().empty());
    EXPECT_TRUE(controls.get_action_button_rect().empty());
    EXPECT_TRUE(controls.get_spells_button_rect().empty());
    EXPECT_FALSE(controls.get_menu_button_rect().contains({1092, 12}));
    EXPECT_FALSE(controls.is_visible());
}

TEST(TouchControls, HideShowAndOpacityReachEveryButtonAndRectanglesStay) {
    FakeHost host;
    host.res.missing = {"assets/action.png"};  // a missing image keeps its rectangle
    TouchControls controls(host.res);
    controls.setup(host);
    controls.hide();
    for (const TouchButton* button : host.buttons)
        EXPECT_FALSE(button->visible);
    EXPECT_EQ(controls.get_action_button_rect(), (Rect{944, 328, 192, 48}));
    EXPECT_EQ(controls.get_menu_button_rect(), (Rect{1092, 12, 48, 48}));
    controls.set_opacity(0.25);
    controls.show();
    for (const TouchButton* button : host.buttons) {
        EXPECT_TRUE(button->visible);
        EXPECT_EQ(button->modulate, (Color{1, 1, 1, 0.25}));
    }
    EXPECT_TRUE(controls.is_visible());
}

// The layouts the page asks for on phones in landscape (844 x 390, 740 x 360, 1024 x 768),
// as view pixels: 52 CSS px buttons, 10 apart, 8 from the edges.
struct PhoneLayout {
    const char* name;
    double scale;  // CSS px per view px
};

Host::TouchLayout layout_at(double scale) {
    const double column = 3 * 52 + 2 * 10 + 2 * 8;
    return {52 / scale, 10 / scale, 8 / scale, column / scale - 64};
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The distance between two rectangles that do not overlap (0 when they touch).
double gap_between(const Rect& a, const Rect& b) {
    const double dx = std::max({0.0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    const double dy = std::max({0.0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    return std::max(dx, dy);
}

TEST(TouchControls, ThumbLayoutKeepsButtonsLargeApartAndOffTheHerosCells) {
    // Where the hero can ever stand, and the sidebar's statistics (rows 1 to 9).
    const Rect interior{2 * 32, 2 * 32, 24 * 32, 16 * 32};
    const Rect statistics{29 * 32, 32, 7 * 32, 9 * 32};
    for (const PhoneLayout& phone : {PhoneLayout{"844 x 390", (844.0 - 192) / 1088},
                                     PhoneLayout{"740 x 360", (740.0 - 192) / 1088},
                                     PhoneLayout{"1024 x 768", (1024.0 - 192) / 1088}}) {
        SCOPED_TRACE(phone.name);
        FakeHost host;
        host.layout = layout_at(phone.scale);
        TouchControls controls(host.res);
        controls.setup(host);
        ASSERT_TRUE(controls.is_touch_layout());
        std::vector<Rect> rects;
        for (const TouchButton* button : host.buttons)
            rects.push_back(button->rect());
        // The game's own rectangles are where the buttons are drawn.
        EXPECT_EQ(controls.get_action_button_rect(), host.buttons[8]->rect());
        EXPECT_EQ(controls.get_menu_button_rect(), host.buttons[9]->rect());
        EXPECT_EQ(controls.get_spells_button_rect(), host.buttons[10]->rect());
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            EXPECT_GE(r.w * phone.scale, 48 - 1e-9) << i;
            EXPECT_GE(r.h * phone.scale, 48 - 1e-9) << i;
            EXPECT_FALSE(overlaps(r, interior)) << i;
            EXPECT_FALSE(overlaps(r, statistics)) << i;
            // Inside the canvas: the column left of the view and the view itself.
            EXPECT_GE(r.x, -host.layout.left - 1e-9) << i;
            EXPECT_LE(r.x + r.w, 1152 + 1e-9) << i;
            EXPECT_GE(r.y, 0) << i;
            EXPECT_LE(r.y + r.h, 608 + 1e-9) << i;
            for (size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(overlaps(r, rects[j])) << i << " " << j;
                EXPECT_GE(gap_between(r, rects[j]) * phone.scale, 8) << i << " " << j;
            }
        }
        // The pad is under the left thumb, ACT and SPELLS under the right one.
        for (size_t i = 0; i < 8; ++i)
            EXPECT_LT(rects[i].x + rects[i].w, 64 + 1e-9) << i;
        EXPECT_GT(rects[8].x, 896);
        EXPECT_GT(rects[10].x, 896);
        EXPECT_TRUE(controls.dump_state()["layout"] == "touch");
    }
}

// The layouts the page asks for on upright phones: the dungeon's 896 view px across the
// window's width, and under the view an area for the buttons (their CSS px size and gap as
// the page picks them for that width; 8 from the edges).
struct UprightPhone {
    const char* name;
    double width;   // CSS px
    double height;  // CSS px left under the hint
    double button;  // CSS px
    double gap;     // CSS px
};

Host::TouchLayout upright_at(const UprightPhone& phone) {
    const double scale = phone.width / 896;
    const double below = std::floor(phone.height / scale - 608 - 128);
    return {phone.button / scale, phone.gap / scale, 8 / scale, 0, below, 896};
}

TEST(TouchControls, UprightLayoutPutsEveryButtonUnderTheViewLargeAndApart) {
    for (const UprightPhone& phone : {UprightPhone{"390 x 844", 390, 844 - 42, 60, 10},
                                      UprightPhone{"360 x 740", 360, 740 - 42, 56, 10},
                                      UprightPhone{"375 x 667", 375, 667 - 42, 60, 10},
                                      UprightPhone{"320 x 568", 320, 568 - 60, 48, 8},
                                      UprightPhone{"768 x 1024", 768, 1024 - 42, 60, 10}}) {
        SCOPED_TRACE(phone.name);
        const double scale = phone.width / 896;
        FakeHost host;
        host.layout = upright_at(phone);
        ASSERT_TRUE(host.layout.is_upright());
        TouchControls controls(host.res);
        controls.setup(host);
        ASSERT_TRUE(controls.is_touch_layout());
        std::vector<Rect> rects;
        for (const TouchButton* button : host.buttons)
            rects.push_back(button->rect());
        EXPECT_EQ(controls.get_action_button_rect(), host.buttons[8]->rect());
        EXPECT_EQ(controls.get_menu_button_rect(), host.buttons[9]->rect());
        EXPECT_EQ(controls.get_spells_button_rect(), host.buttons[10]->rect());
        // The page's full-screen button goes left of the menu button, one gap apart.
        const Rect menu = controls.get_menu_button_rect();
        const Rect page_button{menu.x - host.layout.gap - menu.w, menu.y, menu.w, menu.h};
        rects.push_back(page_button);
        const Rect area{0, 608, host.layout.below_width, host.layout.below};
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            EXPECT_GE(r.w * scale, phone.button - 1e-9) << i;
            EXPECT_GE(r.h * scale, phone.button - 1e-9) << i;
            EXPECT_GE(r.h * scale, 48 - 1e-9) << i;
            // In the area under the view: nothing of the dungeon, the hero's cell included,
            // lies under a button.
            EXPECT_GE(r.x, area.x - 1e-9) << i;
            EXPECT_GE(r.y, area.y + 8 / scale - 1e-9) << i;
            EXPECT_LE(r.x + r.w, area.x + area.w - 8 / scale + 1e-9) << i;
            EXPECT_LE(r.y + r.h, area.y + area.h - 8 / scale + 1e-9) << i;
            for (size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(overlaps(r, rects[j])) << i << " " << j;
                EXPECT_GE(gap_between(r, rects[j]) * scale, phone.gap - 1e-9) << i << " " << j;
            }
        }
        // The pad at the bottom left; ACT lowest on the right, SPELLS above it, the menu in
        // the top right corner of the buttons; the two thumbs two gaps apart.
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_LE(rects[i].x + rects[i].w + 2 * host.layout.gap, rects[8].x + 1e-9) << i;
            EXPECT_LE(rects[i].y + rects[i].h, rects[8].y + rects[8].h + 1e-9) << i;
        }
        EXPECT_NEAR(rects[8].y + rects[8].h, area.y + area.h - 8 / scale, 1e-9);
        EXPECT_NEAR(rects[6].y + rects[6].h, area.y + area.h - 8 / scale, 1e-9);
        EXPECT_LT(rects[10].y, rects[8].y);
        EXPECT_LT(rects[9].y, rects[10].y);
        EXPECT_NEAR(rects[9].x + rects[9].w, area.w - 8 / scale, 1e-9);
        EXPECT_NEAR(rects[8].x + rects[8].w, area.w - 8 / scale, 1e-9);
        // ACT and SPELLS never wider than their pictures' shape (192 x 48).
        EXPECT_LE(rects[8].w, 4 * rects[8].h + 1e-9);
        EXPECT_EQ(rects[8].w, rects[10].w);
        EXPECT_TRUE(controls.dump_state()["layout"] == "touch");
    }
}

TEST(TouchControls, TurningBetweenUprightSidewaysAndTheDesktopPlacesEveryButtonAgain) {
    FakeHost host;
    TouchControls controls(host.res);
    controls.setup(host);
    const UprightPhone upright{"390 x 844", 390, 800, 60, 10};
    host.layout = upright_at(upright);
    controls.follow_layout();
    const Rect upright_action = controls.get_action_button_rect();
    EXPECT_GT(upright_action.y, 608);
    EXPECT_GT(host.buttons[0]->position.y, 608);
    host.layout = layout_at((844.0 - 192) / 1088);
    controls.follow_layout();
    EXPECT_LT(host.buttons[0]->position.x, 0);
    EXPECT_LT(host.buttons[0]->position.y + host.buttons[0]->rect().h, 608);
    EXPECT_GT(controls.get_action_button_rect().x, 896);
    host.layout = upright_at(upright);
    controls.follow_layout();
    EXPECT_EQ(controls.get_action_button_rect(), upright_action);
    host.layout = {};
    controls.follow_layout();
    EXPECT_EQ(host.buttons[0]->position, (Vec2{1016, 436}));
    EXPECT_EQ(controls.get_action_button_rect(), (Rect{944, 328, 192, 48}));
    EXPECT_EQ(controls.get_menu_button_rect(), (Rect{1092, 12, 48, 48}));
}

TEST(TouchControls, FollowsTheHostsLayoutBothWays) {
    FakeHost host;
    TouchControls controls(host.res);
    controls.setup(host);
    EXPECT_FALSE(controls.is_touch_layout());
    host.layout = layout_at(0.5);
    controls.follow_layout();
    EXPECT_TRUE(controls.is_touch_layout());
    EXPECT_EQ(controls.get_action_button_rect().h, 104);
    EXPECT_LT(host.buttons[0]->position.x, 0);
    // Back to the usual layout: every button where it always was, at its image's size.
    host.layout = {};
    controls.follow_layout();
    EXPECT_FALSE(controls.is_touch_layout());
    EXPECT_EQ(host.buttons[0]->position, (Vec2{1016, 436}));
    EXPECT_EQ(host.buttons[0]->size, (Vec2{}));
    EXPECT_EQ(controls.get_action_button_rect(), (Rect{944, 328, 192, 48}));
    EXPECT_EQ(controls.get_menu_button_rect(), (Rect{1092, 12, 48, 48}));
    EXPECT_EQ(controls.get_spells_button_rect(), (Rect{944, 380, 192, 48}));
    const nlohmann::json dump = controls.dump_state();
    EXPECT_EQ(dump["layout"], "usual");
    EXPECT_EQ(dump["buttons"]["menu"], (nlohmann::json{1092, 12, 48, 48}));
}

}  // namespace
