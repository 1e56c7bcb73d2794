/*
 * Builds the scale and shake tweens that crop animators share, and runs a step change for classes
 * derived from BaseStepAnimator. The step_motion functions only assemble motions; linking them to
 * an object and keeping the handle is left to the caller. StartStepChange does both for a full
 * change and starts the harvest wobble after step 2.
 */
#include "game/animation/base_step_animator.h"

#include <utility>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace step_motion {

namespace {

engine::TweenHandle Shake(engine::Transform& visual, float strength) {
  return engine::tween::ShakeRotation(visual, ShakeDuration, strength, ShakeVibrato, ShakeRandomness, true);
}

}  // namespace

engine::TweenHandle Bounce(engine::Transform& visual, const ScaleTimes& times) {
  engine::TweenHandle grow = engine::tween::Scale(visual, 1.0f, times.bounceTime);
  // A missing curve and an empty one both fall back to OutBack.
  if (times.bounceCurve && !times.bounceCurve->Empty()) {
    grow.SetEase(*times.bounceCurve);
  } else {
    grow.SetEase(engine::Ease::OutBack);
  }
  return grow;
}

engine::Sequence SpawnPop(engine::Transform& visual, const ScaleTimes& times) {
  // Set at once rather than by the tween, so the visual does not show at its old size during the
  // delay.
  visual.SetLocalScale(engine::Vec3(0.0f));
  engine::Sequence s = engine::tween::NewSequence();
  s.AppendInterval(times.delay);
  s.Append(engine::tween::Scale(visual, 1.0f, times.bounceTime).SetEase(engine::Ease::OutBack));
  return s;
}

// `from` and `to` may be the same transform, so `swap` has to leave `to` at scale 0 for the growth
// to start from nothing. With times of 0.3, 0.2 and 0.35 s, the swap comes at 0.5 s and the end at
// 0.85 s.
engine::Sequence StepChange(engine::Transform& from, engine::Transform& to, const ScaleTimes& times,
                            engine::TweenCallback swap, engine::TweenCallback done) {
  engine::Sequence s = engine::tween::NewSequence();
  s.AppendInterval(times.delay);
  s.Append(engine::tween::Scale(from, 0.0f, times.scaleDownTime).SetEase(engine::Ease::InBack));
  s.AppendCallback(std::move(swap));
  s.Append(Bounce(to, times));
  s.AppendCallback(std::move(done));
  return s;
}

engine::Sequence TapShake(engine::Transform& visual, float strength) {
  engine::Sequence s = engine::tween::NewSequence();
  s.Append(Shake(visual, strength));
  return s;
}

engine::Sequence HarvestableLoop(engine::Transform& visual, float pause, float strength) {
  engine::Sequence s = engine::tween::NewSequence();
  s.AppendInterval(pause);
  s.Append(Shake(visual, strength));
  // The loop includes the pause and ends only when killed.
  s.SetLoops(-1, engine::LoopType::Restart);
  return s;
}

}  // namespace step_motion

// `scaleTween` is captured by reference, so it must live as long as the sequence, as a member of
// this object does.
void BaseStepAnimator::StartStepChange(engine::TweenHandle& scaleTween, engine::Transform& from,
                                       engine::Transform& to, const step_motion::ScaleTimes& times, int step,
                                       engine::TweenCallback swap) {
  engine::Sequence s = step_motion::StepChange(from, to, times, std::move(swap), [this, &scaleTween, step] {
    scaleTween.Reset();
    if (step == 2) HarvestableAnimation();
  });
  s.SetLink(&gameObject());
  s.OnKill([&scaleTween, s] {
    if (scaleTween == s) scaleTween.Reset();
  });
  scaleTween = s;
}
