#pragma once

// How a failed assertion shows the values the tests compare: by their fields and names, not
// as raw bytes. Found by argument-dependent lookup, so each lives beside its type's namespace
// (the global one).
#include <ostream>

#include "combat.h"
#include "enemy.h"
#include "game_config.h"
#include "platform/input.h"
#include "platform/types.h"
#include "save_manager.h"

void PrintTo(const Color& c, std::ostream* os);
void PrintTo(const Vec2& v, std::ostream* os);
void PrintTo(const Rect& r, std::ostream* os);
void PrintTo(const GridPos& p, std::ostream* os);
void PrintTo(Action a, std::ostream* os);
void PrintTo(Key k, std::ostream* os);
void PrintTo(InputType t, std::ostream* os);
void PrintTo(const InputEvent& e, std::ostream* os);
void PrintTo(EnemyType t, std::ostream* os);
void PrintTo(CombatResult r, std::ostream* os);
void PrintTo(const LootRecord& l, std::ostream* os);
void PrintTo(const SlotInfo& s, std::ostream* os);
