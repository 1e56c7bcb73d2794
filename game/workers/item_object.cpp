#include "game/workers/item_object.h"

#include <utility>

#include "engine/scene/game_object.h"

void ItemObject::Initialise(engine::Transform* parent, const engine::Vec3& position, const engine::Vec3& rotation) {
  LandPendingJump();
  transform().SetParent(parent, false);
  transform().SetLocalPosition(position);
  transform().SetLocalEulerAngles(rotation);
  gameObject().SetActive(true);
}

void ItemObject::Release() { gameObject().SetActive(false); }

void ItemObject::JumpTo(const engine::Transform& target, engine::TweenCallback onJumpEnd) {
  LandPendingJump();
  transform().SetParent(nullptr, true);
  const engine::Vec3 end = target.Position();
  jump_ = engine::tween::Jump(transform(), end, JumpPower, 1, JumpDuration);
  jump_.SetLink(&gameObject()).OnComplete([this, onJumpEnd = std::move(onJumpEnd)] {
    jump_.Reset();  // landed: a throw started from the callback is a new flight
    // The tween runs its callback from a slot of its own, so the callback may
    // kill this tween or start the next throw.
    if (onJumpEnd) onJumpEnd();
    if (!jump_.IsActive()) gameObject().SetActive(false);
  });
}

// A second throw or a re-attach while the item is still in the air: finish the
// first flight now, so its callback runs exactly once.
void ItemObject::LandPendingJump() {
  if (!jump_.IsActive()) return;
  engine::TweenHandle pending = jump_;
  jump_.Reset();
  pending.Complete();
}
