#include "ui/instructions_screen.h"

#include <cctype>
#include <string>

// Headings are short capitals; each is followed by a blank line, sections are two blank lines
// apart, and no body line is wider than 46 characters, so no line ever needs wrapping.
const std::array<std::string_view, 110> InstructionsScreen::INSTRUCTIONS = {
    "",  // 0
    "HOW TO PLAY",
    "",
    "Deep below lies the legendary Sword of",
    "Mirethul. Find it and bring it to the light!",
    "",  // 5
    "",
    "MOVEMENT",
    "",
    "Walk with the arrow keys, the keypad, the",
    "keys h j k l y u b n or the pad on the right.",  // 10
    "",
    "Hold a direction to keep walking.",
    "",
    "",
    "ACT BUTTON",  // 15
    "",
    "The ACT button on the right, Space, Enter, E",
    "or A on a gamepad acts where you stand:",
    "",
    "- on stairs, it takes you one level down;",  // 20
    "- on a chest, it asks whether to open it.",
    "",
    "",
    "COMBAT",
    "",  // 25
    "Walk into a monster to fight it: dice rounds",
    "run by themselves, potions are drunk for you.",
    "",
    "To flee, press F, B on a gamepad, or ACT,",
    "which reads FLEE while you fight.",  // 30
    "",
    "",
    "THE TEMPLE",
    "",
    "The glowing temple is a safe haven. Step on",  // 35
    "it to save the game; wounds heal faster there.",
    "",
    "Monsters stand still while you are on it.",
    "",
    "",  // 40
    "STAIRS",
    "",
    "Stairs lead deeper, closer to the sword.",
    "",
    "Stand on them and press ACT to go down.",  // 45
    "There is no way back up.",
    "",
    "",
    "CHESTS",
    "",  // 50
    "Chests hold gold and a treasure, but some",
    "are trapped and cost half your health.",
    "",
    "- A scroll adds a charge to a spell.",
    "- A magic map shows the whole level.",  // 55
    "- Clairvoyance shows the monsters, the",
    "  stairs, the temple, chests and gold.",
    "",
    "Stand on a chest and press ACT to open it.",
    "",  // 60
    "",
    "GOLD",
    "",
    "You can carry up to 100 gold. Sacrifice it",
    "at the temple for as much experience.",  // 65
    "",
    "Dying takes you back to your last save,",
    "so bring your gold to the temple often.",
    "",
    "",  // 70
    "SPELLS",
    "",
    "S or the SPELLS button opens the spell menu;",
    "pick a spell with the keys, a click or a tap.",
    "",  // 75
    "- Shield: no damage in your next fight.",
    "- Regeneration: faster healing for 30 s.",
    "- Invisibility: unseen until your next fight.",
    "- Teleport: jump to a random spot.",
    "",  // 80
    "",
    "PAUSE MENU",
    "",
    "Escape, the menu button at the top right or",
    "Start on a gamepad pauses the game.",  // 85
    "",
    "Save there on a temple, or quit to the title.",
    "",
    "",
    "MONSTERS",  // 90
    "",
    "Monsters grow stronger the deeper you go.",
    "They hunt you down once they spot you.",
    "",
    "{{MONSTER_GRID}}",  // 95
    "",
    "",
    "TIPS",
    "",
    "- Flee or retreat when your health is low.",  // 100
    "- Save often by stepping onto the temple.",
    "- Sacrificed gold is progress you keep.",
    "- Deeper levels hold stronger monsters.",
    "- The sword lies between depths 15 and 20.",
    "",  // 105
    "",
    "Good luck, brave adventurer!",
    "",
    "",
};

InstructionsScreen::InstructionsScreen(Host& host) : ScrollPage(host, LINE_HEIGHT) {
    Resources& res = host.resources();
    header_image = res.load_texture("assets/instructions.png");
    for (size_t i = 0; i < MONSTER_NAMES.size(); ++i) {
        std::string name(MONSTER_NAMES[i]);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        monster_sprites[i] = res.load_texture("assets/" + name + ".png");
    }
    tile_chest = res.load_texture("assets/chest.png");
    tile_stairs = res.load_texture("assets/stairs.png");
    tile_temple = res.load_texture("assets/temple.png");
    tile_gold = res.load_texture("assets/gold.png");
}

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

