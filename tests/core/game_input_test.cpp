// Where each input event goes: the routing rules in their order, one row per event and situation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

class InputRoutingTest : public GameFixture {};

// The values are single bits, so a row can combine several, such as FIGHT | PAUSE. The test
// applies them in a fixed order of its own, not in the order in which a row lists them.
enum Situation : unsigned {
    EXPLORING = 0,
    FIGHT = 1,
    DEAD = 2,
    DEATH_CHOICE = 4,  // the death sequence shows its choice
    PAUSE = 8,
    SPELL = 16,
    CHEST_PROMPT = 32,
    VICTORY = 64,
    ON_CHEST = 128,
    ON_STAIRS = 256,
    BUTTONS_HIDDEN = 512,
    // The release's own press reached the world first (before any overlay opened).
    PRESSED = 1024,
};

// The press whose release the event is; the event itself when it is no release.
InputEvent matching_press(const InputEvent& release) {
    // Maps each kind of release to the press that starts it: Space to Space, an action to the same
    // action, the left button to a press at the same point. Other events come back as they are;
    // the rows with PRESSED all use a release, so none of them sends its event twice.
    if (release.is_key_up(Key::SPACE))
        return InputEvent::key_down(Key::SPACE);
    if (release.type == InputType::ACTION_RELEASE)
        return InputEvent::action_press(release.action);
    if (release.is_left_release())
        return InputEvent::mouse(InputType::MOUSE_PRESS, release.position);
    return release;
}

