/*
 * Places the tutorial hand and switches it on and off. SetTarget moves this component's own
 * transform, while ShowTap and Hide toggle the separate `hand` object.
 */
#include "game/onboarding/onboarding_hand.h"

#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/input/camera_controller.h"

int OnboardingHand::Tap() {
  static const int id = engine::Animator::StringToHash("Tap");
  return id;
}

void OnboardingHand::SetTarget(const engine::Transform* target) {
  if (!target) return;
  const engine::Vec3 at = target->Position();
  const CameraController* camera = CameraController::Instance();
  // Chosen at placement only: if the screen turns later, the hand stays put until the next call.
  const engine::Vec3& offset = camera && camera->LineAcross() ? acrossOffset : staticOffset;
  transform().SetPosition({at.x + offset.x, Height, at.z + offset.z});
}

void OnboardingHand::ShowTap() {
  if (hand) hand->SetActive(true);
  if (animator) animator->SetTrigger(Tap());
}

void OnboardingHand::Hide() {
  if (hand) hand->SetActive(false);
}

bool OnboardingHand::IsShown() const { return hand && hand->ActiveInHierarchy(); }
