/*
 * Keeps keys sorted by time and evaluates the curve by binary search for the segment around t,
 * then cubic Hermite blending of its two keys. The constructor and AddKey maintain the order that
 * this search depends on.
 */
#include "engine/tween/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
  // Stable, so keys with equal times keep their given order; AddKey likewise inserts after its
  // equals.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear01() {
  return AnimationCurve({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

void AnimationCurve::AddKey(const Key& key) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Key& k) { return t < k.time; });
  keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; the segment is [next - 1, next].
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& a = *(next - 1);
  const Key& b = *next;
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float s = (t - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so span scales them to the segment's 0..1 range.
  // Linear01 at 0.5 gives 0.125 + 0.5 - 0.125 = 0.5.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

float AnimationCurve::EvaluateNormalized(float t) const {
  if (keys_.empty()) return 0.0f;
  const float t0 = keys_.front().time;
  const float t1 = keys_.back().time;
  if (t <= 0.0f) return Evaluate(t0);
  if (t >= 1.0f) return Evaluate(t1);
  return Evaluate(t0 + (t1 - t0) * t);
}

}  // namespace engine
