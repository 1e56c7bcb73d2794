#pragma once
// Vector and rotation types of the engine (glm), with the few helpers the game needs.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline Quat QuatIdentity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees, applied as z, then x, then y (yaw last).
Quat EulerToQuat(const Vec3& degrees);
Vec3 QuatToEuler(const Quat& q);

// Rotation that looks along `forward` (+z) with `up` as the up direction.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

float Clamp01(float v);

}  // namespace engine
