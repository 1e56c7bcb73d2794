#pragma once
#include <vector>

#include "engine/tween/tween.h"
#include "game/animation/base_step_animator.h"

class FruitAnimator;

// A fruit tree: the tree shakes, and its fruits show the steps.
class TreeStepAnimation : public BaseStepAnimator {
 public:
  void NextStep(int step) override;
  void ForceStep(int step) override;
  void Spawn() override;
  void Harvest() override;
  void OnTap() override;

  int CurrentStep() const { return currentStep_; }
  const std::vector<FruitAnimator*>& Fruits() const { return fruitAnimators_; }

  // Design data.
  engine::Transform* tree = nullptr;  // the part that shakes
  float shakeStrength = 10.0f;
  float delayBetweenScales = 2.0f;

 protected:
  void Awake() override;
  void HarvestableAnimation() override;

 private:
  std::vector<FruitAnimator*> fruitAnimators_;
  int currentStep_ = 0;
  engine::TweenHandle shakeRotationTween_;
};
