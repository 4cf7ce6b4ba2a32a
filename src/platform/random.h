#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The game's one pseudo-random generator: our own PCG32 and range reduction, so a seed gives
// the same draws on every compiler and standard library (saves store only a floor's seed).
class Random {
  public:
    explicit Random(uint64_t seed_value = 0) { seed(seed_value); }

    void seed(uint64_t seed_value);
    // Reseeds from the entropy source: the clock by default, a seeded stream in replays.
    void reseed_from_clock();

    uint32_t next_u32();
    // Uniform integer in [a, b], both ends included; a when b < a.
    int64_t range_int(int64_t a, int64_t b);
    // Uniform index in [0, count); 0 when count is 0.
    size_t index(size_t count);
    // Uniform real in [0, 1).
    double real();
    // Uniform real in [a, b).
    double range_real(double a, double b);

    template <typename T>
    const T& element(const std::vector<T>& items) {
        return items[index(items.size())];
    }

    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            size_t j = index(i);
            std::swap(items[i - 1], items[j]);
        }
    }

    // Replaces where reseed_from_clock takes its seeds; an empty function restores the clock.
    static void set_entropy_source(std::function<uint64_t()> source);

  private:
    uint64_t _bounded(uint64_t span);

    uint64_t _state = 0;
    uint64_t _increment = 1;
};

// The generator every game rule draws from.
Random& rng();
