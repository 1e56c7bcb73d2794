/*
 * A small value type for colours, with named constants, conversion from bytes, tinting by
 * multiplication and blending. Only Lerp limits an input, and that is its t; channels are stored
 * as given, so keeping them in 0..1 is up to the caller.
 */
#pragma once
#include <algorithm>

namespace engine {

// A linear RGBA colour, each channel 0..1.
struct Color {
  // The default is opaque white, which leaves a colour unchanged when multiplied with it.
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Yellow() { return {1.0f, 0.92f, 0.016f, 1.0f}; }
  // From 0..255 channels, e.g. FromBytes(255, 200, 0).
  static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
    // The float divisor avoids integer division, which would turn 200 / 255 into 0 instead of
    // about 0.784.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Channel-wise interpolation; t is clamped to 0..1.
  static Color Lerp(const Color& from, const Color& to, float t) {
    // An overshooting ease can pass t above 1; the clamp stops the blend at `to`.
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
  }

  friend constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  // Alpha is scaled too: White() * 0.5f is half-transparent grey. Use WithAlpha to restore the
  // alpha.
  friend constexpr Color operator*(const Color& x, float k) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine
