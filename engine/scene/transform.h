#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scene/math.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a scene object relative to its parent.
// The hierarchy itself (who owns whom) lives in GameObject; a Transform only
// reads it to compose world values. World values are cached: a change of
// the local values (or of the parent) marks this transform and everything
// below it stale, and each world value is composed again on its next read.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }
  Transform* Parent() const;
  // Re-parents the object (nullptr: a scene root). With worldPositionStays the
  // world position, rotation and scale are kept; otherwise the local values are.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t ChildCount() const;
  Transform* GetChild(std::size_t index) const;
  bool IsChildOf(const Transform& ancestor) const;

  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Changed();
  }
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = q;
    Changed();
  }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Changed();
  }
  Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  Vec3 Position() const;
  void SetPosition(const Vec3& world);
  Quat Rotation() const;
  void SetRotation(const Quat& world);
  Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  Vec3 LossyScale() const;

  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }

  Mat4 LocalMatrix() const;
  const Mat4& LocalToWorldMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;

 private:
  friend class Scene;
  // Stale bits of the cached world values. A value stale here is stale in
  // every descendant too, so marking stops at a transform already all stale.
  enum : std::uint8_t { kMatrix = 1, kInverse = 2, kRotation = 4, kScale = 8, kAll = 15 };
  void Changed();
  const Mat4& WorldToLocalMatrix() const;

  GameObject& owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable std::uint8_t stale_ = kAll;
  mutable Mat4 world_{1.0f};
  mutable Mat4 worldInverse_{1.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 lossyScale_{1.0f};
};

}  // namespace engine
