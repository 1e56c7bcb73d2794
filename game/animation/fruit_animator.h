#pragma once
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween.h"

namespace engine {
class MeshHolder;
}

// One fruit on a tree's branch: a bud at step 0, then a fruit mesh that is
// swapped and grows with the steps. Its tree tells it the steps.
class FruitAnimator : public engine::Component {
 public:
  void NextStep(int step);
  void Spawn();
  void Harvest();

  int CurrentStep() const { return currentStep_; }

  // Design data.
  engine::GameObject* firstStep = nullptr;  // shown at step 0
  float scaleStep2 = 0.6f;                  // fruit mesh scale at step 1
  float scaleStep3 = 0.85f;                 // fruit mesh scale at step 2
  std::vector<std::string> stepMeshes;      // mesh id by step
  engine::MeshHolder* fruitMesh = nullptr;  // shown from step 1 on
  engine::AnimationCurve bounceCurve;
  float scaleDownTime = 0.2f;
  float bounceTime = 0.35f;
  engine::Vec2 delay{0.0f, 0.3f};

 protected:
  void Awake() override;

 private:
  float currentDelay_ = 0.0f;
  int currentStep_ = 0;
  int targetStep_ = 0;  // the step shown or being changed to; -1 once harvested
  engine::TweenHandle scaleTween_;
};
