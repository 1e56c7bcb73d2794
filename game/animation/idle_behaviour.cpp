/*
 * Drives one animator parameter on which idle poses sit at even values and bored ones at odd
 * values. Entering the state restarts the wait. Each update counts idle time or watches for the
 * end of the bored loop, then damps the parameter towards the target.
 */
#include "game/animation/idle_behaviour.h"

#include <cmath>

#include "engine/app/random.h"
#include "engine/time/time.h"

int IdleBehaviour::IdleAnimation() {
  static const int id = engine::Animator::StringToHash("Idle");
  return id;
}

void IdleBehaviour::ResetIdle() {
  if (isBored_) boredAnimationTargetValue_ -= 1;  // from bored 2k+1 back to idle 2k
  isBored_ = false;
  idleTime_ = 0.0f;
  timeUntilIsBored_ = timeUntilIsBoredBase + engine::Random::Range(-RandomValue, RandomValue);
}

void IdleBehaviour::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) { ResetIdle(); }

void IdleBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info) {
  const float dt = engine::Time::DeltaTime();
  if (!isBored_) {
    idleTime_ += dt;
    if (idleTime_ > timeUntilIsBored_) {
      isBored_ = true;
      const int k = engine::Random::Range(0, numberOfBoredAnimation);
      boredAnimationTargetValue_ = 2 * k + 1;
      // Jumps undamped to the even neighbour first, so the blend crosses no other pose: k = 1 sets
      // 2, then eases to 3.
      animator.SetFloat(IdleAnimation(), static_cast<float>(2 * k));
    }
  } else {
    const float loop = info.normalizedTime - std::floor(info.normalizedTime);
    if (loop > 0.98f) ResetIdle();
  }
  animator.SetFloat(IdleAnimation(), static_cast<float>(boredAnimationTargetValue_), DampTime, dt);
}
