/*
 * Shows a crop's growth by swapping meshes on one holder: its scale hides each swap and its
 * rotation carries the shakes. Spawn and NextStep animate through scaleTween_, while ForceStep
 * swaps at once and then bounces. During a change targetStep_ runs ahead of currentStep_ and
 * decides whether a request is new. Scaling and shaking have separate handles, so a tap does not
 * cut off a growth change.
 */
#include "game/animation/vegetable_step_animator.h"

#include "engine/app/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"

void VegetableStepAnimator::Awake() {
  // Drawn once and reused by Times(), so a plant keeps its own lag and a field of them does not
  // move in unison.
  currentDelay_ = engine::Random::Range(delay.x, delay.y);
  if (mesh) mesh->transform().SetLocalScale(engine::Vec3(0.0f));
}

step_motion::ScaleTimes VegetableStepAnimator::Times() const {
  return {currentDelay_, scaleDownTime, bounceTime, &bounceCurve};
}

void VegetableStepAnimator::ShowMesh(int step) {
  // A step outside the list, such as 3 with three meshes, leaves the current mesh in place.
  if (step >= 0 && step < static_cast<int>(stepMeshes.size())) mesh->SetMesh(stepMeshes[step]);
}

void VegetableStepAnimator::Spawn() {
  ShowMesh(0);
  targetStep_ = 0;
  engine::Sequence s = step_motion::SpawnPop(mesh->transform(), Times());
  s.SetLink(&gameObject());
  s.OnComplete([this] { currentStep_ = 0; });
  s.OnKill([this, s] {
    if (scaleTween_ == s) scaleTween_.Reset();
  });
  scaleTween_ = s;
}

void VegetableStepAnimator::NextStep(int step) {
  // Compared with the step being changed to, so a change that arrives while
  // the previous one has not reached its swap is not lost.
  if (step == targetStep_) return;
  step_motion::Stop(scaleTween_);
  step_motion::Stop(shakeRotationTween_);
  targetStep_ = step;
  engine::Transform& visual = mesh->transform();
  StartStepChange(scaleTween_, visual, visual, Times(), step, [this, step] {
    ShowMesh(step);
    // The new mesh starts from zero scale, so it grows into view rather than popping in at the old
    // mesh's size.
    mesh->transform().SetLocalScale(engine::Vec3(0.0f));
    currentStep_ = step;
  });
}

void VegetableStepAnimator::ForceStep(int step) {
  step_motion::Stop(scaleTween_);
  step_motion::Stop(shakeRotationTween_);
  currentStep_ = step;
  targetStep_ = step;
  engine::Transform& visual = mesh->transform();
  visual.SetLocalScale(engine::Vec3(0.0f));
  ShowMesh(step);
  step_motion::Bounce(visual, Times()).SetLink(&gameObject());
  if (step == 2) HarvestableAnimation();
}

void VegetableStepAnimator::Harvest() {
  step_motion::Stop(scaleTween_);
  step_motion::Stop(shakeRotationTween_);
  // Nothing is shown any more: the next step change must run whatever it is.
  targetStep_ = -1;
  mesh->transform().SetLocalScale(engine::Vec3(0.0f));
}

void VegetableStepAnimator::OnTap() {
  step_motion::Stop(shakeRotationTween_);
  engine::Transform& visual = mesh->transform();
  visual.SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::TapShake(visual, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    mesh->transform().SetLocalRotation(engine::QuatIdentity());
    if (shakeRotationTween_ == s) shakeRotationTween_.Reset();
  });
  shakeRotationTween_ = s;
}

void VegetableStepAnimator::HarvestableAnimation() {
  step_motion::Stop(shakeRotationTween_);
  engine::Transform& visual = mesh->transform();
  visual.SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::HarvestableLoop(visual, delayBetweenScales, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    if (shakeRotationTween_ == s) shakeRotationTween_.Reset();
  });
  shakeRotationTween_ = s;
}
