/*
 * Shows the manual as a scrolling page whose wording follows the player's key bindings. The page
 * is written once as a compile-time table for the default keys; text_for_keys copies it and
 * rewrites the lines that name keys, and the constructor keeps the result. Lines are replaced but
 * never added or removed, so the content height can be counted from the written table. Drawing
 * walks the same lines from top to bottom, adds icons to some headings and puts the monster grid
 * in place of its marker line.
 */
#include "ui/instructions_screen.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_bindings.h"

namespace {

// Headings are short capitals; each is followed by a blank line, sections are two blank lines
// apart, and no body line is wider than 46 characters, so no line ever needs wrapping.
// One line of the page; the lines that name keys carry a name, by which the code finds them.
struct PageLine {
    std::string_view text;
    std::string_view name = {};
};

// The array's size is fixed by LINE_COUNT: a line too many does not compile, while a missing one
// leaves an empty line at the end, so change both together. Some sentences run on from a line that
// is rewritten for other keys into one that is not, so a new wording must still lead into the line
// below it.
constexpr std::array<PageLine, InstructionsScreen::LINE_COUNT> PAGE = {{
    {""},  // 0
    {"HOW TO PLAY"},
    {""},
    {"Deep below lies the legendary Sword of"},
    {"Mirethul. Find it and bring it to the light!"},
    {""},  // 5
    {""},
    {"MOVEMENT"},
    {""},
    {"Walk with the arrow keys, the keypad, the", "walk"},
    {"keys h j k l y u b n or the pad on the right.", "walk-more"},  // 10
    {""},
    {"Hold a direction to keep walking."},
    {""},
    {""},
    {"ACT BUTTON"},  // 15
    {""},
    {"The ACT button on the right, Space, Enter,", "act"},
    {"Keypad Enter, E or pad A acts where you stand:", "act-more"},
    {""},
    {"- on stairs, it takes you one level down;"},  // 20
    {"- on a chest, it asks whether to open it."},
    {""},
    {""},
    {"COMBAT"},
    {""},  // 25
    {"Walk into a monster to fight it: dice rounds"},
    {"run by themselves, potions are drunk for you."},
    {""},
    {"To flee, press F, B on a gamepad, or ACT,", "flee"},
    {"which reads FLEE while you fight."},  // 30
    {""},
    {""},
    {"THE TEMPLE"},
    {""},
    {"The glowing temple is a safe haven. Step on"},  // 35
    {"it to save the game; wounds heal faster there."},
    {""},
    {"Monsters stand still while you are on it."},
    {""},
    {""},  // 40
    {"STAIRS"},
    {""},
    {"Stairs lead deeper, closer to the sword."},
    {""},
    {"Stand on them and press ACT to go down."},  // 45
    {"There is no way back up."},
    {""},
    {""},
    {"CHESTS"},
    {""},  // 50
    {"Chests hold gold and a treasure, but some"},
    {"are trapped and cost half your health."},
    {""},
    {"- A scroll adds a charge to a spell."},
    {"- A magic map shows the whole level."},  // 55
    {"- Clairvoyance shows the monsters, the"},
    {"  stairs, the temple, chests and gold."},
    {""},
    {"Stand on a chest and press ACT to open it."},
    {""},  // 60
    {""},
    {"GOLD"},
    {""},
    {"You can carry up to 100 gold. Sacrifice it"},
    {"at the temple for as much experience."},  // 65
    {""},
    {"Dying takes you back to your last save,"},
    {"so bring your gold to the temple often."},
    {""},
    {""},  // 70
    {"SPELLS"},
    {""},
    {"S, Y on a gamepad or the SPELLS button", "spells"},
    {"opens the spell menu; pick with keys or taps."},
    {""},  // 75
    {"- Shield: no damage in your next fight."},
    {"- Regeneration: faster healing for 30 s."},
    {"- Invisibility: unseen until your next fight."},
    {"- Teleport: jump to a random spot."},
    {""},  // 80
    {""},
    {"PAUSE MENU"},
    {""},
    {"Escape, Start on a gamepad or the menu", "pause"},
    {"button pauses: save (on a temple) or quit."},  // 85
    {"P, Back or a tap on the messages: the log.", "log"},
    {"Music: M mute, -/Keypad - down, =/Keypad + up", "music"},
    {""},
    {""},
    {"MONSTERS"},  // 90
    {""},
    {"Monsters grow stronger the deeper you go."},
    {"They hunt you down once they spot you."},
    {""},
    {"{{MONSTER_GRID}}"},  // 95
    {""},
    {""},
    {"TIPS"},
    {""},
    {"- Flee or retreat when your health is low."},  // 100
    {"- Save often by stepping onto the temple."},
    {"- Sacrificed gold is progress you keep."},
    {"- Click or tap a cell to walk, hold to look."},
    {"- The sword lies between depths 15 and 20."},
    {""},  // 105
    {""},
    {"Good luck, brave adventurer!"},
    {""},
    {""},
}};

// The line of that name; a name no line carries does not compile.
consteval size_t line_named(std::string_view name) {
    for (size_t i = 0; i < PAGE.size(); ++i) {
        // The first match wins, so a name given to two lines would leave the second one unchanged
        // by the key texts.
        if (PAGE[i].name == name)
            return i;
    }
    // Constant evaluation cannot go through a throw, so coming here stops the build instead of
    // raising anything at run time.
    throw "no line of the page has this name";
}

// Found by name, so lines can be inserted or moved in the page without touching these indices.
constexpr size_t WALK_LINE = line_named("walk");
constexpr size_t WALK_MORE_LINE = line_named("walk-more");
constexpr size_t ACT_LINE = line_named("act");
constexpr size_t ACT_MORE_LINE = line_named("act-more");
constexpr size_t FLEE_LINE = line_named("flee");
constexpr size_t SPELLS_LINE = line_named("spells");
constexpr size_t PAUSE_LINE = line_named("pause");
constexpr size_t MUSIC_LINE = line_named("music");
constexpr size_t LOG_LINE = line_named("log");

constexpr std::array<std::string_view, InstructionsScreen::LINE_COUNT> texts_of_page() {
    std::array<std::string_view, InstructionsScreen::LINE_COUNT> texts{};
    for (size_t i = 0; i < PAGE.size(); ++i)
        texts[i] = PAGE[i].text;
    return texts;
}

// The rule for body lines above, applied to texts built at run time. It is compared with
// std::string::size(), which counts bytes, so a key name with characters outside ASCII uses up
// more of it than it shows.
constexpr size_t MAX_BODY_LINE = 46;

// The written text describes the default keys.
bool is_default(const Host& host, Action action) {
    // Compares the names as they come, before shown() turns "Return" into "Enter"; the order of
    // the keys counts too if both sides are plain lists.
    return host.key_names(action) == default_key_names(action);
}

// A key's name as the page writes it: SDL's "Return" is the Enter key to a player.
std::string shown(const std::string& name) {
    return name == "Return" ? "Enter" : name;
}

// The first key bound to the action, or a dash when none is.
std::string first_key(const Host& host, Action action) {
    std::vector<std::string> names = host.key_names(action);
    // A dash keeps the sentence whole when the player has unbound the action.
    return names.empty() ? std::string("-") : shown(names.front());
}

// Every key bound to the action, joined by slashes, or a dash when none is.
std::string all_keys(const Host& host, Action action) {
    std::vector<std::string> names = host.key_names(action);
    if (names.empty())
        return "-";
    std::string joined = shown(names.front());
    for (size_t i = 1; i < names.size(); ++i)
        joined += "/" + shown(names[i]);
    return joined;
}

// The first wording that fits a body line; the last one when none does.
std::string fitting(std::initializer_list<std::string> wordings) {
    // Callers list their wordings from the fullest to the tersest, since the first that fits is
    // taken. At least one is needed, as the fallback reads the last element.
    for (const std::string& wording : wordings) {
        if (wording.size() <= MAX_BODY_LINE)
            return wording;
    }
    return *(wordings.end() - 1);
}

// prefix + as many of the names as fit the line (at least one), joined by ", "; the names
// that did not fit are left in `rest`.
std::string spill_line(std::string_view prefix, const std::vector<std::string>& names,
                       std::vector<std::string>& rest) {
    std::string line(prefix);
    // The first name goes in without a length test, so the line can pass the limit if that name is
    // very long, but it is never left without a key.
    line.append(names.empty() ? std::string("-") : shown(names.front()));
    size_t i = 1;
    for (; i < names.size(); ++i) {
        // Tried on a copy, so a name that is too long leaves the line as it was. After the 23
        // characters of "The ACT button, Space, " the keys Return, Keypad Enter and E bring it to
        // 28, 42 and 45; F1 would make 49 and goes to `rest` with all that follow it.
        std::string longer = line + ", " + shown(names[i]);
        if (longer.size() > MAX_BODY_LINE)
            break;
        line = std::move(longer);
    }
    // With no names at all `i` is still 1, and the min keeps the start of the range from passing
    // its end. The names in `rest` are raw, so the caller has to put them through shown() itself.
    rest.assign(names.begin() + static_cast<std::ptrdiff_t>(std::min(i, names.size())),
                names.end());
    return line;
}

// The walking keys that the first walking line does not name: letters together, the keypad
// as one, other keys by name. Nothing bound is left out.
std::string other_walk_keys(const Host& host, const Action (&directions)[8]) {
    // Three groups are gathered over all eight directions and joined at the end: named keys, then
    // single characters, then the keypad. With W and K for up, A, S and D for the other straight
    // ones, Y U B N for the diagonals and some keypad keys, the result is "K Y U B N, the keypad".
    std::vector<std::string> named;
    std::string letters;
    bool keypad = false;
    for (size_t d = 0; d < 8; ++d) {
        std::vector<std::string> names = host.key_names(directions[d]);
        // The first key of each of the four straight directions stands on the first line.
        for (size_t i = d < 4 ? 1 : 0; i < names.size(); ++i) {
            const std::string name = shown(names[i]);
            if (name.starts_with("Keypad "))
                keypad = true;
            else if (name.size() == 1)
                letters += (letters.empty() ? "" : " ") + name;
            else
                named.push_back(name);
        }
    }
    if (!letters.empty())
        named.push_back(letters);
    // A flag and not a list, so that eight keypad keys still take up one entry.
    if (keypad)
        named.push_back("the keypad");
    std::string joined;
    for (const std::string& item : named)
        joined += (joined.empty() ? "" : ", ") + item;
    return joined;
}

}  // namespace

