/*
 * Composes world values from the parent chain and converts world values back to local ones.
 * Matrix, inverse, rotation and scale are computed on first read, cached, and their stale bit
 * cleared. World setters go through the local setters, whose call to Changed marks the whole
 * subtree stale again.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

Transform* Transform::Parent() const {
  GameObject* p = owner_.Parent();
  return p ? &p->transform() : nullptr;
}

std::size_t Transform::ChildCount() const { return owner_.Children().size(); }

Transform* Transform::GetChild(std::size_t index) const { return &owner_.Children().at(index)->transform(); }

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->Parent()) {
    if (t == &ancestor) return true;
  }
  return false;
}

Mat4 Transform::LocalMatrix() const {
  // A point is scaled first, then rotated, then moved: with scale 2, no rotation and position 5,
  // local x 1 becomes 7.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  m = glm::scale(m, localScale_);
  return m;
}

void Transform::Changed() {
  // Computing a value below also freshens a matrix, rotation or scale here, so when all is stale
  // here the subtree already is.
  if (stale_ == kAll) return;
  stale_ = kAll;
  for (const auto& child : owner_.Children()) child->transform().Changed();
}

const Mat4& Transform::LocalToWorldMatrix() const {
  if (stale_ & kMatrix) {
    const Transform* p = Parent();
    world_ = p ? p->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
    stale_ &= static_cast<std::uint8_t>(~kMatrix);
  }
  return world_;
}

const Mat4& Transform::WorldToLocalMatrix() const {
  if (stale_ & kInverse) {
    worldInverse_ = glm::inverse(LocalToWorldMatrix());
    stale_ &= static_cast<std::uint8_t>(~kInverse);
  }
  return worldInverse_;
}

Vec3 Transform::Position() const {
  const Transform* p = Parent();
  return p ? Vec3(p->LocalToWorldMatrix() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
  const Transform* p = Parent();
  SetLocalPosition(p ? Vec3(p->WorldToLocalMatrix() * Vec4(world, 1.0f)) : world);
}

Quat Transform::Rotation() const {
  if (stale_ & kRotation) {
    const Transform* p = Parent();
    worldRotation_ = p ? p->Rotation() * localRotation_ : localRotation_;
    stale_ &= static_cast<std::uint8_t>(~kRotation);
  }
  return worldRotation_;
}

void Transform::SetRotation(const Quat& world) {
  const Transform* p = Parent();
  // Takes the parent's turn out: parent 90 and world 120 degrees about the same axis leave 30.
  SetLocalRotation(p ? glm::normalize(glm::inverse(p->Rotation()) * world) : world);
}

Vec3 Transform::LossyScale() const {
  if (stale_ & kScale) {
    const Transform* p = Parent();
    lossyScale_ = p ? p->LossyScale() * localScale_ : localScale_;
    stale_ &= static_cast<std::uint8_t>(~kScale);
  }
  return lossyScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(LocalToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(WorldToLocalMatrix() * Vec4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject* newParent = parent ? &parent->gameObject() : nullptr;
  GameObject* oldParent = owner_.Parent();
  if (newParent == oldParent) return;
  // Read before Reparent, since these are composed from the current parent.
  const Vec3 pos = Position();
  const Quat rot = Rotation();
  const Vec3 scale = LossyScale();

  owner_.GetScene().Reparent(owner_, newParent);
  // The caches still hold values from the old parent, and no setter clears them when local values
  // are kept.
  Changed();

  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    const Vec3 ps = parent ? parent->LossyScale() : Vec3(1.0f);
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0 rather
    // than a division by zero.
    SetLocalScale(Vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0, ps.z != 0 ? scale.z / ps.z : 0));
  }
  const bool was = owner_.ActiveInHierarchy();
  owner_.UpdateActiveInHierarchy(newParent ? newParent->ActiveInHierarchy() : true);
  (void)was;
}

}  // namespace engine
