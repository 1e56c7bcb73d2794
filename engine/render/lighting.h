#pragma once
// The one sun of the scene and the sky's fill light. The mesh shader computes
// exactly ShadeFlat for every face, so tests can predict a face's colour.
#include <algorithm>

#include "engine/scene/math.h"

namespace engine::render {

struct Lighting {
  // Towards the sun: high, from behind the camera's left shoulder in the
  // in-game view, so the faces turned to the player are lit.
  Vec3 toLight = glm::normalize(Vec3(-0.45f, 1.0f, 0.35f));
  Vec3 sun{0.55f, 0.52f, 0.45f};     // added in full to faces that face the sun
  Vec3 sky{0.58f, 0.62f, 0.68f};     // ambient from above
  Vec3 bounce{0.42f, 0.40f, 0.34f};  // ambient from the ground, for faces turned down
};

// The colour of a face of `albedo` whose normal is `normal` (unit length).
inline Vec3 ShadeFlat(const Vec3& albedo, const Vec3& normal, const Lighting& light) {
  const float diffuse = std::max(glm::dot(normal, light.toLight), 0.0f);
  const Vec3 ambient = glm::mix(light.bounce, light.sky, normal.y * 0.5f + 0.5f);
  return albedo * (ambient + light.sun * diffuse);
}

}  // namespace engine::render