Vec2 InstructionsScreen::header_image_size(double view_width) {
    double width = view_width - 2 * CONTENT_MARGIN_X;
    return {width, width * HEADER_IMAGE_HEIGHT / HEADER_IMAGE_WIDTH};
}

double InstructionsScreen::monster_grid_height() {
    auto count = static_cast<int64_t>(MONSTER_NAMES.size());
    int64_t rows = (count + MONSTERS_PER_ROW - 1) / MONSTERS_PER_ROW;
    return static_cast<double>(rows) * MONSTER_SPACING_Y + MONSTER_GRID_PADDING;
}

double InstructionsScreen::_content_height(const Vec2& view) const {
    // The marker line counts as a line and again through the grid it stands for.
    return HEADER_IMAGE_PADDING_TOP + header_image_size(view.x).y + HEADER_IMAGE_GAP +
           static_cast<double>(INSTRUCTIONS.size()) * LINE_HEIGHT + monster_grid_height();
}

void InstructionsScreen::_draw_content(Canvas& canvas, const Font& font, const Vec2& view) {
    Vec2 image = header_image_size(view.x);
    double image_top = CONTENT_MARGIN_TOP + HEADER_IMAGE_PADDING_TOP - scroll_offset;
    double area_bottom = view.y - CONTENT_MARGIN_BOTTOM;
    if (header_image && image_top + image.y > CONTENT_MARGIN_TOP && image_top < area_bottom) {
        canvas.draw_texture_rect(
            header_image, {(view.x - image.x) / 2, image_top, image.x, image.y}, Colors::WHITE);
    }

    double y = image_top + image.y + HEADER_IMAGE_GAP;
    for (std::string_view line : INSTRUCTIONS) {
        if (line_kind(line) == LineKind::MARKER) {
            _draw_monster_grid(canvas, font, y, view);
            y += monster_grid_height();
            continue;
        }
        if (_is_line_shown(y, view.y)) {
            Texture icon = line_kind(line) == LineKind::HEADING ? _get_header_tile(line) : nullptr;
            _draw_line(canvas, font, line, y, view.x, icon);
        }
        y += LINE_HEIGHT;
    }
}

void InstructionsScreen::_draw_monster_grid(Canvas& canvas, const Font& font, double top,
                                            const Vec2& view) {
    double grid_width = static_cast<double>(MONSTERS_PER_ROW) * MONSTER_SPACING_X;
    double first_centre = (view.x - grid_width) / 2 + MONSTER_SPACING_X / 2;
    double area_bottom = view.y - CONTENT_MARGIN_BOTTOM;
    for (size_t i = 0; i < MONSTER_NAMES.size(); ++i) {
        auto index = static_cast<int64_t>(i);
        double centre =
            first_centre + static_cast<double>(index % MONSTERS_PER_ROW) * MONSTER_SPACING_X;
        double icon_top = top + static_cast<double>(index / MONSTERS_PER_ROW) * MONSTER_SPACING_Y;
        if (icon_top + MONSTER_ICON_SIZE < CONTENT_MARGIN_TOP || icon_top > area_bottom)
            continue;
        if (monster_sprites[i]) {
            canvas.draw_texture_rect(
                monster_sprites[i],
                {centre - MONSTER_ICON_SIZE / 2, icon_top, MONSTER_ICON_SIZE, MONSTER_ICON_SIZE},
                Colors::WHITE);
        }
        Ui::draw_text_centered_in(canvas, font, MONSTER_NAMES[i], centre - MONSTER_SPACING_X / 2,
                                  MONSTER_SPACING_X, icon_top + MONSTER_NAME_BASELINE,
                                  MONSTER_NAME_FONT_SIZE, BODY_COLOR);
    }
}
