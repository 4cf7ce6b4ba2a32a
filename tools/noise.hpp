#pragma once

// The painters' value noise and random numbers, shared by the asset maker and the browser
// build, which paints the parchment at load time instead of downloading it.

#include <cmath>
#include <cstdint>

namespace tools {

// Our own hash and generator: std distributions differ between standard libraries, and every
// painted byte must come out the same everywhere.
inline uint32_t hash_point(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
                 static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

inline double lattice(int x, int y, uint32_t seed) {
    return hash_point(x, y, seed) / 4294967296.0;
}

inline double value_noise(double x, double y, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const double fx = smooth(x - x0);
    const double fy = smooth(y - y0);
    const double top =
        lattice(x0, y0, seed) + (lattice(x0 + 1, y0, seed) - lattice(x0, y0, seed)) * fx;
    const double bottom = lattice(x0, y0 + 1, seed) +
                          (lattice(x0 + 1, y0 + 1, seed) - lattice(x0, y0 + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// Fractal noise in [0, 1).
inline double fbm(double x, double y, uint32_t seed, int octaves) {
    double sum = 0.0;
    double amplitude = 0.5;
    double norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * value_noise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / norm;
}

class Prng {
  public:
    explicit Prng(uint64_t seed) : _state(seed) {}
    uint32_t next() {
        // SplitMix64, high half.
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    double real() { return next() / 4294967296.0; }
    int range(int low, int high) { return low + static_cast<int>(real() * (high - low + 1)); }

  private:
    uint64_t _state;
};

}  // namespace tools
