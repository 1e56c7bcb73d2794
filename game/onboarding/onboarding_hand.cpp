/*
 * Places the tutorial hand over a target once, then shows, animates or hides it on request.
 */
#include "game/onboarding/onboarding_hand.h"

#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

int OnboardingHand::Tap() {
  static const int id = engine::Animator::StringToHash("Tap");
  return id;
}

void OnboardingHand::SetTarget(const engine::Transform* target) {
  if (!target) return;
  const engine::Vec3 at = target->Position();
  // With a zero offset, a target at (4, 3, 7) puts the hand at (4, 1.25, 7).
  transform().SetPosition({at.x + staticOffset.x, Height, at.z + staticOffset.z});
}

void OnboardingHand::ShowTap() {
  if (hand) hand->SetActive(true);
  if (animator) animator->SetTrigger(Tap());
}

void OnboardingHand::Hide() {
  if (hand) hand->SetActive(false);
}

// Also false while a parent of the hand is inactive.
bool OnboardingHand::IsShown() const { return hand && hand->ActiveInHierarchy(); }
