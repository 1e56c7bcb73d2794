/*
 * Maps a tween's linear progress to eased progress with one closed formula per ease, and keeps no
 * state between calls.
 */
#include "engine/tween/tween_types.h"

#include <cmath>
#include <numbers>

namespace engine {

float EaseValue(Ease e, float t) {
  // The formulas below rely on this clamp: OutQuad at t = 2.5 would otherwise give 2.5 * -0.5 =
  // -1.25.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  constexpr float kBack = 1.70158f;
  constexpr float kBack1 = kBack + 1.0f;
  switch (e) {
    case Ease::Linear:
    case Ease::Curve:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad: {
      if (t < 0.5f) return 2.0f * t * t;
      // Both halves meet at 0.5: here t = 0.5 gives u = 1 and 1 - 1/2 = 0.5.
      const float u = -2.0f * t + 2.0f;
      return 1.0f - u * u / 2.0f;
    }
    case Ease::InBack:
      return kBack1 * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + kBack1 * u * u * u + kBack * u * u;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutSine:
      return -(std::cos(std::numbers::pi_v<float> * t) - 1.0f) / 2.0f;
  }
  return t;
}

}  // namespace engine
