#include "game/animation/tree_step_animation.h"

#include "engine/scene/game_object.h"
#include "game/animation/fruit_animator.h"

void TreeStepAnimation::Awake() {
  _fruitAnimators.clear();
  gameObject().GetComponentsInChildren(_fruitAnimators, true);
}

void TreeStepAnimation::Spawn() {
  _currentStep = 0;
  for (FruitAnimator* fruit : _fruitAnimators) fruit->Spawn();
}

void TreeStepAnimation::NextStep(int step) {
  if (step == _currentStep) return;
  ForceStep(step);
}

void TreeStepAnimation::ForceStep(int step) {
  step_motion::Stop(_shakeRotationTween);
  _currentStep = step;
  for (FruitAnimator* fruit : _fruitAnimators) fruit->NextStep(step);
  if (step == 2) HarvestableAnimation();
}

void TreeStepAnimation::Harvest() {
  step_motion::Stop(_shakeRotationTween);
  for (FruitAnimator* fruit : _fruitAnimators) fruit->Harvest();
}

void TreeStepAnimation::OnTap() {
  if (!tree) return;
  step_motion::Stop(_shakeRotationTween);
  tree->SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::TapShake(*tree, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    tree->SetLocalRotation(engine::QuatIdentity());
    if (_shakeRotationTween == s) _shakeRotationTween.Reset();
  });
  _shakeRotationTween = s;
}

void TreeStepAnimation::HarvestableAnimation() {
  if (!tree) return;
  step_motion::Stop(_shakeRotationTween);
  tree->SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::HarvestableLoop(*tree, delayBetweenScales, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    if (_shakeRotationTween == s) _shakeRotationTween.Reset();
  });
  _shakeRotationTween = s;
}
