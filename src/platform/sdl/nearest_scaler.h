#pragma once

#include <SDL2/SDL.h>

#include <utility>
#include <vector>

// The view enlarged onto a bigger picture by nearest pixels, row by row, sampled exactly as SDL's
// own stretch samples (16.16 fixed point, from the middle of the first step), optionally through
// a whole factor first, as the renderer's two-step enlargement between whole factors does.
class NearestScaler {
  public:
    // A `src_w` x `src_h` picture onto `dst_w` x `dst_h`, through `via` times its size first.
    void set_sizes(int src_w, int src_h, int dst_w, int dst_h, int via = 1);
    int dst_w() const { return int(_columns.size()); }
    int dst_h() const { return int(_rows.size()); }
    // Destination rows [first, last) show source rows [top, bottom) and only those.
    std::pair<int, int> rows_showing(int top, int bottom) const;
    // Destination columns [first, last) show source columns [left, right) and only those.
    std::pair<int, int> columns_showing(int left, int right) const;
    // Writes destination rows [first, last), columns [from, to) (all by default), into `dst`
    // (the destination's top left pixel, `dst_pitch` bytes a row) from `src` (32-bit pixels,
    // `src_pitch` bytes a row).
    void scale_rows(const Uint32* src, int src_pitch, Uint32* dst, int dst_pitch, int first,
                    int last, int from = 0, int to = -1) const;

  private:
    std::vector<int> _columns;  // the source column of each destination column
    std::vector<int> _rows;     // the source row of each destination row
};
