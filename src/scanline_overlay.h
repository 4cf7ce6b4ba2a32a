#pragma once

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/layer.h"

// Dark horizontal stripes over everything the game screen and its buttons paint. Painted once
// when attached; the game screen's own redraws leave it alone.
class ScanlineOverlay : public Layer {
  public:
    // The stripes cover the host's view size at paint time.
    explicit ScanlineOverlay(const Host& host) : _host(host) {}

    void draw(Canvas& canvas) override;
    // Asks for a repaint over the then current view size.
    void refresh() { queue_redraw(); }

  private:
    const Host& _host;
};
