#pragma once

#include <array>
#include <cstdint>

#include "platform/types.h"
#include "player.h"

// Everything that makes one spell, in the spell menu's order. A new spell is one more row
// here and its effect beside the others in game_tiles.cpp (and its charge counter in Player
// when it has none yet).
struct SpellKind {
    const char* name;          // the spell menu's label, "SHIELD"
    const char* scroll_name;   // in the scroll's messages, "Shield"
    const char* article;       // before the scroll's name: "a" or "an"
    int64_t Player::*charges;  // read when needed; nobody keeps a copy
    bool (Player::*cast)();    // spends one charge, reports whether it could
    Color colour;              // the scroll's colour in messages
    const char* description;   // under the label in the spell menu
    int64_t chest_weight;      // shares of a chest's treasure draw
    int64_t fight_weight;      // shares of a defeated monster's scroll
};

inline constexpr auto SPELLS = std::to_array<SpellKind>({
    {"SHIELD", "Shield", "a", &Player::spell_shield, &Player::cast_shield, Colors::CYAN,
     "Invulnerable for one fight", 1, 1},
    {"TELEPORT", "Teleport", "a", &Player::spell_teleport, &Player::cast_teleport,
     Colors::MEDIUM_PURPLE, "Warp to a random location", 1, 1},
    {"REGENERATION", "Regeneration", "a", &Player::spell_regeneration, &Player::cast_regeneration,
     Colors::LIGHT_GREEN, "Double healing rate (stacks)", 1, 1},
    {"INVISIBILITY", "Invisibility", "an", &Player::spell_invisibility, &Player::cast_invisibility,
     Colors::LIGHT_BLUE, "Monsters ignore you", 1, 0},
});

inline constexpr size_t SPELL_COUNT = SPELLS.size();

// The two treasures of a chest that are not scrolls, drawn after the scrolls' shares.
inline constexpr int64_t CHEST_OTHER_TREASURES = 2;

constexpr int64_t chest_treasure_shares() {
    int64_t total = CHEST_OTHER_TREASURES;
    for (const SpellKind& spell : SPELLS)
        total += spell.chest_weight;
    return total;
}

constexpr int64_t fight_scroll_shares() {
    int64_t total = 0;
    for (const SpellKind& spell : SPELLS)
        total += spell.fight_weight;
    return total;
}

// Which row a draw in [0, total shares) falls on, walking the rows' shares in order; the
// row count when it falls past them (a chest's other treasures).
template <int64_t SpellKind::*weight>
constexpr size_t spell_for_share(int64_t draw) {
    for (size_t i = 0; i < SPELLS.size(); ++i) {
        if (draw < SPELLS[i].*weight)
            return i;
        draw -= SPELLS[i].*weight;
    }
    return SPELLS.size();
}

static_assert(fight_scroll_shares() > 0, "a monster must be able to drop some scroll");
