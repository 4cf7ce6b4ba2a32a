/*
 * Gives GoogleTest readable text for the game's value types, so a failed assertion shows fields
 * and names instead of raw bytes. The test framework picks the PrintTo overload by argument type,
 * and the printers for compound types call those of their parts, as InputEvent does for its type,
 * key, action and positions. Several enums are printed from a name table indexed by the
 * enumerator's value, with the bare number as the fallback.
 */
#include "support/printers.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

void PrintTo(const Color& c, std::ostream* os) {
    *os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}

void PrintTo(const Rect& r, std::ostream* os) {
    *os << "Rect(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

void PrintTo(const GridPos& p, std::ostream* os) {
    *os << "GridPos(" << p.x << ", " << p.y << ")";
}

void PrintTo(Action a, std::ostream* os) {
    // NONE is answered here and does not reach action_name.
    if (a == Action::NONE)
        *os << "Action::NONE";
    else
        *os << action_name(a);
}

void PrintTo(Key k, std::ostream* os) {
    // Looked up by numeric value, so the names must stand in the order of the enumerators in Key.
    static constexpr const char* NAMES[] = {
        "ESCAPE", "S",   "SPACE",   "ENTER",     "KP_ENTER", "Y",   "N",        "F",
        "E",      "F11", "PAGE_UP", "PAGE_DOWN", "HOME",     "END", "MODIFIER", "OTHER"};
    // Stops the build when an enumerator is added before OTHER without a name here. It compares
    // counts only: two swapped names would still compile and print wrongly.
    static_assert(std::size(NAMES) == static_cast<size_t>(Key::OTHER) + 1);
    const auto index = static_cast<size_t>(k);
    // Guards against a value cast from a stray integer. A negative one turns into a huge size_t,
    // so it also ends in the numeric branch.
    if (index < std::size(NAMES))
        *os << "Key::" << NAMES[index];
    else
        *os << "Key(" << index << ")";
}

void PrintTo(InputType t, std::ostream* os) {
    static constexpr const char* NAMES[] = {"KEY_DOWN",       "KEY_UP",      "ACTION_PRESS",
                                            "ACTION_RELEASE", "MOUSE_PRESS", "MOUSE_RELEASE",
                                            "WHEEL_UP",       "WHEEL_DOWN",  "POINTER_MOTION",
                                            "TOUCH_DRAG",     "FOCUS_LOST",  "FOCUS_GAINED"};
    // FOCUS_GAINED has to stay the last enumerator for this count to cover the enum; one added
    // after it would print as a number.
    static_assert(std::size(NAMES) == static_cast<size_t>(InputType::FOCUS_GAINED) + 1);
    const auto index = static_cast<size_t>(t);
    if (index < std::size(NAMES))
        *os << NAMES[index];
    else
        *os << "InputType(" << index << ")";
}

// Prints the type and then just the fields that say something, so a plain press of Escape reads
// {KEY_DOWN Key::ESCAPE}.
void PrintTo(const InputEvent& e, std::ostream* os) {
    *os << "{";
    PrintTo(e.type, os);
    // The key is shown for key events alone; for other types a set key field stays out of the
    // output.
    if (e.type == InputType::KEY_DOWN || e.type == InputType::KEY_UP) {
        *os << " ";
        PrintTo(e.key, os);
    }
    if (e.action != Action::NONE) {
        *os << " ";
        PrintTo(e.action, os);
    }
    if (e.repeat)
        *os << " repeat";
    // One nonzero vector is enough to print both. An event at exactly (0, 0) with no movement
    // shows no position, so a missing "at" can also mean the origin.
    if (e.position != Vec2{} || e.relative != Vec2{}) {
        *os << " at ";
        PrintTo(e.position, os);
        *os << " by ";
        PrintTo(e.relative, os);
    }
    if (e.stroke != 0)
        *os << " stroke " << e.stroke;
    *os << "}";
}

// The cast makes the stream print digits whatever integer type lies under the enum.
void PrintTo(EnemyType t, std::ostream* os) {
    *os << "EnemyType(" << static_cast<int64_t>(t) << ")";
}

void PrintTo(CombatResult r, std::ostream* os) {
    static constexpr const char* NAMES[] = {"ONGOING", "PLAYER_VICTORY", "PLAYER_DEFEATED",
                                            "PLAYER_FLED"};
    static_assert(std::size(NAMES) == static_cast<size_t>(CombatResult::PLAYER_FLED) + 1);
    const auto index = static_cast<size_t>(r);
    if (index < std::size(NAMES))
        *os << "CombatResult::" << NAMES[index];
    else
        *os << "CombatResult(" << index << ")";
}

// The quotes make an empty type or name visible; quotes inside the text are not escaped.
void PrintTo(const LootRecord& l, std::ostream* os) {
    *os << "LootRecord{\"" << l.type << "\", \"" << l.name << "\", ";
    PrintTo(l.color, os);
    *os << "}";
}

void PrintTo(const SlotInfo& s, std::ostream* os) {
    *os << "SlotInfo{level " << s.level << ", depth " << s.dungeon_level << ", hp " << s.hp << "/"
        << s.max_hp << ", gold " << s.gold_deposited << ", slain " << s.monsters_slain << ", at "
        << s.timestamp << " \"" << s.formatted_time << "\"}";
}
