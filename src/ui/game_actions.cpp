/*
 * Holds the shared fallbacks of unwired overlays, each built on first use.
 */
#include "ui/game_actions.h"

const Player& GameActions::hero() const {
    static const Player FRESH;
    return FRESH;
}

namespace Ui {
GameActions& no_actions() {
    static GameActions none;
    return none;
}
}  // namespace Ui
