#pragma once
#include <string>
#include <vector>

#include "engine/scene/math.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween.h"
#include "game/animation/base_step_animator.h"

namespace engine {
class MeshHolder;
}

// A vegetable: one mesh per step, swapped on a single mesh holder that pops,
// shrinks, bounces and shakes.
class VegetableStepAnimator : public BaseStepAnimator {
 public:
  void NextStep(int step) override;
  void ForceStep(int step) override;
  void Spawn() override;
  void Harvest() override;
  void OnTap() override;

  int CurrentStep() const { return currentStep_; }

  // Design data.
  std::vector<std::string> stepMeshes;  // one mesh id per step
  engine::MeshHolder* mesh = nullptr;   // swapped, scaled and shaken
  engine::AnimationCurve bounceCurve;
  float scaleDownTime = 0.2f;
  float bounceTime = 0.35f;
  engine::Vec2 delay{0.0f, 0.3f};   // min and max of the instance's delay, seconds
  float shakeStrength = 15.0f;      // degrees
  float delayBetweenScales = 2.0f;  // pause between two wobbles of a ripe crop

 protected:
  void Awake() override;
  void HarvestableAnimation() override;

 private:
  step_motion::ScaleTimes Times() const;
  void ShowMesh(int step);

  float currentDelay_ = 0.0f;
  engine::TweenHandle scaleTween_;
  engine::TweenHandle shakeRotationTween_;
  int currentStep_ = 0;
  int targetStep_ = 0;  // the step shown or being changed to; -1 once harvested
};
