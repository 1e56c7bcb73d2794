#pragma once
#include <functional>

#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace step_motion {
struct ScaleTimes;
}

// What a plot tells the crop it grows. Steps are 0 (just spawned), 1 (half
// grown) and 2 (harvestable); each kind shows them its own way.
class BaseStepAnimator : public engine::Component {
 public:
  // The crop reached `step` (1 or 2): change after the instance's delay.
  virtual void NextStep(int step) = 0;
  // Shows `step` at once, without the delayed shrink.
  virtual void ForceStep(int step) = 0;
  // A new crop starts at step 0.
  virtual void Spawn() = 0;
  // The crop was harvested: its visual goes away.
  virtual void Harvest() = 0;
  // The player tapped the plot.
  virtual void OnTap() = 0;

 protected:
  // The idle wobble of a crop waiting for its harvest, started at step 2.
  virtual void HarvestableAnimation() = 0;

  // Starts the change to `step` and keeps it in `scaleTween`: after the delay
  // `from` shrinks, `swap` puts the new visual in place, `to` grows. The handle
  // is cleared when the change ends or is killed; a change to step 2 starts
  // the idle wobble at its end. The sequence is linked to this object.
  void StartStepChange(engine::TweenHandle& scaleTween, engine::Transform& from, engine::Transform& to,
                       const step_motion::ScaleTimes& times, int step, engine::TweenCallback swap);
};

// The tweened motions every crop kind shares. Each returns a sequence that is
// already registered and starts on the next tween step; the caller links it
// to its own object and keeps the handle.
namespace step_motion {

inline constexpr float ShakeDuration = 0.5f;
inline constexpr int ShakeVibrato = 10;
inline constexpr float ShakeRandomness = 90.0f;

struct ScaleTimes {
  float delay = 0.0f;                                   // pause before the change starts
  float scaleDownTime = 0.0f;                           // shrink of the old visual
  float bounceTime = 0.0f;                              // growth of the new one
  const engine::AnimationCurve* bounceCurve = nullptr;  // ease of the growth; OutBack without one
};

// Scale 0 now, then up to 1 in bounceTime (OutBack) after the delay.
engine::Sequence SpawnPop(engine::Transform& visual, const ScaleTimes& times);

// After the delay: `from` shrinks to 0 (InBack), `swap` runs (it puts the new
// visual in place at scale 0), `to` grows to 1 along the bounce curve, then
// `done` runs.
engine::Sequence StepChange(engine::Transform& from, engine::Transform& to, const ScaleTimes& times,
                            engine::TweenCallback swap, engine::TweenCallback done);

// Grows `visual` to scale 1 in bounceTime along the bounce curve.
engine::TweenHandle Bounce(engine::Transform& visual, const ScaleTimes& times);

// One fading rotation shake of `strength` degrees. Reset the rotation first:
// the shake returns to the rotation it started from.
engine::Sequence TapShake(engine::Transform& visual, float strength);

// A pause of `pause` seconds, then the same shake, restarting forever.
engine::Sequence HarvestableLoop(engine::Transform& visual, float pause, float strength);

// Kills a running tween without completing it (its kill callback runs) and
// forgets it.
inline void Stop(engine::TweenHandle& handle) {
  engine::TweenHandle running = handle;
  handle.Reset();
  running.Kill();
}

}  // namespace step_motion
