/*
 * Asks whether to give up unsaved progress and passes a yes on to GameActions. Opening resets the
 * selection to the no button and records which exit is at stake; input then moves the selection or
 * ends in _choose(), which closes the dialog first. Button rectangles come from the view size
 * stored by the last draw(), so taps are tested against the view as it was last painted.
 */
#include "ui/leave_dialog.h"

#include "ui/ui_common.h"

LeaveDialog::LeaveDialog(Host& host, GameActions& actions)
    : _host(host), _font(host.resources().load_font(Ui::FONT_PATH)), _actions(&actions) {}

void LeaveDialog::open(bool closing) {
    is_open_state = true;
    leave_selected = false;
    closing_window = closing;
    _actions->hide_touch_controls();
    _actions->request_redraw();
}

void LeaveDialog::close() {
    is_open_state = false;
    _actions->show_touch_controls();
    _actions->request_redraw();
}

void LeaveDialog::handle_input(const InputEvent& event) {
    if (!is_open_state)
        return;
    const bool touch = Ui::is_touch_layout(_host);
    const Rect yes = Ui::dialog_yes_rect(_last_viewport_size, touch);
    const Rect no = Ui::dialog_no_rect(_last_viewport_size, touch);
    if (event.is_action_press(Action::UI_LEFT) || event.is_action_press(Action::UI_RIGHT)) {
        // Left selects yes and right selects no, whatever was selected before; the selection does
        // not wrap.
        leave_selected = event.is_action_press(Action::UI_LEFT);
        _actions->request_redraw();
    } else if (Ui::is_choose_event(event)) {
        _choose(leave_selected);
    } else if (event.type == InputType::POINTER_MOTION) {
        const bool on_yes = yes.contains(event.position);
        // A pointer off both buttons keeps the last selection, and a redraw is requested only when
        // the selection changes.
        if ((on_yes || no.contains(event.position)) && on_yes != leave_selected) {
            leave_selected = on_yes;
            _actions->request_redraw();
        }
    } else if (event.is_left_release()) {
        if (yes.contains(event.position))
            _choose(true);
        else if (no.contains(event.position))
            _choose(false);
    }
}

void LeaveDialog::_choose(bool leave) {
    // Closing first brings the touch controls back before leave_dungeon() runs; close() leaves
    // closing_window as open() set it.
    close();
    if (leave)
        _actions->leave_dungeon(closing_window);
}

void LeaveDialog::draw(Canvas& canvas, double /*anim_time*/) {
    if (!is_open_state)
        return;
    _last_viewport_size = _host.view_size();
    Ui::draw_confirm_dialog(canvas, _font, _last_viewport_size, TEXT, leave_selected,
                            Ui::is_touch_layout(_host));
}

void LeaveDialog::list_targets(std::vector<TapTarget>& out) const {
    const bool touch = Ui::is_touch_layout(_host);
    out.push_back({Ui::target_name(TEXT.yes), Ui::dialog_yes_rect(_last_viewport_size, touch)});
    out.push_back({Ui::target_name(TEXT.no), Ui::dialog_no_rect(_last_viewport_size, touch)});
}

nlohmann::json LeaveDialog::dump_state() const {
    return {{"open", is_open_state},
            {"leave_selected", leave_selected},
            {"closing_window", closing_window}};
}
