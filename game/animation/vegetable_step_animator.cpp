#include "game/animation/vegetable_step_animator.h"

#include "engine/app/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"

void VegetableStepAnimator::Awake() {
  _currentDelay = engine::Random::Range(delay.x, delay.y);
  if (mesh) mesh->transform().SetLocalScale(engine::Vec3(0.0f));
}

step_motion::ScaleTimes VegetableStepAnimator::Times() const {
  return {_currentDelay, scaleDownTime, bounceTime, &bounceCurve};
}

void VegetableStepAnimator::ShowMesh(int step) {
  if (step >= 0 && step < static_cast<int>(stepMeshes.size())) mesh->SetMesh(stepMeshes[step]);
}

void VegetableStepAnimator::Spawn() {
  ShowMesh(0);
  _targetStep = 0;
  engine::Sequence s = step_motion::SpawnPop(mesh->transform(), Times());
  s.SetLink(&gameObject());
  s.OnComplete([this] { _currentStep = 0; });
  s.OnKill([this, s] {
    if (_scaleTween == s) _scaleTween.Reset();
  });
  _scaleTween = s;
}

void VegetableStepAnimator::NextStep(int step) {
  // Compared with the step being changed to, so a change that arrives while
  // the previous one has not reached its swap is not lost.
  if (step == _targetStep) return;
  step_motion::Stop(_scaleTween);
  step_motion::Stop(_shakeRotationTween);
  _targetStep = step;
  engine::Transform& visual = mesh->transform();
  engine::Sequence s = step_motion::StepChange(
      visual, visual, Times(),
      [this, step] {
        ShowMesh(step);
        mesh->transform().SetLocalScale(engine::Vec3(0.0f));
        _currentStep = step;
      },
      [this, step] {
        _scaleTween.Reset();
        if (step == 2) HarvestableAnimation();
      });
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    if (_scaleTween == s) _scaleTween.Reset();
  });
  _scaleTween = s;
}

void VegetableStepAnimator::ForceStep(int step) {
  step_motion::Stop(_scaleTween);
  step_motion::Stop(_shakeRotationTween);
  _currentStep = step;
  _targetStep = step;
  engine::Transform& visual = mesh->transform();
  visual.SetLocalScale(engine::Vec3(0.0f));
  ShowMesh(step);
  step_motion::Bounce(visual, Times()).SetLink(&gameObject());
  if (step == 2) HarvestableAnimation();
}

void VegetableStepAnimator::Harvest() {
  step_motion::Stop(_scaleTween);
  step_motion::Stop(_shakeRotationTween);
  // Nothing is shown any more: the next step change must run whatever it is.
  _targetStep = -1;
  mesh->transform().SetLocalScale(engine::Vec3(0.0f));
}

void VegetableStepAnimator::OnTap() {
  step_motion::Stop(_shakeRotationTween);
  engine::Transform& visual = mesh->transform();
  visual.SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::TapShake(visual, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    mesh->transform().SetLocalRotation(engine::QuatIdentity());
    if (_shakeRotationTween == s) _shakeRotationTween.Reset();
  });
  _shakeRotationTween = s;
}

void VegetableStepAnimator::HarvestableAnimation() {
  step_motion::Stop(_shakeRotationTween);
  engine::Transform& visual = mesh->transform();
  visual.SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::HarvestableLoop(visual, delayBetweenScales, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    if (_shakeRotationTween == s) _shakeRotationTween.Reset();
  });
  _shakeRotationTween = s;
}
