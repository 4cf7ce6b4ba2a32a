/*
 * Fills black, part-transparent bars across the full view width, stepping down by a gap that must
 * stay positive.
 */
#include "scanline_overlay.h"

#include "game_config.h"

void ScanlineOverlay::draw(Canvas& canvas) {
    const Vec2 view = _host.view_size();
    const Color stripe = Colors::BLACK.with_alpha(GameConfig::SCANLINE_OPACITY);
    for (double y = 0.0; y < view.y; y += GameConfig::SCANLINE_GAP)
        canvas.fill_rect({0.0, y, view.x, GameConfig::SCANLINE_HEIGHT}, stripe);
}
