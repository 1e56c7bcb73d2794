#include "engine/input/box_collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

std::optional<float> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
  const Mat4 world = transform().LocalToWorldMatrix();
  // A box squashed flat (scaled to zero, e.g. while popping in) has no inside.
  if (std::abs(glm::determinant(glm::mat3(world))) < 1e-9f) return std::nullopt;
  const Mat4 inv = glm::inverse(world);
  // Not normalised: a parameter t along the local ray is the same t along the
  // world ray, so distances stay in world units.
  const Vec3 o = Vec3(inv * Vec4(ray.origin, 1.0f));
  const Vec3 d = Vec3(inv * Vec4(ray.direction, 0.0f));
  const Vec3 lo = center_ - size_ * 0.5f;
  const Vec3 hi = center_ + size_ * 0.5f;
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return std::nullopt;
      continue;
    }
    float t0 = (lo[i] - o[i]) / d[i];
    float t1 = (hi[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    tEnter = std::max(tEnter, t0);
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return std::nullopt;
  }
  if (tEnter < 0.0f || tEnter > maxDistance) return std::nullopt;
  return tEnter;
}

}  // namespace engine
