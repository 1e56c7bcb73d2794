/*
 * Shows one object per growth step, swaps them with scale tweens, and walks the animal's root
 * round a loop of target points. Awake prepares the step objects and their animators, and Start or
 * OnEnable launches the endless Walk routine. Step changes run through one scale handle, while the
 * tap shake and the harvest wobble share another, so starting one of those ends the other. Taps
 * and the wobble reach the walk only through walkingSpeedTapMultiplier_, which Walk reads every
 * frame. During a change targetStep_ is already the new step, and currentStep_ follows once the
 * objects are swapped.
 */
#include "game/animation/animal_step_animator.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/app/random.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace {

// Seconds before another tap may trigger the jump again.
constexpr float TapAnimationCooldown = 0.25f;
constexpr float MinTapFreeze = 0.8f, MaxTapFreeze = 1.6f;
constexpr float MinPause = 0.8f, MaxPause = 1.8f;

// The name is hashed once, on the first call.
int TapTrigger() {
  static const int id = engine::Animator::StringToHash("Tap");
  return id;
}

}  // namespace

void AnimalStepAnimator::Awake() {
  // The height at this moment serves as the ground for all later walking and hopping.
  startLocalPositionY_ = transform().LocalPosition().y;
  // Drawn once and reused by every later tween, so each animal keeps its own lag and a group told
  // to change together does not move as one.
  currentDelay_ = engine::Random::Range(delay.x, delay.y);
  currentWalkingTargetIndex_ = engine::Random::Range(0, static_cast<int>(walkingTargetVectors.size()));
  stepsAnimator_.clear();
  for (engine::GameObject* go : stepsGo) {
    go->SetActive(false);
    // One entry per step object, found or not, so that both lists share an index. Code using an
    // entry checks it for null.
    stepsAnimator_.push_back(go->GetComponentInChildren<engine::Animator>(true));
  }
  if (engine::GameObject* first = StepObject(0)) {
    // Active but at scale 0, so it stays invisible until a tween grows it.
    first->transform().SetLocalScale(engine::Vec3(0.0f));
    first->SetActive(true);
    RestartAnimation(0);
  }
}

void AnimalStepAnimator::Start() {
  // Set even for an animal that does not walk, so that one allowed to walk later sets off the next
  // time it is enabled.
  started_ = true;
  if (canWalk && !walkingTargetVectors.empty()) walking_ = StartRoutine(Walk());
}

// started_ leaves the first launch to Start, and the IsRunning test prevents a second walk from
// moving the same transform.
void AnimalStepAnimator::OnEnable() {
  // Deactivation stops routines; an animal shown again walks on.
  if (started_ && canWalk && !walkingTargetVectors.empty() && !walking_.IsRunning()) walking_ = StartRoutine(Walk());
}

// The result points at this object's bounceCurve, so it must not outlive the animator.
step_motion::ScaleTimes AnimalStepAnimator::Times() const {
  return {currentDelay_, scaleDownTime, bounceTime, &bounceCurve};
}

// Null for a step outside the list, which callers use as their range check.
engine::GameObject* AnimalStepAnimator::StepObject(int step) const {
  if (step < 0 || step >= static_cast<int>(stepsGo.size())) return nullptr;
  return stepsGo[static_cast<std::size_t>(step)];
}

// Starts the step's current state again at a random point, so that animals
// side by side do not move in step.
void AnimalStepAnimator::RestartAnimation(int step) {
  if (step < 0 || step >= static_cast<int>(stepsAnimator_.size())) return;
  engine::Animator* anim = stepsAnimator_[static_cast<std::size_t>(step)];
  if (!anim || !anim->Controller() || anim->Controller()->States().empty()) return;
  anim->Play(anim->GetCurrentAnimatorStateInfo().nameHash, engine::Random::Value());
}

