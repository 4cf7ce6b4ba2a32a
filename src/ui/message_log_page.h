#pragma once

#include "message_log.h"
#include "platform/host.h"
#include "ui/game_actions.h"
#include "ui/scroll_page.h"

// The messages of the adventure read back over the game, the newest at the bottom: a page that
// scrolls as the instructions do and freezes play while it shows. The log key opens and closes
// it; so do the pause menu's entry and a tap on the message row.
class MessageLogPage : public ScrollPage {
  public:
    static constexpr double LINE_HEIGHT = 30;
    static constexpr int LINE_SIZE = 20;
    static constexpr double TEXT_LEFT = 60;
    static constexpr double TITLE_BASELINE = 70;
    static constexpr const char* EMPTY_TEXT = "Nothing has happened yet.";
    // The touch layout's: the text at the size of the text, wrapped to the column.
    static constexpr int TOUCH_LINE_SIZE = Ui::TOUCH_TEXT;
    static constexpr double TOUCH_TEXT_LEFT = Ui::TOUCH_BUTTON_LEFT;
    static constexpr double TOUCH_TEXT_WIDTH = Ui::TOUCH_BUTTON_WIDTH - 24;

    MessageLogPage(Host& host, const MessageLog& log, GameActions& actions = Ui::no_actions());
    void set_actions(GameActions& actions) { _actions = &actions; }

    // Opens scrolled to the newest message; hides the touch controls.
    void open();
    void toggle() override;
    bool freezes_play() const override { return true; }
    bool closes_in_a_fight() const override { return true; }
    // A fresh press of the log action.
    bool is_toggle_event(const InputEvent& event) const override;
    std::string_view dump_name() const override { return "message_log"; }
    nlohmann::json dump_state() const override;

  protected:
    void _prepare(Canvas& canvas, const Font& font, const Vec2& view) override;
    double _content_height(const Vec2& view) const override;
    void _draw_content(Canvas& canvas, const Font& font, const Vec2& view) override;
    void _draw_background(Canvas& canvas, const Font& font, const Vec2& view) override;

  private:
    // One line of the touch layout's wrapped text: part of an entry's text.
    struct Row {
        std::string_view text;
        Color color;
    };
    const MessageLog& _log;
    // The wrapped lines, made again when the log or the layout changes.
    std::vector<Row> _rows;
    std::vector<std::string_view> _pieces;
    uint64_t _rows_added = 0;
    bool _rows_ready = false;
    GameActions* _actions = &Ui::no_actions();
};
