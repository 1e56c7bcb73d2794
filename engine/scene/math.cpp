/*
 * Converts between Euler angles in degrees and quaternions, and builds rotations that face a
 * direction.
 */
#include "engine/scene/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quat EulerToQuat(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 QuatToEuler(const Quat& q) {
  // Inverse of EulerToQuat (y * x * z order).
  const Mat4 m = glm::mat4_cast(q);
  float x, y, z;
  // glm indexes m[column][row]; with the y * x * z order this element is -sin(x).
  const float sx = -m[2][1];
  x = std::asin(std::clamp(sx, -1.0f, 1.0f));
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = ±90° y and z turn about the same axis, so z is set to 0 and y carries the whole
    // turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  Vec3 deg = glm::degrees(Vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    // Keeps angles non-negative: -90 becomes 270.
    if (deg[i] < 0.0f) deg[i] += 360.0f;
  }
  return deg;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return QuatIdentity();
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  // A forward parallel to up gives no right vector, so world z stands in for up.
  if (glm::length2(r) < 1e-12f) r = glm::cross(Vec3(0, 0, 1), f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace engine
