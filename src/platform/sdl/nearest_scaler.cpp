/*
 * Works out once, for each destination column and row, which source column or row it shows, then
 * enlarges pictures by looking these tables up. The tables also give the destination's size, so
 * set_sizes comes first; before it there is nothing to write. Both tables rise or stay level,
 * which lets the range queries search them by halves.
 */
#include "platform/sdl/nearest_scaler.h"

#include <algorithm>
#include <cstring>

namespace {
// SDL's nearest stretch of `src` steps onto `dst`, then down by the whole factor `via`.
void sample(std::vector<int>& out, int src, int dst, int via) {
    out.resize(size_t(std::max(dst, 0)));
    if (dst <= 0 || src <= 0)
        return;
    // From 2 to 3 with via 1, inc is 131072 / 3 = 43690 and pos runs 21845, 65535, 109225, so the
    // indexes are 0, 0, 1. src * via must stay below 32768 for the shift to fit an int.
    const int inc = ((src * via) << 16) / dst;
    int pos = inc / 2;
    for (int& index : out) {
        index = std::min((pos >> 16) / via, src - 1);
        pos += inc;
    }
}
}  // namespace

void NearestScaler::set_sizes(int src_w, int src_h, int dst_w, int dst_h, int via) {
    via = std::max(via, 1);
    sample(_columns, src_w, dst_w, via);
    sample(_rows, src_h, dst_h, via);
}

std::pair<int, int> NearestScaler::rows_showing(int top, int bottom) const {
    // With rows 0, 0, 1, asking for [1, 2) gives [2, 3); a source row that is never shown gives an
    // empty range.
    const auto first = std::lower_bound(_rows.begin(), _rows.end(), top);
    const auto last = std::lower_bound(first, _rows.end(), bottom);
    return {int(first - _rows.begin()), int(last - _rows.begin())};
}

std::pair<int, int> NearestScaler::columns_showing(int left, int right) const {
    const auto first = std::lower_bound(_columns.begin(), _columns.end(), left);
    const auto last = std::lower_bound(first, _columns.end(), right);
    return {int(first - _columns.begin()), int(last - _columns.begin())};
}

void NearestScaler::scale_rows(const Uint32* src, int src_pitch, Uint32* dst, int dst_pitch,
                               int first, int last, int from, int to) const {
    from = std::max(from, 0);
    to = to < 0 ? dst_w() : std::min(to, dst_w());
    if (from >= to)
        return;
    const size_t width = size_t(to - from);
    const int* columns = _columns.data() + from;
    dst += from;
    const auto* src_bytes = reinterpret_cast<const Uint8*>(src);
    auto* dst_bytes = reinterpret_cast<Uint8*>(dst);
    const Uint32* previous = nullptr;
    for (int y = std::max(first, 0); y < std::min(last, dst_h()); ++y) {
        auto* out = reinterpret_cast<Uint32*>(dst_bytes + ptrdiff_t(y) * dst_pitch);
        // The first row written is always sampled, since the row above it may not have been
        // written by this call.
        if (previous && _rows[size_t(y)] == _rows[size_t(y - 1)]) {
            // A source row shown twice is copied, not sampled again.
            std::memcpy(out, previous, width * 4);
        } else {
            const auto* in = reinterpret_cast<const Uint32*>(
                src_bytes + ptrdiff_t(_rows[size_t(y)]) * src_pitch);
            for (size_t x = 0; x < width; ++x)
                out[x] = in[columns[x]];
        }
        previous = out;
    }
}
