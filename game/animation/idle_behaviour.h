#pragma once
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"

// On an idle state: after a random idle time, blends the "Idle" parameter into
// one of the bored animations, lets it play to the end of a loop, and back.
class IdleBehaviour : public engine::StateMachineBehaviour {
 public:
  static constexpr float DampTime = 0.2f;
  static constexpr float RandomValue = 3.0f;

  IdleBehaviour(float timeUntilIsBoredBase, int numberOfBoredAnimation)
      : timeUntilIsBoredBase(timeUntilIsBoredBase), numberOfBoredAnimation(numberOfBoredAnimation) {}

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info) override;

  static int IdleAnimation();

  float timeUntilIsBoredBase;
  int numberOfBoredAnimation;

  bool IsBored() const { return isBored_; }
  int BoredAnimationTargetValue() const { return boredAnimationTargetValue_; }
  float TimeUntilIsBored() const { return timeUntilIsBored_; }

 private:
  void ResetIdle();

  bool isBored_ = false;
  float idleTime_ = 0.0f;
  int boredAnimationTargetValue_ = 0;
  float timeUntilIsBored_ = 0.0f;
};