Vec2 centre(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Each row puts the game into a situation, sends one event and writes down what is open or changed
// as a string of words. Comparing whole strings catches side effects too: a key that closes the
// right menu but also ends the fight gives a different string.
TEST_F(InputRoutingTest, RulesDecideInOrder) {
    // The centres are taken once, before the rows, and are still used in the row that hides the
    // buttons: a press at the menu button's place opens the menu then too.
    const Vec2 menu = centre(game.touch_controls.get_menu_button_rect());
    const Vec2 spells = centre(game.touch_controls.get_spells_button_rect());
    const Vec2 act = centre(game.touch_controls.get_action_button_rect());
    // A rectangle without size would mean that the buttons have no layout yet, and the presses
    // below would hit nothing.
    ASSERT_GT(game.touch_controls.get_menu_button_rect().w, 0.0);

    const InputEvent esc = InputEvent::key_down(Key::ESCAPE);
    const InputEvent esc_repeat = InputEvent::key_down(Key::ESCAPE, true);
    // S and F as the back ends send them: the actions bound to them.
    const InputEvent s = InputEvent::action_press(Action::UI_SPELLS);
    const InputEvent space_down = InputEvent::key_down(Key::SPACE);
    const InputEvent space_up = InputEvent::key_up(Key::SPACE);
    const InputEvent act_press = InputEvent::action_press(Action::UI_ACTION);
    const InputEvent act_release = InputEvent::action_release(Action::UI_ACTION);
    const InputEvent down = InputEvent::action_press(Action::UI_DOWN);
    const InputEvent menu_press = InputEvent::mouse(InputType::MOUSE_PRESS, menu);
    const InputEvent spells_press = InputEvent::mouse(InputType::MOUSE_PRESS, spells);
    const InputEvent act_button_press = InputEvent::mouse(InputType::MOUSE_PRESS, act);
    const InputEvent act_button_release = InputEvent::mouse(InputType::MOUSE_RELEASE, act);
    const InputEvent release_elsewhere = InputEvent::mouse(InputType::MOUSE_RELEASE, {100, 100});
    const InputEvent f = InputEvent::action_press(Action::UI_FLEE);
    const InputEvent f_repeat = InputEvent::action_press(Action::UI_FLEE, true);
    // S and F read as keys alone, bound to nothing: no back end sends them so any more.
    const InputEvent s_unbound = InputEvent::key_down(Key::S);
    const InputEvent f_unbound = InputEvent::key_down(Key::F);
    const InputEvent other = InputEvent::key_down(Key::OTHER);
    InputEvent focus_lost;
    focus_lost.type = InputType::FOCUS_LOST;
    // The named actions, and keys as the back end sends them when bound: Escape to the pause
    // action, the pad's B (Escape naming "ui_flee"), S and F bound to other actions.
    const InputEvent pause_press = InputEvent::action_press(Action::UI_PAUSE);
    const InputEvent pause_repeat = InputEvent::action_press(Action::UI_PAUSE, true);
    // The key carries the action it is bound to. When that is the pause action, the key event
    // itself must do nothing, because the action arrives as an event of its own; handling both
    // would open and close the menu.
    const InputEvent esc_bound = InputEvent::key_down(Key::ESCAPE, false, Action::UI_PAUSE);
    // Escape tied to the flee action closes an open overlay but does not open the pause menu, and
    // during a fight it leaves an open pause menu as it is.
    const InputEvent pad_back = InputEvent::key_down(Key::ESCAPE, false, Action::UI_FLEE);
    const InputEvent spells_action = InputEvent::action_press(Action::UI_SPELLS);
    const InputEvent s_elsewhere = InputEvent::key_down(Key::S, false, Action::UI_DOWN);
    const InputEvent flee_press = InputEvent::action_press(Action::UI_FLEE);
    const InputEvent flee_repeat = InputEvent::action_press(Action::UI_FLEE, true);
    const InputEvent f_elsewhere = InputEvent::key_down(Key::F, false, Action::UI_ACTION);
    const InputEvent mute = InputEvent::action_press(Action::UI_MUTE);

    // The numbered rows are grouped by the routing rule in their name. An earlier rule that takes
    // the event keeps it from the later ones, so rows with two bits, such as PAUSE | SPELL, show
    // which rule comes first.
    struct Row {
        const char* name;
        unsigned situation;
        InputEvent event;
        // What holds afterwards, in this order: pause spell chest victory title descended
        // fight, then moved:X for the overlay whose selection the event moved.
        std::string outcome;
    };
    const Row rows[] = {
        {"1 Escape in a fight", FIGHT, esc, "fight"},
        {"1 Escape in a fight, even with the pause menu open", FIGHT | PAUSE, esc, "pause fight"},
        {"2 Escape closes the pause menu first: it is drawn on top", PAUSE | SPELL, esc, "spell"},
        {"2 Escape closes the pause menu over the chest prompt", PAUSE | CHEST_PROMPT, esc,
         "chest"},
        {"2 Escape closes the spell menu", SPELL | CHEST_PROMPT, esc, "chest"},
        {"2 Escape goes to the chest prompt", CHEST_PROMPT, esc, ""},
        {"2 Escape closes the prompt while the hero dies behind it", CHEST_PROMPT | DEAD, esc, ""},
        {"2 Escape goes to the victory screen", VICTORY, esc, "victory title"},
        {"2 Escape while dead", DEAD, esc, ""},
        {"2 Escape opens the pause menu", EXPLORING, esc, "pause"},
        {"2 Escape closes the pause menu", PAUSE, esc, ""},
        {"2 an auto-repeated Escape toggles too", PAUSE, esc_repeat, ""},
        {"3 S opens the spell menu", EXPLORING, s, "spell"},
        {"3 S closes the spell menu", SPELL, s, ""},
        {"3 S with the pause menu open", PAUSE, s, "pause"},
        {"3 S while dead", DEAD, s, ""},
        {"3 S in a fight: the spell menu refuses", FIGHT, s, "fight"},
        {"3 S over the chest prompt", CHEST_PROMPT, s, "spell chest"},
        {"4 menu button in a fight", FIGHT, menu_press, "pause fight"},
        {"4 menu button over the chest prompt", CHEST_PROMPT, menu_press, "pause chest"},
        {"4 menu button closes the pause menu", PAUSE, menu_press, ""},
        {"4 menu button while the buttons are hidden", BUTTONS_HIDDEN, menu_press, "pause"},
        {"4 menu button over the victory screen", VICTORY, menu_press, "pause victory"},
        {"4 menu button while dead", DEAD | DEATH_CHOICE, menu_press, ""},
        {"4 spells button with the pause menu open", PAUSE, spells_press, "pause"},
        {"4 spells button opens the spell menu", EXPLORING, spells_press, "spell"},
        {"4 spells button while dead", DEAD, spells_press, ""},
        {"5 the pause menu takes events", PAUSE, down, "pause moved:pause"},
        {"5 the pause menu takes the act key on the stairs", PAUSE | ON_STAIRS, space_up, "pause"},
        {"6 the spell menu takes events", SPELL | ON_STAIRS, down, "spell moved:spell"},
        {"7 the chest prompt takes events", CHEST_PROMPT | ON_STAIRS, down, "chest moved:chest"},
        {"7 before 8: the prompt keeps its events while the hero is dead",
         CHEST_PROMPT | DEAD | DEATH_CHOICE, down, "chest moved:chest"},
        {"8 the death sequence takes events", DEAD | DEATH_CHOICE, down, "moved:death"},
        {"8 dead on the stairs", DEAD | ON_STAIRS, space_up, ""},
        {"9 the victory screen takes events", VICTORY | ON_STAIRS, space_up, "victory"},
        {"9 the victory screen's act press", VICTORY, act_press, "victory title"},
        {"10 Space press in a fight", FIGHT | ON_CHEST, space_down, "fight"},
        {"10 act press in a fight", FIGHT | ON_CHEST, act_press, "fight"},
        {"10 action button press in a fight", FIGHT | ON_CHEST, act_button_press, "fight"},
        {"11 Space release on a chest", ON_CHEST | PRESSED, space_up, "chest"},
        {"11 act release on a chest", ON_CHEST | PRESSED, act_release, "chest"},
        {"11 action button release on a chest", ON_CHEST | PRESSED, act_button_release, "chest"},
        {"11 release on a chest during a fight", FIGHT | ON_CHEST | PRESSED, space_up,
         "chest fight"},
        {"11 ACT released on a chest during a fight opens the prompt, no flight",
         FIGHT | ON_CHEST | PRESSED, act_button_release, "chest fight"},
        {"11 a release without its press on a chest", ON_CHEST, space_up, ""},
        {"11 a release whose press went to the pause menu", ON_CHEST | PRESSED | PAUSE, act_release,
         "pause"},
        {"11 Space press on a chest", ON_CHEST, space_down, ""},
        {"12 Space release on the stairs", ON_STAIRS | PRESSED, space_up, "descended"},
        {"12 a release without its press on the stairs", ON_STAIRS, space_up, ""},
        {"12 an act release without its press on the stairs", ON_STAIRS, act_release, ""},
        {"12 act release on the stairs", ON_STAIRS | PRESSED, act_release, "descended"},
        {"12 action button release on the stairs", ON_STAIRS | PRESSED, act_button_release,
         "descended"},
        {"12 Space press on the stairs", ON_STAIRS, space_down, ""},
        {"12 a release elsewhere on the stairs", ON_STAIRS, release_elsewhere, ""},
        {"12 the stairs during a fight", FIGHT | ON_STAIRS | PRESSED, space_up, "fight"},
        {"ACT released in a fight flees", FIGHT | PRESSED, act_button_release, ""},
        {"ACT released in a fight without its press", FIGHT, act_button_release, "fight"},
        {"the act key released in a fight does not flee", FIGHT | PRESSED, act_release, "fight"},
        {"Space released in a fight does not flee", FIGHT | PRESSED, space_up, "fight"},
        {"13 another key", EXPLORING, other, ""},
        {"13 Space release off the stairs and chests", EXPLORING, space_up, ""},
        {"flee key in a fight", FIGHT, f, ""},
        {"flee key auto-repeat", FIGHT, f_repeat, "fight"},
        {"flee key without a fight", EXPLORING, f, ""},
        {"flee key with the pause menu open", FIGHT | PAUSE, f, "pause fight"},
        {"flee key over the chest prompt", FIGHT | CHEST_PROMPT, f, "chest fight"},
        {"focus lost while exploring", EXPLORING, focus_lost, "pause"},
        {"focus lost in a fight", FIGHT, focus_lost, "pause fight"},
        {"focus lost with the pause menu open", PAUSE, focus_lost, "pause"},
        {"focus lost with the spell menu open", SPELL, focus_lost, "spell"},
        {"focus lost over the chest prompt", CHEST_PROMPT, focus_lost, "pause chest"},
        {"focus lost over the victory screen", VICTORY, focus_lost, "victory"},
        {"focus lost while dead", DEAD, focus_lost, ""},
        {"the pause action opens the pause menu", EXPLORING, pause_press, "pause"},
        {"the pause action in a fight", FIGHT, pause_press, "fight"},
        {"the pause action's auto-repeat toggles", PAUSE, pause_repeat, ""},
        {"the pause action closes the spell menu", SPELL, pause_press, ""},
        {"the pause action closes the chest prompt", CHEST_PROMPT, pause_press, ""},
        {"the pause action on the victory screen", VICTORY, pause_press, "victory title"},
        {"Escape bound to the pause action is left to it", EXPLORING, esc_bound, ""},
        {"Escape bound to the pause action, pause menu open", PAUSE, esc_bound, "pause"},
        {"the pad's B closes the pause menu", PAUSE, pad_back, ""},
        {"the pad's B closes the spell menu", SPELL, pad_back, ""},
        {"the pad's B closes the chest prompt", CHEST_PROMPT, pad_back, ""},
        {"the pad's B leaves the victory screen", VICTORY, pad_back, "victory title"},
        {"the pad's B opens nothing", EXPLORING, pad_back, ""},
        {"the pad's B in a fight, before its flee", FIGHT | PAUSE, pad_back, "pause fight"},
        {"the spells action opens the spell menu", EXPLORING, spells_action, "spell"},
        {"the spells action closes the spell menu", SPELL, spells_action, ""},
        {"the spells action with the pause menu open", PAUSE, spells_action, "pause"},
        {"S bound to another action opens no spells", EXPLORING, s_elsewhere, ""},
        {"S bound to nothing opens no spells", EXPLORING, s_unbound, ""},
        {"F bound to nothing flees not", FIGHT, f_unbound, "fight"},
        {"the flee action in a fight", FIGHT, flee_press, ""},
        {"the flee action's auto-repeat", FIGHT, flee_repeat, "fight"},
        {"the flee action with the pause menu open", FIGHT | PAUSE, flee_press, "pause fight"},
        {"F bound to another action flees not", FIGHT, f_elsewhere, "fight"},
        {"the music keys pass by the victory screen", VICTORY, mute, "victory"},
        {"the music keys pass by the pause menu", PAUSE, mute, "pause"},
    };
    // A draw below 0.3 makes a flight succeed. With this seed an event that wrongly reaches the
    // flee rule ends the fight for sure, so the word fight going missing shows it.
    const uint64_t flee_succeeds = seed_where([](Random& r) { return r.real() < 0.3; });

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One floor serves all rows: a chest, a plain cell, the stairs and a monster. It is
        // rebuilt each time because a row may descend from it or fight on it.
        set_floor({"C.>", "M.."});
        // A fresh hero undoes what earlier rows did to him, such as hp 0 or a deeper dungeon
        // level, which would otherwise read as dead or descended. He has to be placed again,
        // because his position is replaced with the rest.
        game.player = Player();
        game.player.pos = at('.');
        game.pause_menu.close();
        game.spell_menu.close();
        game.chest_popup.close();
        game.victory_screen.close();
        game.death_anim.reset();
        game.pause_menu.selected_index = game.spell_menu.selected_index = 0;
        game.chest_popup.selected_index = 0;
        host.switched_to.clear();
        // Drops presses remembered from earlier rows. Otherwise a leftover press could pair with
        // this row's release, and the rows for a release without its press would test nothing.
        Access::forget_input(game);
        const unsigned sit = row.situation;
        // The hero's place comes before the fight and the press, because a press and its release
        // act on the cell under him.
        if (sit & ON_CHEST)
            game.player.pos = at('C');
        if (sit & ON_STAIRS)
            game.player.pos = at('>');
        // The monster is the attacker here, so a fight does not move the hero off the chest or the
        // stairs.
        if (sit & FIGHT)
            Access::start_combat(game, monster(), false);
        // The press goes out before any overlay opens, so that the world receives it and not a
        // menu; an overlay set up below then meets the release alone.
        if (sit & PRESSED)
            game.handle_input(matching_press(row.event));
        if (sit & PAUSE)
            game.pause_menu.open();
        if (sit & SPELL)
            game.spell_menu.open();
        if (sit & CHEST_PROMPT)
            game.chest_popup.open();
        if (sit & VICTORY)
            game.victory_screen.show(17);
        if (sit & DEAD)
            game.player.hp = 0;
        if (sit & BUTTONS_HIDDEN)
            game.touch_controls.hide();
        // Goes straight to the phase that shows the choice, so the selection can move without
        // playing the sequence first.
        if (sit & DEATH_CHOICE)
            game.death_anim.anim_phase = DeathAnimation::POPUP;
        // The selections are noted after the setup, so that an overlay's opening does not count as
        // a move.
        const int64_t pause_sel = game.pause_menu.selected_index;
        const int64_t spell_sel = game.spell_menu.selected_index;
        const int64_t chest_sel = game.chest_popup.selected_index;
        const int64_t death_sel = game.death_anim.selected_index;

        // Seeded last, because setting the floor and starting the fight may draw numbers as well.
        rng().seed(flee_succeeds);
        game.handle_input(row.event);

        std::string outcome;
        // Appends a word when its condition holds, with one space between words. The calls below
        // have to keep the order named at Row's outcome, since the strings are compared as they
        // are.
        auto add = [&](bool on, const char* word) {
            if (!on)
                return;
            outcome += outcome.empty() ? "" : " ";
            outcome += word;
        };
        add(game.pause_menu.is_open(), "pause");
        add(game.spell_menu.is_open(), "spell");
        add(game.chest_popup.is_open(), "chest");
        add(game.victory_screen.is_open(), "victory");
        add(!host.switched_to.empty(), "title");
        // The fresh hero starts at level 1, so level 2 means that one flight of stairs was taken.
        add(game.player.dungeon_level == 2, "descended");
        add(Access::is_fight_active(game), "fight");
        add(game.pause_menu.selected_index != pause_sel, "moved:pause");
        add(game.spell_menu.selected_index != spell_sel, "moved:spell");
        add(game.chest_popup.selected_index != chest_sel, "moved:chest");
        add(game.death_anim.selected_index != death_sel, "moved:death");
        EXPECT_EQ(outcome, row.outcome);
    }
}