void AnimalStepAnimator::Spawn() {
  for (engine::GameObject* go : stepsGo) go->SetActive(false);
  // Replaces the -1 left by Harvest, so that a following NextStep(1) counts as a change and
  // NextStep(0) does not.
  targetStep_ = 0;
  engine::GameObject* first = StepObject(0);
  if (!first) return;
  first->transform().SetLocalScale(engine::Vec3(0.0f));
  first->SetActive(true);
  RestartAnimation(0);
  // Drops a tap still waiting from before, which would otherwise make the new animal jump at once.
  if (engine::Animator* anim = stepsAnimator_[0]) anim->ResetTrigger(TapTrigger());
  engine::Sequence s = step_motion::SpawnPop(first->transform(), Times());
  s.SetLink(&gameObject());
  s.OnComplete([this] { currentStep_ = 0; });
  // The handle is cleared only while it still refers to this sequence, so a late kill cannot wipe
  // a newer tween stored in its place.
  s.OnKill([this, s] {
    if (scaleTween_ == s) scaleTween_.Reset();
  });
  scaleTween_ = s;
  StepChanged.Invoke(0);
}

// Replaces a change still under way. With step 0 shown and a change to 1 waiting out its delay,
// NextStep(2) kills that change, currentStep_ is still 0, and object 0 shrinks to make way for
// object 2; step 1 is never shown.
void AnimalStepAnimator::NextStep(int step) {
  // Compared with the step being changed to, so a change that arrives while
  // the previous one has not reached its swap is not lost.
  if (step == targetStep_) return;
  engine::GameObject* next = StepObject(step);
  engine::GameObject* current = StepObject(currentStep_);
  // Checked before anything is stopped or stored, so a refused step leaves the running change
  // alone.
  if (!next || !current) return;
  step_motion::Stop(scaleTween_);
  step_motion::Stop(shakeRotationTween_);
  targetStep_ = step;
  StartStepChange(scaleTween_, current->transform(), next->transform(), Times(), step, [this, step, next] {
    // Looks up the old object when the swap runs, at the moment the shrink has finished.
    if (engine::GameObject* old = StepObject(currentStep_)) {
      old->SetActive(false);
      old->transform().SetLocalScale(engine::Vec3(1.0f));
    }
    next->transform().SetLocalScale(engine::Vec3(0.0f));
    next->SetActive(true);
    if (step != 2) RestartAnimation(step);
    currentStep_ = step;
  });
  // Raised as the change begins: listeners still get the old step from CurrentStep().
  StepChanged.Invoke(step);
}

void AnimalStepAnimator::ForceStep(int step) {
  engine::GameObject* shown = StepObject(step);
  if (!shown) return;
  step_motion::Stop(scaleTween_);
  step_motion::Stop(shakeRotationTween_);
  currentStep_ = step;
  // Both fields move together, so a NextStep to the same step right afterwards does nothing.
  targetStep_ = step;
  for (engine::GameObject* go : stepsGo) {
    go->transform().SetLocalScale(engine::Vec3(1.0f));
    go->SetActive(false);
  }
  shown->transform().SetLocalScale(engine::Vec3(0.0f));
  step_motion::Bounce(shown->transform(), Times()).SetLink(&gameObject());
  shown->SetActive(true);
  if (step == 2) HarvestableAnimation();
}

void AnimalStepAnimator::Harvest() {
  step_motion::Stop(scaleTween_);
  step_motion::Stop(shakeRotationTween_);
  // Nothing is shown any more: the next step change must run whatever it is.
  targetStep_ = -1;
  for (engine::GameObject* go : stepsGo) go->SetActive(false);
}

