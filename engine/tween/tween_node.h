#pragma once
// Internal state of a tween or a sequence, shared by the tween manager and the
// handles. Game code uses tween.h instead.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/memory/block_pool.h"
#include "engine/memory/small_function.h"
#include "engine/scene/math.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween_types.h"

namespace engine {

class GameObject;
class Transform;

namespace detail {

// What a tween writes to.
enum class TweenProp : std::uint8_t {
  None,  // time only: sequences and delayed calls
  Scale,
  Position,
  LocalPosition,
  PositionAxis,
  LocalPositionAxis,
  Rotation,
  LocalRotation,
  Jump,
  LocalJump,
  PunchScale,
  PunchPosition,
  PunchRotation,
  ShakeScale,
  ShakePosition,
  ShakeRotation,
  Float,
  Double,
  Getter,
};

struct TweenNode;

// One entry of a sequence's timeline: a nested tween, or a callback when
// `child` is null.
struct SequenceItem {
  float start = 0.0f;
  std::shared_ptr<TweenNode> child;
  SmallFunction<void()> callback;
  bool fired = false;  // the callback ran in the current play
};

struct TweenNode {
  bool isSequence = false;
  TweenProp prop = TweenProp::None;

  // Settings.
  float duration = 0.0f;  // one loop (tweens; sequences use `length`)
  float delay = 0.0f;
  int loops = 1;  // plays; -1 forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  AnimationCurve curve;
  bool independent = false;  // advances with unscaled time
  // The target stays valid while the node is not killed: the manager kills
  // the node, without callbacks, before the target's object is freed.
  Transform* transform = nullptr;
  const GameObject* targetObject = nullptr;
  const GameObject* link = nullptr;
  const void* key = nullptr;  // free identity for kill-by-key; never dereferenced

  // Property parameters; `from` values are captured when the tween starts.
  Vec3 from{0.0f}, to{0.0f}, amount{0.0f};  // amount: punch or shake strength
  Quat qFrom = QuatIdentity(), qTo = QuatIdentity();
  float fFrom = 0.0f, fTo = 0.0f;
  double dFrom = 0.0, dTo = 0.0;
  int axis = 0;
  float jumpPower = 0.0f;
  int numJumps = 1;
  int vibrato = 10;
  float elasticity = 1.0f;
  float randomness = 90.0f;
  bool fadeOut = true;
  std::vector<Vec3, pool::Allocator<Vec3>> shakePoints;  // sized at creation, filled at each start

  SmallFunction<void(float)> onFloat;  // value tweens and To()
  SmallFunction<void(double)> onDouble;
  SmallFunction<float()> getter;
  SmallFunction<void()> action;  // delayed call
  SmallFunction<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // Sequence timeline, kept sorted by start time.
  std::vector<SequenceItem, pool::Allocator<SequenceItem>> items;
  float length = 0.0f;
  float lastStart = 0.0f;  // where Join places a tween

  // Run state.
  float delayLeft = 0.0f;
  float u = 0.0f;  // time within the current loop
  int loopsDone = 0;
  std::uint32_t stamp = 0;  // bumped by every advance, to spot re-entry
  // A sequence between events: nothing of its timeline begins, ends or fires
  // before local time `quietUntil` of the current forward play, so advancing
  // short of it only moves the time. Valid while no delay or loops changed
  // since (`quietEpoch`, see TimelineChanged) and the play it was taken in lasts.
  std::uint64_t checkedMarks = 0;  // Scene::DestroyMarks() when last found untouched by a destruction
  float quietUntil = -1.0f;
  std::uint32_t quietEpoch = 0;
  bool started = false;
  bool completed = false;
  bool completeFired = false;
  bool killed = false;
  bool nested = false;  // owned by a sequence
};

// Nodes and their shared-pointer blocks come from the pool: a tween made and
// dropped every few frames costs no heap allocation.
std::shared_ptr<TweenNode> MakeNode();

// Called whenever a tween's delay or loops change, which may move a
// sequence's events: every quiet stretch taken before is dropped.
void TimelineChanged();

inline float LoopLength(const TweenNode& n) { return n.isSequence ? n.length : n.duration; }
// Every loop of the node (one loop for an endless one), without its delay.
inline float FullLength(const TweenNode& n) { return LoopLength(n) * static_cast<float>(n.loops > 0 ? n.loops : 1); }

// Moves the node forward by dt seconds (or, with toEnd, to the end of its last
// loop), firing callbacks on the way. False when the node was killed or
// re-entered by one of those callbacks.
bool Advance(TweenNode& n, float dt, bool toEnd);
// Kills the node; with `complete` it first plays to the end (OnComplete).
// OnKill fires in both cases. No-op on a dead or nested node.
void KillNode(TweenNode& n, bool complete);
// Kills the node and everything nested in it without any callback.
void KillSilently(TweenNode& n);
// Fires OnKill (after marking the node and its nested tweens dead).
void Finish(TweenNode& n);
// The node or something nested in it targets or is linked to `obj`.
bool Involves(const TweenNode& n, const GameObject& obj);
bool InvolvesKey(const TweenNode& n, const void* key);
// The node or something nested in it targets or is linked to a destroyed object.
bool TouchesDestroyed(const TweenNode& n);
// The object is destroyed or lies under a destroyed object.
bool Doomed(const GameObject& obj);

}  // namespace detail
}  // namespace engine
