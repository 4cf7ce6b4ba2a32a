#pragma once

// Turns arbitrary bytes into a sequence of input events, frames and paints for one game
// screen on the test fakes, and checks the soak's invariants after every one of them. Shared
// by the libFuzzer target, the plain replay program and the corpus replay test.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game.h"
#include "platform/log.h"
#include "platform/random.h"
#include "save_manager.h"
#include "soak/invariants.h"
#include "support/fake_platform.h"

namespace input_fuzz {

// Reads the input a byte at a time; past its end every byte is 0.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool done() const { return _at >= _size; }
    uint8_t next() { return _at < _size ? _data[_at++] : 0; }
    uint64_t next_u64() {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | next();
        return value;
    }
    Vec2 position() {
        // Anywhere on the view and a little beyond it.
        const double x = next() * 4.75 - 30.0;
        const double y = next() * 2.55 - 20.0;
        return {x, y};
    }

  private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

// A save of a hero the input describes, so loading and placing are fuzzed along with play.
inline std::string planted_save(Bytes& bytes) {
    nlohmann::json hero = {{"hp", 1 + bytes.next() % 16},
                           {"max_hp", 16},
                           {"dungeon_level", 1 + bytes.next() % 22},
                           {"gold", bytes.next()},
                           {"pos_x", bytes.next() % 48},
                           {"pos_y", bytes.next() % 24},
                           {"spell_teleport", bytes.next() % 3},
                           {"healing_potions", bytes.next() % 3}};
    nlohmann::json document = {{"version", 1},
                               {"player", hero},
                               {"dungeon_seed", bytes.next_u64() >> 33},
                               {"sword_level", 1 + bytes.next() % 20}};
    return document.dump();
}

// Longer inputs are cut here: the fuzzer gains more from many short runs than from a few long.
inline constexpr int64_t MAX_EVENTS = 400;

// The first broken rule, described; none when the whole sequence kept every invariant.
inline std::optional<std::string> run_input(const uint8_t* data, size_t size) {
    set_log_sink([](bool, std::string_view) {});
    Bytes bytes(data, size);
    rng().seed(bytes.next_u64());
    FakeHost host;
    SaveManager::active_slot = 0;
    SaveManager saves(host.data);
    const std::string save_name = SaveManager::file_name(0);
    std::string planted;
    std::string checked;  // the save text last found whole
    if (bytes.next() % 4 == 0)
        host.data.files[save_name] = planted = planted_save(bytes);

    std::optional<std::string> fault;
    {
        GameScreen screen(host, saves);
        screen.start();
        RecordingCanvas canvas;
        constexpr double FRAME = 1.0 / 60.0;
        for (int64_t step = 0;
             step < MAX_EVENTS && !bytes.done() && host.switched_to.empty() && !fault; ++step) {
            const uint8_t op = bytes.next();
            const uint8_t arg = bytes.next();
            const Action action = static_cast<Action>(arg % (ACTION_COUNT + 1));
            const Key key = static_cast<Key>(arg % (static_cast<int>(Key::OTHER) + 1));
            switch (op % 14) {
                case 0:
                case 1:
                    host.held.set_action(action, true);
                    screen.handle_input(InputEvent::action_press(action, arg >= 200));
                    break;
                case 2:
                    host.held.set_action(action, false);
                    screen.handle_input(InputEvent::action_release(action));
                    break;
                case 3:
                    screen.handle_input(InputEvent::key_down(key, arg >= 200));
                    break;
                case 4:
                    screen.handle_input(InputEvent::key_up(key));
                    break;
                case 5:
                case 6: {
                    host.pointer = bytes.position();
                    const InputType type =
                        op % 14 == 5 ? InputType::MOUSE_PRESS : InputType::MOUSE_RELEASE;
                    const MouseButton button =
                        arg % 8 == 0 ? MouseButton::RIGHT : MouseButton::LEFT;
                    screen.handle_input(InputEvent::mouse(type, host.pointer, button));
                    break;
                }
                case 7:
                    screen.handle_input(InputEvent::mouse(
                        arg % 2 ? InputType::WHEEL_UP : InputType::WHEEL_DOWN, host.pointer));
                    break;
                case 8:
                    screen.handle_input(
                        InputEvent::touch_drag(host.pointer, {0.0, (arg - 128) * 3.0}));
                    break;
                case 9: {
                    host.pointer = bytes.position();
                    InputEvent motion = InputEvent::mouse(InputType::POINTER_MOTION, host.pointer);
                    screen.handle_input(motion);
                    break;
                }
                case 10: {
                    host.held.release_all();
                    InputEvent lost;
                    lost.type = InputType::FOCUS_LOST;
                    screen.handle_input(lost);
                    break;
                }
                default:
                    // Frames, as the back end runs them: update, timers, then a paint if asked.
                    for (int64_t frame = 0; frame <= arg % 64 && host.switched_to.empty();
                         ++frame) {
                        const int before = host.redraw_requests;
                        screen.update(FRAME);
                        host.advance(FRAME);
                        if (host.redraw_requests != before) {
                            canvas.ops.clear();
                            screen.draw(canvas);
                        }
                    }
                    break;
            }
            nlohmann::json dump = {{"screen", "game"}};
            screen.dump_state(dump);
            fault = soak::check_dump(dump);
            auto file = host.data.files.find(save_name);
            // Only what the game wrote itself must be a whole save.
            if (!fault && file != host.data.files.end() && file->second != planted &&
                file->second != checked) {
                if (std::optional<std::string> bad = soak::check_save_text(file->second))
                    fault = "the save file: " + *bad;
                checked = file->second;
            }
            if (fault)
                *fault = "event " + std::to_string(step) + " (op " + std::to_string(op % 14) +
                         ", arg " + std::to_string(arg) + "): " + *fault;
        }
    }
    set_log_sink(nullptr);
    return fault;
}

}  // namespace input_fuzz
