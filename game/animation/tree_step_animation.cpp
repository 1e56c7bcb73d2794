/*
 * Passes a tree's growth steps on to the fruit animators below it and shakes the tree itself.
 * NextStep filters repeated steps and hands over to ForceStep, which starts the ripe loop at step
 * 2. The tap shake and the ripe loop share one tween handle, so each stops the other before it
 * starts.
 */
#include "game/animation/tree_step_animation.h"

#include "engine/scene/game_object.h"
#include "game/animation/fruit_animator.h"

void TreeStepAnimation::Awake() {
  fruitAnimators_.clear();
  gameObject().GetComponentsInChildren(fruitAnimators_, true);
}

void TreeStepAnimation::Spawn() {
  currentStep_ = 0;
  for (FruitAnimator* fruit : fruitAnimators_) fruit->Spawn();
}

void TreeStepAnimation::NextStep(int step) {
  if (step == currentStep_) return;
  ForceStep(step);
}

void TreeStepAnimation::ForceStep(int step) {
  step_motion::Stop(shakeRotationTween_);
  currentStep_ = step;
  for (FruitAnimator* fruit : fruitAnimators_) fruit->NextStep(step);
  if (step == 2) HarvestableAnimation();
}

void TreeStepAnimation::Harvest() {
  step_motion::Stop(shakeRotationTween_);
  for (FruitAnimator* fruit : fruitAnimators_) fruit->Harvest();
}

void TreeStepAnimation::OnTap() {
  if (!tree) return;
  step_motion::Stop(shakeRotationTween_);
  tree->SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::TapShake(*tree, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    tree->SetLocalRotation(engine::QuatIdentity());
    // Cleared only while the handle still holds this sequence; a late kill would otherwise drop a
    // newer shake that has taken its place.
    if (shakeRotationTween_ == s) shakeRotationTween_.Reset();
  });
  shakeRotationTween_ = s;
}

void TreeStepAnimation::HarvestableAnimation() {
  if (!tree) return;
  step_motion::Stop(shakeRotationTween_);
  tree->SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::HarvestableLoop(*tree, delayBetweenScales, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    if (shakeRotationTween_ == s) shakeRotationTween_.Reset();
  });
  shakeRotationTween_ = s;
}