const std::array<std::string_view, InstructionsScreen::LINE_COUNT>
    InstructionsScreen::INSTRUCTIONS = texts_of_page();

std::array<std::string, InstructionsScreen::LINE_COUNT> InstructionsScreen::text_for_keys(
    const Host& host) {
    std::array<std::string, LINE_COUNT> lines;
    // Starts from the written page, so each line not touched below keeps its default text.
    for (size_t i = 0; i < INSTRUCTIONS.size(); ++i)
        lines[i] = std::string(INSTRUCTIONS[i]);
    // The four straight directions first: the first line names their first keys.
    const Action directions[8] = {Action::UI_UP,        Action::UI_LEFT,      Action::UI_DOWN,
                                  Action::UI_RIGHT,     Action::UI_UP_LEFT,   Action::UI_UP_RIGHT,
                                  Action::UI_DOWN_LEFT, Action::UI_DOWN_RIGHT};
    // The two walking lines describe all eight directions together, so a single changed one has
    // both rewritten.
    bool default_walk = true;
    for (Action direction : directions)
        default_walk = default_walk && is_default(host, direction);
    if (!default_walk) {
        // In the order up, left, down, right, which the first wording spells out. W A S D gives
        // "Walk with W A S D (up left down right)", 38 characters; keys of more than 15 characters
        // in all fall back to a shorter wording.
        const std::string keys =
            first_key(host, Action::UI_UP) + " " + first_key(host, Action::UI_LEFT) + " " +
            first_key(host, Action::UI_DOWN) + " " + first_key(host, Action::UI_RIGHT);
        lines[WALK_LINE] = fitting(
            {"Walk with " + keys + " (up left down right)", "Walk with " + keys, "Walk: " + keys});
        const std::string more = other_walk_keys(host, directions);
        // Empty when no direction has a key beyond those on the first line, which also means the
        // diagonals have none; the line then tells how to walk diagonally without them.
        lines[WALK_MORE_LINE] = more.empty()
                                    ? std::string("or the pad; two keys at once walk diagonally.")
                                    : fitting({"also " + more + " or the pad", "also " + more});
    }
    if (!is_default(host, Action::UI_ACTION)) {
        std::vector<std::string> rest;
        lines[ACT_LINE] =
            spill_line("The ACT button, Space, ", host.key_names(Action::UI_ACTION), rest);
        // The keys that did not fit open the next line, and the wording after them shrinks as they
        // grow: the first three leave room for 6, 15 and 26 characters of keys. The last keeps the
        // keys alone, with the colon that leads into the list below.
        if (!rest.empty()) {
            std::string others = shown(rest.front());
            for (size_t i = 1; i < rest.size(); ++i)
                others += ", " + shown(rest[i]);
            lines[ACT_MORE_LINE] = fitting({others + " or A on a gamepad acts where you stand:",
                                            others + " or pad A acts where you stand:",
                                            others + " or pad A acts here:", others + ":"});
        } else {
            lines[ACT_MORE_LINE] = "or A on a gamepad acts where you stand:";
        }
    }
    // From here on the lines are rebuilt for the default keys as well, so their written text in
    // the page is always replaced. Each wording ends where the next line of the page picks up the
    // sentence, here with "or ACT," before "which reads FLEE while you fight."
    const std::string flee = all_keys(host, Action::UI_FLEE);
    lines[FLEE_LINE] = fitting({"To flee, press " + flee + ", B on a gamepad, or ACT,",
                                "To flee, press " + flee + ", B on a pad, or ACT,",
                                "To flee: " + flee + ", B on a pad, or ACT,"});
    const std::string spells = all_keys(host, Action::UI_SPELLS);
    lines[SPELLS_LINE] = fitting({spells + ", Y on a gamepad or the SPELLS button",
                                  spells + ", Y on a pad or the SPELLS button"});
    const std::string pause = all_keys(host, Action::UI_PAUSE);
    lines[PAUSE_LINE] = fitting(
        {pause + ", Start on a gamepad or the menu", pause + ", Start on a pad or the menu"});
    const std::string log = all_keys(host, Action::UI_LOG);
    lines[LOG_LINE] = fitting({log + ", Back or a tap on the messages: the log.",
                               log + " or Back on a pad: the message log."});
    const std::string mute = all_keys(host, Action::UI_MUTE);
    const std::string quieter = all_keys(host, Action::UI_VOLUME_DOWN);
    const std::string louder = all_keys(host, Action::UI_VOLUME_UP);
    // Three key lists share one line, so the wordings shorten quickly. With M, -/Keypad - and
    // =/Keypad + the first takes 53 characters and is passed over; the second takes 45 and is
    // used.
    lines[MUSIC_LINE] =
        fitting({"Music: " + mute + " mutes, " + quieter + " turns down, " + louder + " up.",
                 "Music: " + mute + " mute, " + quieter + " down, " + louder + " up",
                 "Music keys: " + mute + ", " + quieter + ", " + louder});
    return lines;
}

