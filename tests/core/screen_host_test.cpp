// The one host every back end builds on, run on the null back end: timers, switching, input
// hand-over, painting on request and the state dump, then the real game on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "platform/null/null_host.h"
#include "platform/random.h"
#include "support/fake_platform.h"

namespace {

// Notes what happens to it in `log`, shared by every screen a test builds.
class LoggingScreen : public Screen {
  public:
    LoggingScreen(Host& host, std::string name, std::vector<std::string>& log)
        : _host(host), _name(std::move(name)), _log(log) {
        _log.push_back("built " + _name);
    }
    ~LoggingScreen() override { _log.push_back("gone " + _name); }
    void start() override {
        _log.push_back("start " + _name);
        _host.attach_layer(&layer);
        _host.attach_touch_button(&button);
    }
    void update(double) override { _log.push_back("update " + _name); }
    void handle_input(const InputEvent& event) override {
        _log.push_back("input " + std::string(action_name(event.action)));
        if (event.is_action_press(Action::UI_ACTION))
            _host.switch_to_game();
    }
    void draw(Canvas&) override { ++draws; }
    std::string_view screen_name() const override { return _name; }
    void dump_state(nlohmann::json& out) const override { out["mine"] = _name; }

    struct CountingLayer : Layer {
        void draw(Canvas&) override {}
    } layer;
    TouchButton button;
    int draws = 0;

  private:
    Host& _host;
    std::string _name;
    std::vector<std::string>& _log;
};

struct Hosted {
    MemoryDataDir data;
    std::vector<std::string> log;  // outlives the host, whose screen logs its end
    NullHost host{data};
    LoggingScreen* screen = nullptr;

    Hosted() {
        host.set_screen_factory(
            [this](std::string_view name, Host& h) {
                auto made = std::make_unique<LoggingScreen>(h, std::string(name), log);
                screen = made.get();
                return made;
            },
            "title");
        host.start();
    }
};

TEST(ScreenHostTest, TimersFireEarliestFirstAndThoseTheyStartFireWhenDue) {
    struct Case {
        std::vector<double> starts;  // seconds from now, in start order
        std::vector<int> order;      // the indexes of `starts` in firing order
    };
    const std::vector<Case> cases = {
        {{0.3, 0.1, 0.2}, {1, 2, 0}},
        {{0.2, 0.2, 0.1}, {2, 0, 1}},  // equal due times in start order
        {{0.0, -1.0}, {0, 1}},         // a negative wait counts as none
    };
    for (const Case& c : cases) {
        FakeHost host;
        std::vector<int> fired;
        for (size_t i = 0; i < c.starts.size(); ++i)
            host.start_timer(c.starts[i], [&fired, i] { fired.push_back(int(i)); });
        host.advance(0.5);
        EXPECT_EQ(fired, c.order);
        EXPECT_EQ(host.timer_count(), 0U);
    }

    // A timer a callback starts fires in the same frame when it is already due, else later.
    FakeHost host;
    std::vector<std::string> fired;
    host.start_timer(0.1, [&] {
        fired.push_back("first");
        host.start_timer(0.0, [&] { fired.push_back("at once"); });
        host.start_timer(0.5, [&] { fired.push_back("later"); });
    });
    host.advance(0.2);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "at once"}));
    host.advance(0.4);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "at once"}));
    host.advance(0.1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "at once", "later"}));
}

TEST(ScreenHostTest, ASwitchComesAfterTheFrameAndTakesTheOldScreensChildrenAndTimers) {
    Hosted h;
    EXPECT_EQ(h.log, (std::vector<std::string>{"built title", "start title"}));
    EXPECT_EQ(h.host.child_count(), 2U);
    bool fired = false;
    h.host.start_timer(1.0, [&] { fired = true; });

    h.log.clear();
    h.host.push(InputEvent::action_press(Action::UI_ACTION));
    h.host.frame(0.1);
    // The whole frame runs on the old screen; then it goes before the new one is built.
    EXPECT_EQ(h.log, (std::vector<std::string>{"input ui_action", "update title", "gone title",
                                               "built game", "start game"}));
    EXPECT_EQ(h.host.timer_count(), 0U);
    EXPECT_EQ(h.host.child_count(), 2U);  // the new screen's own
    h.host.frame(2.0);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(h.host.input().is_action_pressed(Action::UI_ACTION));
}

TEST(ScreenHostTest, TheScreenPaintsOnlyWhenAskedAndANewScreenPaintsAtOnce) {
    Hosted h;
    h.host.frame(0.1);
    EXPECT_EQ(h.screen->draws, 1);
    const int64_t composed = h.host.compose_count();
    h.host.frame(0.1);
    EXPECT_EQ(h.screen->draws, 1);
    EXPECT_EQ(h.host.compose_count(), composed);
    h.host.request_redraw();
    h.host.frame(0.1);
    EXPECT_EQ(h.screen->draws, 2);
    // A layer hidden changes the view without a paint.
    h.screen->layer.visible = false;
    h.host.frame(0.1);
    EXPECT_EQ(h.screen->draws, 2);
    EXPECT_EQ(h.host.compose_count(), composed + 2);
}

TEST(ScreenHostTest, TheStateNamesFrameTimeAndScreenBesideTheScreensOwnKeys) {
    Hosted h;
    h.host.frame(0.25);
    h.host.frame(0.5);
    const nlohmann::json state = h.host.state();
    EXPECT_EQ(state["frame"], 2);
    EXPECT_DOUBLE_EQ(state["time"].get<double>(), 0.75);
    EXPECT_EQ(state["screen"], "title");
    EXPECT_EQ(state["mine"], "title");
}

TEST(ScreenHostTest, FrameTimesAreCapped) {
    EXPECT_DOUBLE_EQ(ScreenHost::capped_frame_time(0.016), 0.016);
    EXPECT_DOUBLE_EQ(ScreenHost::capped_frame_time(3.0), ScreenHost::MAX_FRAME_SECONDS);
    EXPECT_DOUBLE_EQ(ScreenHost::capped_frame_time(-1.0), 0.0);
}

TEST(ScreenHostTest, ASeedFixesEveryDrawTheClocksReseedsIncluded) {
    auto draws = [] {
        ScreenHost::seed_run(42);
        std::vector<uint32_t> out{rng().next_u32()};
        rng().reseed_from_clock();
        out.push_back(rng().next_u32());
        return out;
    };
    EXPECT_EQ(draws(), draws());
    Random::set_entropy_source({});
}

TEST(NullHostTest, TheGameRunsOnTheNullBackEndFromTheTitleIntoADungeon) {
    MemoryDataDir data;
    App game(data);
    NullHost host(data);
    host.set_screen_factory(
        [&game](std::string_view name, Host& h) { return game.create_screen(name, h); },
        std::string(game.first_screen()));
    ScreenHost::seed_run(7);
    host.start();
    for (int i = 0; i < 30; ++i)
        host.frame(1.0 / 60.0);
    EXPECT_EQ(host.state()["screen"], "title");
    host.push(InputEvent::action_press(Action::UI_ACTION));
    host.frame(1.0 / 60.0);
    host.push(InputEvent::action_release(Action::UI_ACTION));
    for (int i = 0; i < 120; ++i)
        host.frame(1.0 / 60.0);
    const nlohmann::json state = host.state();
    EXPECT_EQ(state["screen"], "game");
    EXPECT_GT(host.child_count(), 0U);
    Random::set_entropy_source({});
}

}  // namespace
