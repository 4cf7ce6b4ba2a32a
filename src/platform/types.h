#pragma once

// Plain value types shared by the game and every back end.

struct Color {
    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
    double a = 1.0;

    constexpr bool operator==(const Color&) const = default;
    constexpr Color with_alpha(double alpha) const { return {r, g, b, alpha}; }
};

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr bool operator==(const Vec2&) const = default;
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
};

// Pixels; contains a point when left <= x < left + w and top <= y < top + h.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;

    constexpr bool operator==(const Rect&) const = default;
    constexpr bool empty() const { return w <= 0.0 || h <= 0.0; }
    constexpr bool contains(const Vec2& p) const {
        return !empty() && p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
};

// The X11 colours the game names.
namespace Colors {
inline constexpr Color WHITE{1.0, 1.0, 1.0, 1.0};
inline constexpr Color BLACK{0.0, 0.0, 0.0, 1.0};
inline constexpr Color TRANSPARENT{0.0, 0.0, 0.0, 0.0};
inline constexpr Color GRAY{190.0 / 255, 190.0 / 255, 190.0 / 255, 1.0};
inline constexpr Color LIGHT_GRAY{211.0 / 255, 211.0 / 255, 211.0 / 255, 1.0};
inline constexpr Color DARK_GRAY{169.0 / 255, 169.0 / 255, 169.0 / 255, 1.0};
inline constexpr Color RED{1.0, 0.0, 0.0, 1.0};
inline constexpr Color DARK_RED{139.0 / 255, 0.0, 0.0, 1.0};
inline constexpr Color INDIAN_RED{205.0 / 255, 92.0 / 255, 92.0 / 255, 1.0};
inline constexpr Color GREEN{0.0, 1.0, 0.0, 1.0};
inline constexpr Color LIGHT_GREEN{144.0 / 255, 238.0 / 255, 144.0 / 255, 1.0};
inline constexpr Color LIME_GREEN{50.0 / 255, 205.0 / 255, 50.0 / 255, 1.0};
inline constexpr Color BLUE{0.0, 0.0, 1.0, 1.0};
inline constexpr Color LIGHT_BLUE{173.0 / 255, 216.0 / 255, 230.0 / 255, 1.0};
inline constexpr Color CYAN{0.0, 1.0, 1.0, 1.0};
inline constexpr Color GOLD{1.0, 215.0 / 255, 0.0, 1.0};
inline constexpr Color YELLOW{1.0, 1.0, 0.0, 1.0};
inline constexpr Color ORANGE{1.0, 165.0 / 255, 0.0, 1.0};
inline constexpr Color BROWN{165.0 / 255, 42.0 / 255, 42.0 / 255, 1.0};
inline constexpr Color MEDIUM_PURPLE{147.0 / 255, 112.0 / 255, 219.0 / 255, 1.0};
inline constexpr Color MEDIUM_ORCHID{186.0 / 255, 85.0 / 255, 211.0 / 255, 1.0};
}  // namespace Colors