// The key texts are made here from the bindings of this moment; drawing reads the stored lines and
// does not ask the host for its keys again.
InstructionsScreen::InstructionsScreen(Host& host)
    : ScrollPage(host, LINE_HEIGHT), lines(text_for_keys(host)) {
    Resources& res = host.resources();
    header_image = res.load_texture("assets/instructions.png");
    // Sprites share their index with ENEMY_DATA, and the grid reads the names and descriptions by
    // that index too, so all of these must keep one order.
    for (size_t i = 0; i < ENEMY_DATA.size(); ++i)
        monster_sprites[i] =
            res.load_texture(std::string("assets/") + ENEMY_DATA[i].sprite + ".png");
    tile_chest = res.load_texture("assets/chest.png");
    tile_stairs = res.load_texture("assets/stairs.png");
    tile_temple = res.load_texture("assets/temple.png");
    tile_gold = res.load_texture("assets/gold.png");
}

// Matches the heading's exact text, so renaming one of these four in the page without changing it
// here loses its icon. Null means a heading drawn without one.
Texture InstructionsScreen::_get_header_tile(std::string_view header_text) const {
    if (header_text == "CHESTS")
        return tile_chest;
    if (header_text == "STAIRS")
        return tile_stairs;
    if (header_text == "THE TEMPLE")
        return tile_temple;
    if (header_text == "GOLD")
        return tile_gold;
    return nullptr;
}

