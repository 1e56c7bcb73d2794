#pragma once
#include <vector>

namespace engine {

// A designer's curve: keys of (time, value, inTangent, outTangent) joined by
// cubic Hermite segments. Outside its keys it holds the first or last value.
// An infinite tangent makes the segment a step (holds the left key's value).
class AnimationCurve {
 public:
  struct Key {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
  };

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Key> keys);

  // The straight line from (0, 0) to (1, 1).
  static AnimationCurve Linear01();
  // Flat tangents at both ends: a smooth S from (t0, v0) to (t1, v1).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Value at time t; 0 for a curve without keys.
  float Evaluate(float t) const;
  // Value at fraction t (0..1) of the span between the first and last key;
  // this is how a curve works as a tween's ease.
  float EvaluateNormalized(float t) const;

  // Inserts a key, keeping the keys in time order.
  void AddKey(const Key& key);
  const std::vector<Key>& Keys() const { return keys_; }
  bool Empty() const { return keys_.empty(); }

 private:
  std::vector<Key> keys_;
};

}  // namespace engine
