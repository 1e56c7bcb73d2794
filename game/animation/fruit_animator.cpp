/*
 * Grows a crop by scaling its whole root and exchanging what is under it: first the firstStep
 * object, then one mesh holder whose mesh depends on the step. Spawn, NextStep and Harvest share
 * one scale handle, and targetStep_ tells which step is shown or on its way.
 */
#include "game/animation/fruit_animator.h"

#include "engine/app/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "game/animation/base_step_animator.h"

void FruitAnimator::Awake() {
  currentDelay_ = engine::Random::Range(delay.x, delay.y);
  transform().SetLocalScale(engine::Vec3(0.0f));
}

void FruitAnimator::Spawn() {
  transform().SetLocalScale(engine::Vec3(0.0f));
  if (firstStep) firstStep->SetActive(true);
  if (fruitMesh) fruitMesh->gameObject().SetActive(false);
  targetStep_ = 0;
  engine::Sequence s = step_motion::SpawnPop(transform(), {currentDelay_, scaleDownTime, bounceTime, &bounceCurve});
  s.SetLink(&gameObject());
  s.OnComplete([this] { currentStep_ = 0; });
  s.OnKill([this, s] {
    if (scaleTween_ == s) scaleTween_.Reset();
  });
  scaleTween_ = s;
}

void FruitAnimator::NextStep(int step) {
  // Compared with the step being changed to, so a change that arrives while
  // the previous one has not reached its swap is not lost.
  if (step == targetStep_) return;
  step_motion::Stop(scaleTween_);
  targetStep_ = step;
  // The root is both the old and the new visual: it shrinks, its contents are exchanged while it
  // has no size, and it grows again.
  engine::Sequence s = step_motion::StepChange(
      transform(), transform(), {currentDelay_, scaleDownTime, bounceTime, &bounceCurve},
      [this, step] {
        transform().SetLocalScale(engine::Vec3(0.0f));
        if (fruitMesh) {
          // A step without a mesh in the list keeps the mesh already set.
          if (step >= 0 && step < static_cast<int>(stepMeshes.size())) fruitMesh->SetMesh(stepMeshes[step]);
          fruitMesh->gameObject().SetActive(true);
          // This scale sits on the mesh's own transform, so it multiplies with the root's, which
          // the tween drives to 1.
          fruitMesh->transform().SetLocalScale(engine::Vec3(step == 2 ? scaleStep3 : scaleStep2));
        }
        if (firstStep) firstStep->SetActive(false);
        currentStep_ = step;
      },
      [this] { scaleTween_.Reset(); });
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    if (scaleTween_ == s) scaleTween_.Reset();
  });
  scaleTween_ = s;
}

void FruitAnimator::Harvest() {
  step_motion::Stop(scaleTween_);
  // Matches no real step, so the next NextStep is not mistaken for a repeat.
  targetStep_ = -1;
  transform().SetLocalScale(engine::Vec3(0.0f));
}