Vec2 InstructionsScreen::header_image_size(double view_width, bool touch) {
    double width =
        touch ? Ui::TOUCH_COLUMN.w - 2 * TOUCH_CONTENT_MARGIN_X : view_width - 2 * CONTENT_MARGIN_X;
    // The height follows from the width in the picture's own proportions, so it is never
    // stretched; a wider view therefore also makes the content taller.
    return {width, width * HEADER_IMAGE_HEIGHT / HEADER_IMAGE_WIDTH};
}

double InstructionsScreen::monster_grid_height(bool touch) {
    auto count = static_cast<int64_t>(MONSTER_NAMES.size());
    const int64_t per_row = touch ? TOUCH_MONSTERS_PER_ROW : MONSTERS_PER_ROW;
    // Whole-number division rounded up, so a last row that is only partly filled gets its full
    // height: 10 monsters at 3 to a row give (10 + 2) / 3 = 4 rows.
    int64_t rows = (count + per_row - 1) / per_row;
    return static_cast<double>(rows) * (touch ? TOUCH_MONSTER_SPACING_Y : MONSTER_SPACING_Y) +
           MONSTER_GRID_PADDING;
}

double InstructionsScreen::_content_height(const Vec2& view) const {
    // The marker line counts as a line and again through the grid it stands for.
    const bool touch = _is_touch();
    // Has to add up the same parts that _draw_content steps through, or the scrolling would end
    // too early or run on past the text. The written table can stand for the shown lines because
    // both have LINE_COUNT entries.
    return HEADER_IMAGE_PADDING_TOP + header_image_size(view.x, touch).y + HEADER_IMAGE_GAP +
           static_cast<double>(INSTRUCTIONS.size()) * LINE_HEIGHT + monster_grid_height(touch);
}