// LEAVE IT chosen by Space: the release of that Space belongs to the prompt's choice and does
// not reopen it; pressing and releasing Space again does.
TEST_F(InputRoutingTest, ReleasingTheActKeyAgainReopensADeclinedChest) {
    set_floor({"C."});
    game.player.pos = at('C');
    // The press alone opens nothing; the prompt comes with the release, and only because the world
    // saw the press.
    game.handle_input(InputEvent::key_down(Key::SPACE));
    game.handle_input(InputEvent::key_up(Key::SPACE));
    ASSERT_TRUE(game.chest_popup.is_open());
    game.handle_input(InputEvent::action_press(Action::UI_DOWN));  // LEAVE IT
    // The prompt acts on the press, so it is already closed when the release comes. The release
    // then reaches the world over the chest, where its press was not seen, and nothing opens.
    game.handle_input(InputEvent::key_down(Key::SPACE));
    EXPECT_FALSE(game.chest_popup.is_open());
    EXPECT_TRUE(game.dungeon->has_chest_at(at('C')));
    game.handle_input(InputEvent::key_up(Key::SPACE));
    EXPECT_FALSE(game.chest_popup.is_open());
    // Now both halves go to the world, so the prompt returns; declining has left the chest in
    // place.
    game.handle_input(InputEvent::key_down(Key::SPACE));
    game.handle_input(InputEvent::key_up(Key::SPACE));
    EXPECT_TRUE(game.chest_popup.is_open());
}

