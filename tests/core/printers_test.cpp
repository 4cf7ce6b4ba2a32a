// A failed comparison names what it compared.
#include "support/printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GoogleTest falls back to raw bytes for a type it cannot print, so these rows fail if a printer
// is missing or changes its form.
TEST(PrintersTest, ComparedValuesPrintByTheirFieldsAndNames) {
    InputEvent tap = InputEvent::action_press(Action::UI_ACTION);
    tap.stroke = 3;
    // Each row pairs the actual text with the expected one. Actions print by their input name,
    // except NONE, which shows its enumerator; an enemy type prints as its number. The stroke is
    // shown for tap, while the key event, which sets none, omits it. The vector row shows that a
    // printer also applies inside containers.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {testing::PrintToString(Vec2{1.5, -2}), "(1.5, -2)"},
        {testing::PrintToString(Rect{1, 2, 3, 4}), "Rect(1, 2, 3 x 4)"},
        {testing::PrintToString(Color{1, 0.5, 0, 1}), "Color(1, 0.5, 0, 1)"},
        {testing::PrintToString(GridPos{3, 7}), "GridPos(3, 7)"},
        {testing::PrintToString(Action::UI_SPELLS), "ui_spells"},
        {testing::PrintToString(Action::NONE), "Action::NONE"},
        {testing::PrintToString(Key::KP_ENTER), "Key::KP_ENTER"},
        {testing::PrintToString(InputType::TOUCH_DRAG), "TOUCH_DRAG"},
        {testing::PrintToString(InputEvent::key_down(Key::ESCAPE, true)),
         "{KEY_DOWN Key::ESCAPE repeat}"},
        {testing::PrintToString(tap), "{ACTION_PRESS ui_action stroke 3}"},
        {testing::PrintToString(EnemyType::WIZARD), "EnemyType(10)"},
        {testing::PrintToString(CombatResult::PLAYER_FLED), "CombatResult::PLAYER_FLED"},
        {testing::PrintToString(std::vector<GridPos>{{1, 2}}), "{ GridPos(1, 2) }"},
    };
    for (const auto& [printed, expected] : cases)
        EXPECT_EQ(printed, expected);
}

}  // namespace
