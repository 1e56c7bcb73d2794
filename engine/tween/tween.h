#pragma once
// Tweens: timed changes of a transform or a value, with eases, loops and
// callbacks, plus sequences that lay tweens, pauses and callbacks on a timeline.
//
//   tween::Scale(t, 1.0f, 0.25f).SetEase(Ease::OutBack).OnComplete([this] { ... });
//
// Rules:
// - A tween starts playing by itself on the next tween step of the frame,
//   after its delay. Its start value is read from the target when it starts,
//   not when it is created.
// - The default ease is OutQuad, for every kind of tween. Sequences play their
//   timeline linearly (their own ease is not used).
// - Loops count plays: 2 with Yoyo goes there and back. -1 loops forever. The
//   delay is waited once, before the first play. OnStepComplete fires after
//   every play, OnComplete once after the last; an endless tween completes
//   only through Kill(true) / Complete(), which end the current play.
// - A tween dies when it completes or is killed. OnKill fires whenever it dies
//   (after OnComplete when it completed), except when its target or linked
//   object is destroyed: then it dies silently and never touches it again.
// - Transform tweens are linked to the transform's object. Value tweens have
//   no target: SetLink them to the object whose state their callbacks touch.
// - Handles never own: a handle to a dead tween answers IsActive() == false and
//   ignores every call. Callbacks may create, kill or complete any tween,
//   their own included.
#include <memory>

#include "engine/memory/small_function.h"
#include "engine/scene/math.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tween_types.h"

namespace engine {

class GameObject;
class Transform;

namespace detail {
struct TweenNode;
}

// Callbacks of tweens and sequences: any callable, kept without a heap
// allocation (see SmallFunction).
using TweenCallback = SmallFunction<void()>;

// A non-owning handle on a tween or a sequence. Setters return the handle so
// calls chain; on an empty or dead handle every call does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<detail::TweenNode> node) : node_(std::move(node)) {}

  // Alive: waiting for its delay, playing, or nested in a live sequence.
  bool IsActive() const;
  // Alive and started (its delay is over).
  bool IsPlaying() const;
  explicit operator bool() const { return IsActive(); }

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetEase(const AnimationCurve& curve);  // the curve spans the tween's duration
  TweenHandle& SetDelay(float seconds);               // before the first play; no effect once started
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& SetUpdate(bool independentOfTimeScale);  // real time instead of game time
  TweenHandle& SetLink(const GameObject* obj);          // killed silently when obj is destroyed
  TweenHandle& SetTarget(const void* key);              // for tween::KillTarget; never dereferenced
  TweenHandle& OnStart(TweenCallback fn);
  TweenHandle& OnUpdate(TweenCallback fn);
  TweenHandle& OnStepComplete(TweenCallback fn);
  TweenHandle& OnComplete(TweenCallback fn);
  TweenHandle& OnKill(TweenCallback fn);

  // complete=true plays to the end at once (OnUpdate, OnStepComplete and
  // OnComplete fire, sequence callbacks on the way too); OnKill fires either
  // way. A tween nested in a sequence is driven by it: Kill does nothing.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }

  float Duration() const;  // one play, without the delay
  float Elapsed() const;   // time played so far over all plays, without the delay
  int CompletedLoops() const;

  // Forgets the tween (does not kill it).
  void Reset() { node_.reset(); }

  bool operator==(const TweenHandle& other) const {
    return !node_.owner_before(other.node_) && !other.node_.owner_before(node_);
  }

 protected:
  friend class Sequence;
  std::shared_ptr<detail::TweenNode> Live() const;
  std::weak_ptr<detail::TweenNode> node_;
};

// A timeline of nested tweens, pauses and callbacks. Nested tweens belong to
// the sequence: they stop running on their own, their callbacks fire as the
// sequence plays them, and they die with it (their OnKill fires after the
// sequence's). In a Yoyo play back, inserted callbacks fire again as the
// timeline passes them.
// Build it before it starts playing (the next tween step); once started, or
// once nested in another sequence, it no longer changes. Set up a tween's
// delay and loops before adding it: its length is read when it is added.
// Endless nested tweens play once. A tween that has already started, or
// belongs to a sequence, cannot be added.
class Sequence : public TweenHandle {
 public:
  Sequence() = default;
  explicit Sequence(std::weak_ptr<detail::TweenNode> node) : TweenHandle(std::move(node)) {}