// Works on a copy and marks it with a stroke number. Events that share a number come from one
// physical movement, such as the act action and the mouse event of one finger.
InputEvent in_stroke(InputEvent event, uint64_t stroke) {
    event.stroke = stroke;
    return event;
}

// A finger lifted from ACT brings an act release and a left release at the same point, one
// stroke: together they are one tap, so the prompt it opens is not answered by it too.
TEST_F(InputRoutingTest, OneTapOnActOnAChestOnlyOpensThePrompt) {
    set_floor({"C."});
    game.player.pos = at('C');
    // The point has to lie on the prompt's option that opens the chest as well, as the last
    // release here takes the chest; without that the test could not show that the mouse release of
    // stroke 6 was held back.
    const Vec2 act{1040, 352};
    game.handle_input(in_stroke(InputEvent::action_press(Action::UI_ACTION), 5));
    game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_PRESS, act), 5));
    // This release opens the prompt, so the mouse release after it already finds it open. The
    // shared stroke 6 is what keeps it from choosing an option.
    game.handle_input(in_stroke(InputEvent::action_release(Action::UI_ACTION), 6));
    game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_RELEASE, act), 6));
    EXPECT_TRUE(game.chest_popup.is_open());
    EXPECT_TRUE(game.dungeon->has_chest_at(at('C')));
    // A later release there is the player's own and reaches the prompt.
    game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_RELEASE, act), 7));
    EXPECT_FALSE(game.dungeon->has_chest_at(at('C')));
}