void AnimalStepAnimator::OnTap() {
  engine::GameObject* current = StepObject(currentStep_);
  if (!current) return;
  step_motion::Stop(shakeRotationTween_);
  engine::Transform* visual = &current->transform();
  // A shake returns to the rotation it began from, so a tap during a shake must start from zero or
  // the tilt would stay.
  visual->SetLocalEulerAngles(engine::Vec3(0.0f));

  // The jump is limited to one per cooldown. A second tap after 0.1 s still shakes the animal and
  // renews its stop, but sets no trigger.
  if ((currentStep_ == 0 || currentStep_ == 1) && canTapAnimation_) {
    canTapAnimation_ = false;
    if (engine::Animator* anim = stepsAnimator_[static_cast<std::size_t>(currentStep_)]) {
      anim->SetTrigger(TapTrigger());
    }
    engine::tween::DelayedCall(TapAnimationCooldown, [this] { canTapAnimation_ = true; }).SetLink(&gameObject());
  }

  engine::Sequence s = step_motion::TapShake(*visual, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s, visual] {
    visual->SetLocalRotation(engine::QuatIdentity());
    if (shakeRotationTween_ == s) shakeRotationTween_.Reset();
  });
  shakeRotationTween_ = s;

  // The earlier timer must go, or it would end the new stop too soon. A tap at 0 s that drew 0.8
  // s, followed by one at 0.5 s that draws 1.6 s, frees the animal at 2.1 s.
  step_motion::Stop(onTapStopWalkingTween_);
  walkingSpeedTapMultiplier_ = 0.0f;
  onTapStopWalkingTween_ = engine::tween::DelayedCall(engine::Random::Range(MinTapFreeze, MaxTapFreeze), [this] {
                             walkingSpeedTapMultiplier_ = 1.0f;
                             onTapStopWalkingTween_.Reset();
                           }).SetLink(&gameObject());
}

void AnimalStepAnimator::HarvestableAnimation() {
  engine::GameObject* grown = StepObject(2);
  if (!grown) return;
  step_motion::Stop(shakeRotationTween_);
  // Done after the stop, since the loop takes the present rotation as its rest position.
  grown->transform().SetLocalEulerAngles(engine::Vec3(0.0f));
  engine::Sequence s = step_motion::HarvestableLoop(grown->transform(), delayBetweenScales, shakeStrength);
  s.SetLink(&gameObject());
  s.OnKill([this, s] {
    if (shakeRotationTween_ == s) shakeRotationTween_.Reset();
  });
  shakeRotationTween_ = s;
  // A grown animal waits for its farmer; only a tap sets it walking again.
  step_motion::Stop(onTapStopWalkingTween_);
  // Holds only because the tap timer was stopped first; left running, it would set the multiplier
  // back to 1.
  walkingSpeedTapMultiplier_ = 0.0f;
}

// With four targets, 4 becomes 0 and -1 becomes 3; with no targets the index is 0. Walk relies on
// this wrap when it adds one.
void AnimalStepAnimator::SetToWalkingTargetIndex(int index) {
  const int count = static_cast<int>(walkingTargetVectors.size());
  if (index < 0) {
    index = count > 0 ? count - 1 : 0;
  } else if (index >= count) {
    index = 0;
  }
  currentWalkingTargetIndex_ = index;
}

// The target before the current one, wrapping: with four targets and current index 0 it is 3.
int AnimalStepAnimator::FromWalkingTargetIndex() const {
  const int from = currentWalkingTargetIndex_ - 1;
  if (from >= 0) return from;
  const int count = static_cast<int>(walkingTargetVectors.size());
  return count > 0 ? count - 1 : 0;
}

namespace {
// The target's own y is ignored in favour of the given height, so legs are level. An index out of
// range gives the local origin at that height.
engine::Vec3 TargetPosition(const std::vector<glm::ivec3>& targets, int index, float y) {
  if (index < 0 || index >= static_cast<int>(targets.size())) return engine::Vec3(0.0f, y, 0.0f);
  const glm::ivec3& v = targets[static_cast<std::size_t>(index)];
  return engine::Vec3(static_cast<float>(v.x), y, static_cast<float>(v.z));
}
}  // namespace

engine::Vec3 AnimalStepAnimator::ToWalkingTargetLocalPosition() const {
  return TargetPosition(walkingTargetVectors, ToWalkingTargetIndex(), startLocalPositionY_);
}

