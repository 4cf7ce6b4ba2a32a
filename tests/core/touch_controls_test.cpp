#include "touch_controls.h"

#include <gtest/gtest.h>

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

}  // namespace
