// Colours: 8-bit RGB for node tints, 8-bit RGBA for vertices, float RGBA for clear colours.
#pragma once

#include <cstdint>

namespace engine {

// Three plain colour value types that convert into one another. Conversions from Color3B are
// implicit and make the result opaque unless told otherwise; the remaining ones, which drop alpha
// or switch between byte and float channels, must be spelled out. The forward declarations let
// Color3B name the two types defined after it.
struct Color4B;
struct Color4F;

// A node's own colour (0-255 per channel); multiplied into its texture or vertex colours.
struct Color3B {
    // White is the neutral tint: multiplying by it leaves the texture or vertex colour unchanged.
    uint8_t r = 255, g = 255, b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Explicit because the alpha channel is lost.
    explicit Color3B(const Color4B& color);
    explicit Color3B(const Color4F& color);

    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B BLUE;
    static const Color3B GREEN;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

struct Color4B {
    // Unlike Color3B, the default is fully transparent black.
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Color3B(10, 20, 30) becomes (10, 20, 30, 255).
    constexpr Color4B(const Color3B& c, uint8_t aa = 255) : r(c.r), g(c.g), b(c.b), a(aa) {}  // NOLINT
    explicit Color4B(const Color4F& color);

    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
    static const Color4B RED;
    static const Color4B GREEN;
    static const Color4B BLUE;
};

struct Color4F {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    Color4F(const Color3B& c, float aa = 1.0f);  // NOLINT: implicit like Color4B's
    explicit Color4F(const Color4B& c);

    // Exact float comparison: channels that differ only by rounding make two colours unequal.
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE;
    static const Color4F BLACK;
};

}  // namespace engine