// A touch the system takes back (an edge swipe, a call) is no tap: what its press on a touch
// button opened closes again, and ACT's release on the stairs does not descend.
TEST_F(InputRoutingTest, ACancelledTouchIsNoTap) {
    set_floor({"@>."});
    const Vec2 spells = centre(game.touch_controls.get_spells_button_rect());
    const Vec2 menu = centre(game.touch_controls.get_menu_button_rect());
    const Vec2 act = centre(game.touch_controls.get_action_button_rect());
    auto press = [&](Vec2 at, uint64_t stroke) {
        game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_PRESS, at), stroke));
    };
    auto cancel = [&](Vec2 at, uint64_t stroke) {
        game.handle_input(in_stroke(InputEvent::mouse(InputType::TOUCH_CANCEL, at), stroke));
    };
    uint64_t stroke = 10;
    // The menus open on the press itself, so the cancel has to undo something that is already
    // visible. Each button starts its turn with both menus closed.
    for (const Vec2& button : {spells, menu}) {
        press(button, ++stroke);
        EXPECT_TRUE(game.spell_menu.is_open() || game.pause_menu.is_open());
        cancel(button, ++stroke);
        EXPECT_FALSE(game.spell_menu.is_open());
        EXPECT_FALSE(game.pause_menu.is_open());
    }
    // A whole tap still opens the menu, and a later cancel of nothing leaves it open.
    press(spells, ++stroke);
    game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_RELEASE, spells), ++stroke));
    EXPECT_TRUE(game.spell_menu.is_open());
    cancel(spells, ++stroke);
    EXPECT_TRUE(game.spell_menu.is_open());
    // The second tap on the button closes the menu again; the stairs part needs it closed, or the
    // menu would take the events.
    press(spells, ++stroke);
    game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_RELEASE, spells), ++stroke));
    ASSERT_FALSE(game.spell_menu.is_open());

    // ACT held on the stairs and taken back: its action's release comes after the cancel.
    game.player.pos = at('>');
    const int64_t depth = game.player.dungeon_level;
    // The action and the mouse press share one number, as do the cancel and the action's release
    // below. The cancel has to drop the action's press as well, or the release would find it and
    // descend.
    game.handle_input(in_stroke(InputEvent::action_press(Action::UI_ACTION), ++stroke));
    game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_PRESS, act), stroke));
    cancel(act, ++stroke);
    game.handle_input(in_stroke(InputEvent::action_release(Action::UI_ACTION), stroke));
    EXPECT_EQ(game.player.dungeon_level, depth);
    EXPECT_EQ(game.player.pos, at('>'));
}