  Sequence& Append(TweenHandle t);                // at the current end
  Sequence& Join(TweenHandle t);                  // with the last thing added
  Sequence& Insert(float atTime, TweenHandle t);  // at a given time
  Sequence& AppendInterval(float seconds);        // a pause at the end
  Sequence& PrependInterval(float seconds);       // a pause before everything
  Sequence& AppendCallback(TweenCallback fn);
  Sequence& InsertCallback(float atTime, TweenCallback fn);  // fires once per play when passed

  Sequence& SetDelay(float seconds);
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);
  Sequence& SetUpdate(bool independentOfTimeScale);
  Sequence& SetLink(const GameObject* obj);
  Sequence& SetTarget(const void* key);
  Sequence& OnStart(TweenCallback fn);
  Sequence& OnUpdate(TweenCallback fn);
  Sequence& OnStepComplete(TweenCallback fn);
  Sequence& OnComplete(TweenCallback fn);
  Sequence& OnKill(TweenCallback fn);

 private:
  std::shared_ptr<detail::TweenNode> Editable() const;
  void Place(float start, TweenHandle t, bool join);
};

// Creators. Each registers on Engine::Current().Tweens() and starts by itself.
namespace tween {

TweenHandle Scale(Transform& t, const Vec3& to, float duration);  // local scale
TweenHandle Scale(Transform& t, float to, float duration);
TweenHandle Move(Transform& t, const Vec3& worldTo, float duration);
TweenHandle MoveX(Transform& t, float worldTo, float duration);
TweenHandle MoveY(Transform& t, float worldTo, float duration);
TweenHandle MoveZ(Transform& t, float worldTo, float duration);
TweenHandle LocalMove(Transform& t, const Vec3& to, float duration);
TweenHandle LocalMoveX(Transform& t, float to, float duration);
TweenHandle LocalMoveY(Transform& t, float to, float duration);
TweenHandle LocalMoveZ(Transform& t, float to, float duration);
// Shortest turn to the rotation given by the Euler angles (degrees).
TweenHandle Rotate(Transform& t, const Vec3& worldEulerTo, float duration);
TweenHandle LocalRotate(Transform& t, const Vec3& eulerTo, float duration);

// The horizontal path (and the base height) follows the ease from the start to
// the end; numJumps hops of jumpPower height ride on it, landing exactly on the end.
TweenHandle Jump(Transform& t, const Vec3& worldEnd, float jumpPower, int numJumps, float duration);
TweenHandle LocalJump(Transform& t, const Vec3& end, float jumpPower, int numJumps, float duration);

// Swings away from the start value by `punch` and back, about `vibrato`
// swings a second, shrinking to rest exactly on the start value. Elasticity
// (0..1) is how far the swings go past the start. Local values; rotation in degrees.
TweenHandle PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
TweenHandle PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
TweenHandle PunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);

// Random offsets up to `strength` per axis (engine::Random, so seeded runs
// repeat), about `vibrato` a second, alternating sides; randomness (degrees,
// 0..180) widens how far each offset strays from a clean back-and-forth. With
// fadeOut the offsets shrink toward the end. Ends exactly on the start value.
TweenHandle ShakeRotation(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                          float randomness = 90.0f, bool fadeOut = true);
TweenHandle ShakeRotation(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                          bool fadeOut = true);
TweenHandle ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                          float randomness = 90.0f, bool fadeOut = true);
TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                          bool fadeOut = true);
TweenHandle ShakeScale(Transform& t, float duration, const Vec3& strength, int vibrato = 10, float randomness = 90.0f,
                       bool fadeOut = true);
TweenHandle ShakeScale(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                       bool fadeOut = true);

// A value from `from` to `to`, reported to onValue at every step.
TweenHandle Float(float from, float to, float duration, SmallFunction<void(float)> onValue);
TweenHandle Double(double from, double to, float duration, SmallFunction<void(double)> onValue);
// Any float property: the start value is read through getter when it starts.
TweenHandle To(SmallFunction<float()> getter, SmallFunction<void(float)> setter, float to, float duration);
// Calls back after `delay` seconds (real time unless ignoreTimeScale is false);
// Kill(true) calls it at once, Kill() drops it.
TweenHandle DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);

Sequence NewSequence();

// Kill the tweens of an object (its transform's tweens, those linked to it,
// and sequences holding one), those given a key, or all. Return how many.
int Kill(const GameObject& target, bool complete = false);
int KillTarget(const void* key, bool complete = false);
int KillAll(bool complete = false);

}  // namespace tween
}  // namespace engine