void InstructionsScreen::_draw_content(Canvas& canvas, const Font& font, const Vec2& view) {
    const bool touch = _is_touch();
    Vec2 image = header_image_size(view.x, touch);
    double image_top = CONTENT_MARGIN_TOP + HEADER_IMAGE_PADDING_TOP - scroll_offset;
    double area_bottom = _content_bottom(view.y);
    // Drawn as soon as any part of it lies between the top margin and the bottom of the content
    // area. Its space is kept below even when the texture is missing, which agrees with
    // _content_height.
    if (header_image && image_top + image.y > CONTENT_MARGIN_TOP && image_top < area_bottom) {
        canvas.draw_texture_rect(
            header_image, {(view.x - image.x) / 2, image_top, image.x, image.y}, Colors::WHITE);
    }

    double y = image_top + image.y + HEADER_IMAGE_GAP;
    for (std::string_view line : lines) {
        if (line_kind(line) == LineKind::MARKER) {
            _draw_monster_grid(canvas, font, y, view);
            y += monster_grid_height(touch);
            // The grid's height takes the place of the line's, so the normal step at the end of
            // the loop must be skipped.
            continue;
        }
        if (_is_line_shown(y, view.y)) {
            Texture icon = line_kind(line) == LineKind::HEADING ? _get_header_tile(line) : nullptr;
            _draw_line(canvas, font, line, y, view.x, icon);
        }
        // Lines out of view advance y as well; it is the running position that places everything
        // after them.
        y += LINE_HEIGHT;
    }
}

