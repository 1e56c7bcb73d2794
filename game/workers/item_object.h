#pragma once

#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/tween/tween.h"

// The package a worker carries to its stock target: held in the hand while
// walking, then thrown onto the pile. It has no data of its own; its landing
// is the moment the carried harvest counts.
class ItemObject : public engine::Component {
 public:
  static constexpr float JumpPower = 2.0f;
  static constexpr float JumpDuration = 0.35f;

  // Attaches the item to `parent` at a local position and local Euler angles
  // (degrees), and shows it. A throw still in the air lands first, so its
  // landing callback is never lost.
  void Initialise(engine::Transform* parent, const engine::Vec3& position, const engine::Vec3& rotation);
  // Hides the item.
  void Release();
  // Leaves the hand (keeping its world position) and jumps onto where `target`
  // is now; a target that moves during the flight is not followed. On landing
  // `onJumpEnd` runs (while the item is still shown), then the item hides.
  // The item stays unparented until the next Initialise. The flight is tied to
  // the item's object: if the item is destroyed first, nothing is called.
  void JumpTo(const engine::Transform& target, engine::TweenCallback onJumpEnd = {});

  bool IsFlying() const { return jump_.IsActive(); }

 private:
  void LandPendingJump();

  engine::TweenHandle jump_;
};
