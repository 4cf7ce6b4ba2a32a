#pragma once

#include <nlohmann/json.hpp>

#include "platform/host.h"
#include "ui/confirm_dialog.h"
#include "ui/game_actions.h"
#include "ui/overlay.h"
#include "ui/ui_common.h"

// The question before progress since the last save is thrown away, by QUIT TO TITLE or by the
// window's close: STAY (the default, and Escape) or LEAVE. Play stands still while it asks.
class LeaveDialog : public Overlay {
  public:
    static constexpr Ui::DialogText TEXT{
        "LEAVE THE DUNGEON?", "Everything since your last temple is lost.", "LEAVE", "STAY"};

    explicit LeaveDialog(Host& host, GameActions& actions = Ui::no_actions());
    void set_actions(GameActions& actions) { _actions = &actions; }

    // `closing_window`: LEAVE closes the window rather than going back to the title.
    void open(bool closing_window);
    void close();
    bool is_open() const { return is_open_state; }

    bool is_showing() const override { return is_open_state; }
    bool freezes_play() const override { return true; }
    bool closes_in_a_fight() const override { return true; }
    // Escape stays. (No Y and N as on the title: in play those letters walk.)
    void handle_back(const InputEvent& /*event*/) override { close(); }
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas, double anim_time) override;
    std::string_view dump_name() const override { return "leave_dialog"; }
    nlohmann::json dump_state() const override;
    // LEAVE and STAY.
    void list_targets(std::vector<TapTarget>& out) const override;

    bool is_open_state = false;
    bool leave_selected = false;
    bool closing_window = false;

  private:
    void _choose(bool leave);

    Host& _host;
    Font _font;
    GameActions* _actions;
    Vec2 _last_viewport_size = Ui::DEFAULT_VIEW_SIZE;
};
