#pragma once
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

// The tutorial's pointing hand in the world. It is placed once over what the
// player must tap, at a fixed height so it reads the same on every site, and
// does not follow its target afterwards.
class OnboardingHand : public engine::Component {
 public:
  // The world height of the hand, whatever its target's height.
  static constexpr float Height = 1.25f;

  // Id of the "Tap" trigger, computed on first use.
  static int Tap();

  // Places the hand over `target` (nothing when null), offset by
  // staticOffset's x and z.
  void SetTarget(const engine::Transform* target);
  // Shows the hand and plays the tapping gesture.
  void ShowTap();
  void Hide();
  bool IsShown() const;

  // Design data.
  engine::Vec3 staticOffset{0.0f};      // only x and z are used
  // The offset instead while the line runs across the screen (the view
  // turned a quarter), where staticOffset would put the hand beside its
  // target the wrong way; only x and z are used.
  engine::Vec3 acrossOffset{0.0f};
  engine::GameObject* hand = nullptr;   // the visible hand
  engine::Animator* animator = nullptr;  // has the trigger "Tap"
};
