/*
 * Produces repeatable random numbers: next_u32 advances the state, and the other draws are built
 * on it. The same seed followed by the same calls gives the same values, so adding or reordering a
 * draw changes those after it.
 */
#include "platform/random.h"

#include <chrono>

namespace {

constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;
constexpr uint64_t STREAM = 1442695040888963407ULL;

std::function<uint64_t()>& entropy_source() {
    static std::function<uint64_t()> source;
    return source;
}

uint64_t clock_entropy() {
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<uint64_t>(now) * 0x9E3779B97F4A7C15ULL;
}

}  // namespace

void Random::seed(uint64_t seed_value) {
    _state = 0;
    // The increment must be odd for the generator to run through its full period.
    _increment = STREAM | 1ULL;
    next_u32();
    _state += seed_value;
    next_u32();
}

void Random::reseed_from_clock() {
    auto& source = entropy_source();
    seed(source ? source() : clock_entropy());
}

uint32_t Random::next_u32() {
    uint64_t old = _state;
    _state = old * MULTIPLIER + _increment;
    auto xorshifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
    auto rot = static_cast<uint32_t>(old >> 59U);
    // The mask keeps the left shift below 32: with rot 0 both shifts are 0 and the value is
    // unchanged.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31U));
}

// Uniform in [0, span) by rejection, so no value is favoured.
uint64_t Random::_bounded(uint64_t span) {
    if (span <= 1)
        return 0;
    if (span <= 0xFFFFFFFFULL) {
        auto bound = static_cast<uint32_t>(span);
        // This is 2^32 mod bound. For bound 6 it is 4, so draws 0 to 3 are thrown away and the
        // rest divide evenly by six.
        uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
        for (;;) {
            uint32_t r = next_u32();
            if (r >= threshold)
                return r % bound;
        }
    }
    uint64_t threshold = (0 - span) % span;
    for (;;) {
        uint64_t r = (static_cast<uint64_t>(next_u32()) << 32U) | next_u32();
        if (r >= threshold)
            return r % span;
    }
}

int64_t Random::range_int(int64_t a, int64_t b) {
    if (b <= a)
        return a;
    // Unsigned arithmetic avoids signed overflow on wide ranges; -3 to 3 gives a span of 7.
    uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a) + 1;
    if (span == 0) {  // the whole 64-bit range
        return static_cast<int64_t>((static_cast<uint64_t>(next_u32()) << 32U) | next_u32());
    }
    return static_cast<int64_t>(static_cast<uint64_t>(a) + _bounded(span));
}

size_t Random::index(size_t count) {
    return static_cast<size_t>(_bounded(count));
}

double Random::real() {
    return next_u32() * (1.0 / 4294967296.0);
}

double Random::range_real(double a, double b) {
    return a + (b - a) * real();
}

void Random::set_entropy_source(std::function<uint64_t()> source) {
    entropy_source() = std::move(source);
}

// Starts from seed 0, so draws repeat from run to run until it is reseeded.
Random& rng() {
    static Random generator(0);
    return generator;
}