TEST_F(InputRoutingTest, PauseMenuSavesOnlyOnTheTemple) {
    for (bool on_temple : {true, false}) {
        SCOPED_TRACE(on_temple);
        // The temple pass runs first and leaves a save, which would make the second pass see one
        // too.
        host.data.files.clear();
        set_floor({"T."});
        game.player.pos = on_temple ? at('T') : at('.');
        game.handle_input(InputEvent::key_down(Key::ESCAPE));
        game.handle_input(InputEvent::action_press(Action::UI_DOWN));  // SAVE GAME
        game.handle_input(InputEvent::action_press(Action::UI_ACTION));
        EXPECT_EQ(saves.has_save(0), on_temple);
        // A successful save closes the menu; a refused one leaves it open, which is why the loop
        // closes it by hand at the end.
        EXPECT_EQ(game.pause_menu.is_open(), !on_temple);
        EXPECT_EQ(last_message(),
                  on_temple ? "Game saved at the temple!" : "You can only save at a temple!");
        game.pause_menu.close();
    }
}

// A failed save says why where the place of the saves can tell (a browser's storage); the
// desktop's folders keep the game's own message.
TEST_F(InputRoutingTest, AFailedSaveSaysWhyWhereItsPlaceCanTell) {
    for (const std::string note : {"", "the browser's storage is full"}) {
        SCOPED_TRACE(note);
        host.data.files.clear();
        // Makes the writes fail although the hero stands on the temple, so the refusal away from a
        // temple is not what is being seen.
        host.data.fail_writes = true;
        host.data.note = note;
        set_floor({"T."});
        game.player.pos = at('T');
        game.handle_input(InputEvent::key_down(Key::ESCAPE));
        game.handle_input(InputEvent::action_press(Action::UI_DOWN));  // SAVE GAME
        game.handle_input(InputEvent::action_press(Action::UI_ACTION));
        EXPECT_FALSE(saves.has_save(0));
        // An empty note means that the place cannot tell, and the menu's own text appears;
        // otherwise the note follows "Not saved: ".
        EXPECT_EQ(last_message(),
                  note.empty() ? PauseMenu::SAVE_FAILED_MESSAGE : "Not saved: " + note);
        game.pause_menu.close();
    }
}

}  // namespace