engine::Vec3 AnimalStepAnimator::FromWalkingTargetLocalPosition() const {
  return TargetPosition(walkingTargetVectors, FromWalkingTargetIndex(), startLocalPositionY_);
}

// A triangle wave between 0 and the hop height.
float AnimalStepAnimator::Hop(float hopTime) const {
  // Also keeps fmod from dividing by zero, which would give NaN.
  if (walkingJumpForce <= 0.0f) return 0.0f;
  // The force sets both height and length of a hop. At 0.1, hop times 0.05, 0.1, 0.15 and 0.2 give
  // heights 0.05, 0.1, 0.05 and 0; at jump speed 0.8 that hop lasts 0.25 s.
  const float r = std::fmod(hopTime, 2.0f * walkingJumpForce);
  return walkingJumpForce - std::abs(r - walkingJumpForce);
}

engine::Routine AnimalStepAnimator::Walk() {
  engine::Transform& self = transform();
  while (true) {
    // One leg, from the previous target to the current one.
    const engine::Vec3 from = FromWalkingTargetLocalPosition();
    const engine::Vec3 to = ToWalkingTargetLocalPosition();
    const engine::Vec3 direction = to - from;
    const float distance = glm::length(direction);
    const engine::Quat startRotation = self.LocalRotation();
    // A zero direction has no facing, so the rotation is kept.
    const engine::Quat facing = distance > 0.0f ? engine::LookRotation(direction) : startRotation;
    float t = 0.0f, hopTime = 0.0f, turnTime = 0.0f;
    bool facingSet = false;  // turned all the way: the rotation stays `facing`
    do {
      const float dt = engine::Time::DeltaTime();
      // Read anew each frame, so a tap halts travel, hop and turn in mid-leg and they resume where
      // they stopped. At speed 1, a leg of 2 units advances t by 0.01 in a frame of 0.02 s.
      const float m = walkingSpeedTapMultiplier_;
      // A leg of no length is done at once.
      t = distance > 0.0f ? t + dt * m * walkingSpeed / distance : 1.0f;
      hopTime += dt * m * walkingJumpSpeed;
      turnTime += dt * walkingRotationSpeed * m;
      // The clamp lands the animal exactly on the target when the last frame overshoots.
      engine::Vec3 p = from + direction * engine::Clamp01(t);
      // A stopped animal stands on the ground instead of hanging in mid-hop.
      p.y = startLocalPositionY_ + (m > 0.0f ? Hop(hopTime) : 0.0f);
      self.SetLocalPosition(p);
      if (!facingSet) {
        const float turn = engine::Clamp01(turnTime);
        self.SetLocalRotation(glm::slerp(startRotation, facing, turn));
        facingSet = turn >= 1.0f;
      }
      // Awaited at least once per leg, even one of no length, so the endless loop always gives the
      // frame back.
      co_await engine::NextFrame();
    } while (t < 1.0f);

    // A rest at the target, settling back to the ground.
    const float pause = engine::Random::Range(MinPause, MaxPause);
    t = 0.0f;
    hopTime = 0.0f;
    do {
      const float dt = engine::Time::DeltaTime();
      // The rest is frozen by the multiplier too, so a grown animal stays in it until a tap.
      t += dt * walkingSpeedTapMultiplier_ / pause;
      hopTime += dt * walkingJumpSpeed;
      engine::Vec3 p = self.LocalPosition();
      // Settling ignores the multiplier. Here hopTime is the share of the remaining height closed
      // each frame, and it grows until the whole gap is closed.
      p.y += (startLocalPositionY_ - p.y) * engine::Clamp01(hopTime);
      self.SetLocalPosition(p);
      co_await engine::NextFrame();
    } while (t < 1.0f);

    // The target just reached becomes the start of the next leg.
    SetToWalkingTargetIndex(currentWalkingTargetIndex_ + 1);
  }
}
