#pragma once
#include <vector>

#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/math.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween.h"
#include "game/animation/base_step_animator.h"

namespace engine {
class Animator;
}

// An animal: one animated object per step, shown one at a time, while the
// animal's root wanders between target points with little hops. A tap makes
// it jump (before it is grown) and stand still for a moment; a grown animal
// stands still until tapped.
class AnimalStepAnimator : public BaseStepAnimator {
 public:
  void NextStep(int step) override;
  void ForceStep(int step) override;
  void Spawn() override;
  void Harvest() override;
  void OnTap() override;

  // Walking targets. Setting a negative index picks the last target, one past
  // the end the first.
  int ToWalkingTargetIndex() const { return currentWalkingTargetIndex_; }
  void SetToWalkingTargetIndex(int index);
  int FromWalkingTargetIndex() const;
  engine::Vec3 ToWalkingTargetLocalPosition() const;
  engine::Vec3 FromWalkingTargetLocalPosition() const;

  int CurrentStep() const { return currentStep_; }

  // Raised with the new step when a spawn or a step change begins.
  engine::Event<int> StepChanged;

  // Design data.
  std::vector<engine::GameObject*> stepsGo;  // one object per step, each with an Animator
  engine::AnimationCurve bounceCurve;
  float scaleDownTime = 0.2f;
  float bounceTime = 0.35f;
  engine::Vec2 delay{0.0f, 0.3f};
  bool canWalk = false;
  std::vector<glm::ivec3> walkingTargetVectors;  // local x and z to walk between
  float walkingSpeed = 1.0f;                     // units per second
  float walkingRotationSpeed = 3.0f;
  float walkingJumpSpeed = 0.8f;
  float walkingJumpForce = 0.1f;  // hop height
  float shakeStrength = 15.0f;
  float delayBetweenScales = 2.0f;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void HarvestableAnimation() override;

 private:
  engine::Routine Walk();
  float Hop(float hopTime) const;
  step_motion::ScaleTimes Times() const;
  engine::GameObject* StepObject(int step) const;
  void RestartAnimation(int step);

  std::vector<engine::Animator*> stepsAnimator_;
  float currentDelay_ = 0.0f;
  float startLocalPositionY_ = 0.0f;
  float walkingSpeedTapMultiplier_ = 1.0f;
  int currentWalkingTargetIndex_ = 0;
  engine::TweenHandle onTapStopWalkingTween_;
  engine::TweenHandle scaleTween_;
  engine::TweenHandle shakeRotationTween_;
  int currentStep_ = 0;
  int targetStep_ = 0;  // the step shown or being changed to; -1 once harvested
  bool canTapAnimation_ = true;
  bool started_ = false;
  engine::RoutineHandle walking_;
};