namespace {

class OverlayStackTest : public GameFixture {};

// Every pair of overlays that can be open at once: the one that takes the next event is the one
// drawn last, on top, and after it closes the touch buttons stay hidden under the other.
TEST_F(OverlayStackTest, TheOverlayWithTheInputIsDrawnOnTop) {
    // A row sets up one overlay, sends an event that may put a second over it, and asks two
    // questions: whose title is painted last, and whose selection moves. The two answers must
    // agree, or the player would steer a menu hidden behind another.
    const Vec2 menu = centre(game.touch_controls.get_menu_button_rect());
    const Vec2 spells = centre(game.touch_controls.get_spells_button_rect());
    InputEvent focus_lost;
    focus_lost.type = InputType::FOCUS_LOST;
    // DEAD_CHEST is the chest prompt with the death sequence at its choice behind it; there the
    // opener is a key that does nothing, since both are up already.
    enum Under { CHEST, VICTORY, SPELL, DEAD_CHEST };
    struct Row {
        const char* name;
        Under under;
        InputEvent opener;
        const char* top_title;  // the title drawn last
        const char* top;        // the overlay whose selection a "ui_down" moves
    };
    const Row rows[] = {
        {"S over the chest prompt", CHEST, InputEvent::action_press(Action::UI_SPELLS), "SPELLS",
         "spell"},
        {"spells button over the chest prompt", CHEST,
         InputEvent::mouse(InputType::MOUSE_PRESS, spells), "SPELLS", "spell"},
        {"menu button over the chest prompt", CHEST,
         InputEvent::mouse(InputType::MOUSE_PRESS, menu), "PAUSED", "pause"},
        {"focus lost over the chest prompt", CHEST, focus_lost, "PAUSED", "pause"},
        {"S over the victory screen", VICTORY, InputEvent::action_press(Action::UI_SPELLS),
         "SPELLS", "spell"},
        {"menu button over the victory screen", VICTORY,
         InputEvent::mouse(InputType::MOUSE_PRESS, menu), "PAUSED", "pause"},
        {"menu button over the spell menu", SPELL, InputEvent::mouse(InputType::MOUSE_PRESS, menu),
         "PAUSED", "pause"},
        {"the hero dies behind the chest prompt", DEAD_CHEST, InputEvent::key_down(Key::OTHER),
         "CHEST", "chest"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set_floor({"C.", ".."});
        game.player = Player();
        game.player.pos = at('C');
        game.pause_menu.close();
        game.spell_menu.close();
        game.chest_popup.close();
        game.victory_screen.close();
        game.death_anim.reset();
        // An open overlay hides the buttons, so they are shown again here; the check at the end
        // then tells of this row alone.
        game.touch_controls.show();
        Access::forget_input(game);
        switch (row.under) {
            case CHEST:
            case DEAD_CHEST:
                game.chest_popup.open();
                break;
            case VICTORY:
                game.victory_screen.show(17);
                break;
            case SPELL:
                game.spell_menu.open();
                break;
        }
        if (row.under == DEAD_CHEST) {
            game.player.hp = 0;
            game.death_anim.anim_phase = DeathAnimation::POPUP;
        }
        game.handle_input(row.opener);

        RecordingCanvas canvas;
        game.draw(canvas);
        // Texts are listed in paint order, so the title met last is the one on top. YOU HAVE
        // FALLEN is among the titles so that a death sequence painted over the prompt would be
        // noticed.
        std::string last_title;
        for (const std::string& text : canvas.texts()) {
            for (const char* title : {"PAUSED", "SPELLS", "CHEST", "VICTORY!", "YOU HAVE FALLEN"})
                if (text == title)
                    last_title = text;
        }
        EXPECT_EQ(last_title, row.top_title);

        const int64_t pause = game.pause_menu.selected_index;
        const int64_t spell = game.spell_menu.selected_index;
        const int64_t chest = game.chest_popup.selected_index;
        game.handle_input(InputEvent::action_press(Action::UI_DOWN));
        // Names are joined without a space, so two overlays moved by one event give a word such as
        // pausespell and fail the comparison.
        std::string moved;
        if (game.pause_menu.selected_index != pause)
            moved += "pause";
        if (game.spell_menu.selected_index != spell)
            moved += "spell";
        if (game.chest_popup.selected_index != chest)
            moved += "chest";
        EXPECT_EQ(moved, row.top);

        // Closing the top one leaves the buttons hidden under the one beneath.
        if (std::string(row.top) == "pause")
            game.pause_menu.close();
        else if (std::string(row.top) == "spell")
            game.spell_menu.close();
        // In the dead hero's row the chest prompt itself is on top and is not closed above, so the
        // case of an overlay left beneath does not arise.
        if (row.under != DEAD_CHEST) {
            EXPECT_FALSE(game.touch_controls.is_visible());
        }
    }
}

}  // namespace

namespace {

class MusicKeysTest : public GameFixture {};

// M, - and = answer on the message row, over any overlay, and step within 0 to 100.
TEST_F(MusicKeysTest, AnswerOnTheMessageRow) {
    struct Step {
        InputEvent event;
        int64_t volume;
        bool muted;
        const char* answer;
    };
    // Each step builds on the one before. A repeated mute is ignored but a repeated volume key
    // counts: 90 goes to 80. Muting keeps the volume, and stepping up from a muted 80 gives 90
    // with the sound back on. At 100 a step up changes nothing but still answers.
    const Step steps[] = {
        {InputEvent::action_press(Action::UI_MUTE), 100, true, "Music off"},
        {InputEvent::action_press(Action::UI_MUTE, true), 100, true, "Music off"},
        {InputEvent::action_press(Action::UI_MUTE), 100, false, "Music volume 100%"},
        {InputEvent::action_press(Action::UI_VOLUME_UP), 100, false, "Music volume 100%"},
        {InputEvent::action_press(Action::UI_VOLUME_DOWN), 90, false, "Music volume 90%"},
        {InputEvent::action_press(Action::UI_VOLUME_DOWN, true), 80, false, "Music volume 80%"},
        {InputEvent::action_press(Action::UI_MUTE), 80, true, "Music off"},
        {InputEvent::action_press(Action::UI_VOLUME_UP), 90, false, "Music volume 90%"},
    };
    game.pause_menu.open();
    for (const Step& step : steps) {
        game.handle_input(step.event);
        EXPECT_EQ(host.level.volume, step.volume);
        EXPECT_EQ(host.level.muted, step.muted);
        // The text is read right after the event, without an update, so each answer has to replace
        // the one showing instead of waiting behind it.
        EXPECT_EQ(game.current_message, step.answer);
    }
    EXPECT_TRUE(game.pause_menu.is_open());
    host.level.volume = 10;
    for (int i = 0; i < 3; ++i)
        game.handle_input(InputEvent::action_press(Action::UI_VOLUME_DOWN));
    EXPECT_EQ(host.level.volume, 0);
    // Its release and the key event of its stroke do nothing more.
    const int changes = host.level_changes;
    game.handle_input(InputEvent::action_release(Action::UI_VOLUME_DOWN));
    EXPECT_EQ(host.level_changes, changes);
}

class ActLabelTest : public GameFixture {};

// The action button names what a tap on it does where the hero stands; the stairs say how to use
// them once per arrival.
TEST_F(ActLabelTest, TheButtonReadsWhatItDoesAndTheStairsSayHow) {
    using Label = TouchControls::ActLabel;
    // Going right, the hero passes from plain floor to the stairs and the chest, and a step down
    // ends on plain floor again, so the label is seen to change and to come back.
    set_floor({"@>C.", "...."});
    game.update(0.01);
    EXPECT_EQ(game.touch_controls.action_label(), Label::ACT);
    // Kept to compare with later: the label is part of the button's texture, so another label
    // means another texture.
    const Texture act = game.touch_controls.btn_action->texture;

    // The key is held for one update and let go, so the hero takes a single step; the check of his
    // position confirms it.
    hold(Action::UI_RIGHT);
    game.update(0.01);
    hold(Action::UI_RIGHT, false);
    ASSERT_EQ(game.player.pos, at('>'));
    EXPECT_EQ(game.touch_controls.action_label(), Label::DESCEND);
    EXPECT_EQ(game.touch_controls.dump_state()["action_label"], "DESCEND");
    EXPECT_NE(game.touch_controls.btn_action->texture, act);
    const std::vector<std::string> said = messages();
    EXPECT_EQ(
        std::count(said.begin(), said.end(), "Stairs down: press Space or tap ACT to descend"), 1);
    // Standing there says nothing more.
    clear_messages();
    // 40 steps of 0.05 s are 2 s on the stairs, enough for a hint given per frame to show up.
    run(40, 0.05);
    EXPECT_TRUE(messages().empty());

    hold(Action::UI_RIGHT);
    game.update(0.5);
    hold(Action::UI_RIGHT, false);
    ASSERT_EQ(game.player.pos, at('C'));
    EXPECT_EQ(game.touch_controls.action_label(), Label::OPEN);
    EXPECT_TRUE(messages().empty());

    hold(Action::UI_DOWN);
    game.update(0.5);
    hold(Action::UI_DOWN, false);
    EXPECT_EQ(game.touch_controls.action_label(), Label::ACT);
    EXPECT_EQ(game.touch_controls.btn_action->texture, act);

    // A fight makes it FLEE; the same button and action throughout.
    const Rect rect = game.touch_controls.get_action_button_rect();
    game.dungeon->enemies.push_back(Enemy(EnemyType::SLIME));
    monster().pos = game.player.pos + GridPos{1, 0};
    Access::start_combat(game, monster(), true);
    game.update(0.01);
    EXPECT_EQ(game.touch_controls.action_label(), Label::FLEE);
    // The button keeps its place and its action when its label changes, so what ACT's release does
    // depends on the situation and not on the button.
    EXPECT_EQ(game.touch_controls.get_action_button_rect(), rect);
    EXPECT_EQ(game.touch_controls.btn_action->action, Action::UI_ACTION);
}

}  // namespace

// Without a touch screen the stairs' hint asks for a click on ACT, not a tap.
TEST_F(ActLabelTest, TheStairsHintFitsADeviceWithoutTouch) {
    // Set before the first update, so the hint is chosen with the device already known.
    host.held.set_touch_screen(false);
    set_floor({"@>.."});
    // The first frame passes on plain floor, so reaching the stairs counts as an arrival.
    game.update(0.01);
    hold(Action::UI_RIGHT);
    game.update(0.01);
    hold(Action::UI_RIGHT, false);
    ASSERT_EQ(game.player.pos, at('>'));
    const std::vector<std::string> said = messages();
    EXPECT_EQ(
        std::count(said.begin(), said.end(), "Stairs down: press Space or click ACT to descend"),
        1);
}

// A finger held a moment on the menu button: the page may have moved the menu under it before
// it lifts, so its release lands anywhere on the menu. That release ends the press that opened
// the menu; it neither closes it nor picks an option. The next tap is the player's own.
TEST_F(InputRoutingTest, TheReleaseOfThePressThatOpenedThePauseMenuDoesNothing) {
    const Vec2 menu = centre(game.touch_controls.get_menu_button_rect());
    // The menu is opened for a moment to get its option rectangles and closed again, because each
    // case must begin with the press that opens it.
    game.pause_menu.open();
    const std::vector<Rect> options = game.pause_menu.get_option_rects();
    game.pause_menu.close();
    ASSERT_FALSE(options.empty());
    // The three points are where a release would do something if it were the player's own: off the
    // options it would close the menu, on the first option it would pick it, and the button's
    // place is where the finger went down.
    const struct {
        const char* where;
        Vec2 at;
    } cases[] = {{"off every option", {4, 4}},
                 {"on the first option", centre(options.front())},
                 {"on the menu button", menu}};
    uint64_t stroke = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_PRESS, menu), ++stroke));
        ASSERT_TRUE(game.pause_menu.is_open());
        // Press and release have different stroke numbers, so it is not a shared stroke that holds
        // this release back but the pairing with the press that opened the menu.
        game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_RELEASE, c.at), ++stroke));
        EXPECT_TRUE(game.pause_menu.is_open());
        // A whole tap off the options afterwards closes it.
        game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_PRESS, {4, 4}), ++stroke));
        // Here the press too went to the open menu, so its release counts and closes it. The same
        // point (4, 4) did nothing in the first case.
        game.handle_input(in_stroke(InputEvent::mouse(InputType::MOUSE_RELEASE, {4, 4}), ++stroke));
        EXPECT_FALSE(game.pause_menu.is_open());
        game.pause_menu.close();
    }
}
