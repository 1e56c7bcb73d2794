#pragma once
#include <optional>

#include "engine/camera/ray.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {

// A box in its object's local space (so it turns and scales with the
// object) that pointer rays can hit. Disabled colliders are not hit.
class BoxCollider : public Component {
 public:
  BoxCollider() = default;
  BoxCollider(const Vec3& center, const Vec3& size) : center_(center), size_(size) {}

  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& c) { center_ = c; }
  const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& s) { size_ = s; }
  // Kept for design data; triggers are hit by pointer rays like solid boxes.
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger) { isTrigger_ = trigger; }

  // Distance along the ray to where it enters the box, when it does so
  // within [0, maxDistance]. A ray starting inside the box does not hit it.
  std::optional<float> Raycast(const Ray& ray, float maxDistance) const;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
  bool isTrigger_ = false;
};

}  // namespace engine
