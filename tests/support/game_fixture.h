#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "platform/random.h"
#include "save_manager.h"
#include "support/fake_platform.h"
#include "support/game_access.h"

using Access = GameScreenAccess;

// A started game screen on the fake host, whose floor a test replaces by a small drawn one.
class GameFixture : public ::testing::Test {
  protected:
    // Images listed in `missing_assets` load as nothing, as when their files are absent.
    explicit GameFixture(std::set<std::string> missing_assets = {});
    ~GameFixture() override;

    // Row i of the picture is y = origin.y + i, column j is x = origin.x + j. '#' and ' ' are
    // walls; every other character is walkable and remembered in `marks`. Some also place a
    // thing: '@' the hero, 'T' the temple, '>' the stairs, '$' a pile of 10 gold, 'C' a chest,
    // '!' the sword, 'M' a slime. The fog, the fight, the messages and the timers start afresh.
    void set_floor(const std::vector<std::string>& rows, GridPos origin = {0, 2});
    GridPos at(char mark, size_t index = 0) const { return marks.at(mark).at(index); }
    Enemy& monster(size_t index = 0) { return game.dungeon->enemies.at(index); }

    // The current message followed by the queued ones.
    std::vector<std::string> messages() const;
    // The latest message posted, queued or shown.
    std::string last_message() const;
    void clear_messages();
    void hold(Action action, bool held = true) { host.held.set_action(action, held); }
    void run(int frames, double delta);

    FakeHost host;
    SaveManager saves;
    GameScreen game;
    std::map<char, std::vector<GridPos>> marks;
    std::vector<std::string> log_lines;  // what the game logged, kept off the console
};

// A seed whose first draw of real() satisfies the test, so a rule's first draw goes one way.
template <typename Pred>
uint64_t seed_where(Pred pred) {
    for (uint64_t seed = 1;; ++seed) {
        Random r(seed);
        if (pred(r))
            return seed;
    }
}