void InstructionsScreen::_draw_monster_grid(Canvas& canvas, const Font& font, double top,
                                            const Vec2& view) {
    const bool touch = _is_touch();
    const int64_t per_row = touch ? TOUCH_MONSTERS_PER_ROW : MONSTERS_PER_ROW;
    // The touch layout's cells share the column's width.
    const double spacing_x =
        touch ? (Ui::TOUCH_COLUMN.w - 2 * TOUCH_CONTENT_MARGIN_X) / static_cast<double>(per_row)
              : MONSTER_SPACING_X;
    const double spacing_y = touch ? TOUCH_MONSTER_SPACING_Y : MONSTER_SPACING_Y;
    const double name_baseline = touch ? TOUCH_MONSTER_NAME_BASELINE : MONSTER_NAME_BASELINE;
    const double words_baseline = touch ? TOUCH_MONSTER_WORDS_BASELINE : MONSTER_WORDS_BASELINE;
    const int name_size = touch ? Ui::TOUCH_TEXT : MONSTER_NAME_FONT_SIZE;
    const int words_size = touch ? Ui::TOUCH_TEXT : MONSTER_WORDS_FONT_SIZE;
    double grid_width = static_cast<double>(per_row) * spacing_x;
    // Centres the full grid in the view and then goes half a cell in. For 3 cells of 100 in a view
    // of 400 the grid starts at 50 and the centres are 100, 200 and 300. A short last row fills
    // from the left and is not centred by itself.
    double first_centre = (view.x - grid_width) / 2 + spacing_x / 2;
    double area_bottom = _content_bottom(view.y);
    for (size_t i = 0; i < MONSTER_NAMES.size(); ++i) {
        auto index = static_cast<int64_t>(i);
        double centre = first_centre + static_cast<double>(index % per_row) * spacing_x;
        double icon_top = top + static_cast<double>(index / per_row) * spacing_y;
        // `top` already includes the scrolling, so cells can lie above or below the content area.
        // This skips those whose icon is wholly outside it; one partly inside is still drawn by
        // the desktop layout.
        if (icon_top + MONSTER_ICON_SIZE < CONTENT_MARGIN_TOP || icon_top > area_bottom)
            continue;
        // Nothing is clipped: the touch layout's cell shows whole or not at all, clear of CLOSE.
        if (touch && icon_top + words_baseline > area_bottom)
            continue;
        // Without a sprite the name and description are still drawn, at their usual places.
        if (monster_sprites[i]) {
            canvas.draw_texture_rect(
                monster_sprites[i],
                {centre - MONSTER_ICON_SIZE / 2, icon_top, MONSTER_ICON_SIZE, MONSTER_ICON_SIZE},
                Colors::WHITE);
        }
        // Both texts are centred within the cell, which begins half a spacing left of its centre.
        Ui::draw_text_centered_in(canvas, font, MONSTER_NAMES[i], centre - spacing_x / 2, spacing_x,
                                  icon_top + name_baseline, name_size, BODY_COLOR);
        Ui::draw_text_centered_in(canvas, font, ENEMY_DATA[i].description, centre - spacing_x / 2,
                                  spacing_x, icon_top + words_baseline, words_size,
                                  BODY_COLOR.with_alpha(0.8));
    }
}
