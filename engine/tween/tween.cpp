// Sections:
//   TweenHandle
//   Sequence
//   Creators

#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/app/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_node.h"

namespace engine {

using detail::TweenNode;
using detail::TweenProp;

// --- TweenHandle -------------------------------------------------------------

std::shared_ptr<TweenNode> TweenHandle::Live() const {
  // lock() succeeds while anything still owns the node, even after its death, so killed has to be
  // tested as well.
  auto n = node_.lock();
  return (n && !n->killed) ? n : nullptr;
}

bool TweenHandle::IsActive() const { return Live() != nullptr; }

bool TweenHandle::IsPlaying() const {
  auto n = Live();
  return n && n->started;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto n = Live()) n->ease = ease;
  return *this;
}

// The ease kind and the curve are set together, because Ease::Curve has meaning only with a curve
// beside it. A later SetEase with another kind leaves the curve stored.
TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
  if (auto n = Live()) {
    n->ease = Ease::Curve;
    n->curve = curve;
  }
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto n = Live(); n && !n->started) {
    n->delay = std::max(0.0f, seconds);
    // The countdown restarts from the full new delay, so time already waited is not credited.
    n->delayLeft = n->delay;
    detail::TimelineChanged();
  }
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (auto n = Live()) {
    // Any negative count becomes -1, endless, except in a nested tween, where it becomes 1 because
    // the parent needs a finite length. A count of 0 also becomes 1.
    n->loops = loops < 0 ? (n->nested ? 1 : -1) : std::max(1, loops);
    n->loopType = type;
    detail::TimelineChanged();
  }
  return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool independentOfTimeScale) {
  if (auto n = Live()) n->independent = independentOfTimeScale;
  return *this;
}

TweenHandle& TweenHandle::SetLink(const GameObject* obj) {
  if (auto n = Live()) {
    n->link = obj;
    // An object already on its way out cannot be waited for, so the tween dies here at once, for
    // the same reason as in NewOn. A null obj just clears the link.
    if (obj && detail::Doomed(*obj)) detail::KillSilently(*n);
  }
  return *this;
}

TweenHandle& TweenHandle::SetTarget(const void* key) {
  if (auto n = Live()) n->key = key;
  return *this;
}

// The node holds one callback of each kind: setting it again replaces the earlier one instead of
// adding to it.
TweenHandle& TweenHandle::OnStart(TweenCallback fn) {
  if (auto n = Live()) n->onStart = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(TweenCallback fn) {
  if (auto n = Live()) n->onUpdate = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnStepComplete(TweenCallback fn) {
  if (auto n = Live()) n->onStepComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(TweenCallback fn) {
  if (auto n = Live()) n->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnKill(TweenCallback fn) {
  if (auto n = Live()) n->onKill = std::move(fn);
  return *this;
}

void TweenHandle::Kill(bool complete) {
  // The local shared_ptr keeps the node alive through its own callbacks.
  if (auto n = Live()) detail::KillNode(*n, complete);
}

// Locks the node directly instead of using Live(), so a killed tween still answers while something
// owns it. Once the node is freed the result is 0; Elapsed and CompletedLoops work the same way.
float TweenHandle::Duration() const {
  auto n = node_.lock();
  return n ? detail::LoopLength(*n) : 0.0f;
}

float TweenHandle::Elapsed() const {
  auto n = node_.lock();
  // Finished plays count in full, and a completed tween adds nothing more, or its last play would
  // count twice. With a loop length of 0.5 and two plays done, a completed tween reports 1.0.
  return n ? static_cast<float>(n->loopsDone) * detail::LoopLength(*n) + (n->completed ? 0.0f : n->u) : 0.0f;
}

int TweenHandle::CompletedLoops() const {
  auto n = node_.lock();
  return n ? n->loopsDone : 0;
}

// --- Sequence ----------------------------------------------------------------

std::shared_ptr<TweenNode> Sequence::Editable() const {
  // The gate for every method that changes the timeline: a null result makes the call do nothing.
  // A nested sequence is refused because its parent has already used its length to place what
  // follows.
  auto n = Live();
  return (n && n->isSequence && !n->started && !n->nested) ? n : nullptr;
}

// Common path of Append, Join and Insert. With join set, the start argument is ignored in favour
// of lastStart.
void Sequence::Place(float start, TweenHandle t, bool join) {
  auto s = Editable();
  auto c = t.Live();
  // The c == s test stops a sequence from owning itself. A started or already nested tween is
  // refused, so each tween has one driver.
  if (!s || !c || c == s || c->started || c->nested) return;
  c->nested = true;  // the manager drops it from its own list
  // An endless child would give the timeline no end. This must come before FullLength is read
  // below.
  if (c->loops < 0) c->loops = 1;
  if (join) start = s->lastStart;
  start = std::max(0.0f, start);
  // The child's own delay lies inside its slot: start 1, delay 0.5 and full length 2 give an end
  // of 3.5, while the stored start stays 1.
  const float end = start + c->delay + detail::FullLength(*c);
  // upper_bound puts the new item after those with the same start, so items stay sorted and equal
  // starts keep the order in which they were added.
  auto at = std::upper_bound(s->items.begin(), s->items.end(), start,
                             [](float v, const detail::SequenceItem& it) { return v < it.start; });
  // c is moved into the item here, so everything needed from it has to be read before this line.
  s->items.insert(at, detail::SequenceItem{start, std::move(c), {}, false});
  // An item inserted inside the existing timeline leaves the length alone; one that reaches past
  // the end extends it.
  s->length = std::max(s->length, end);
  s->lastStart = start;
}

Sequence& Sequence::Append(TweenHandle t) {
  // Editable is checked here as well as in Place because the current length must be read from a
  // valid node first.
  if (auto s = Editable()) Place(s->length, std::move(t), false);
  return *this;
}

Sequence& Sequence::Join(TweenHandle t) {
  Place(0.0f, std::move(t), true);
  return *this;
}

Sequence& Sequence::Insert(float atTime, TweenHandle t) {
  Place(atTime, std::move(t), false);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto s = Editable()) {
    // A pause counts as the last thing added. With length 2, AppendInterval(1) sets lastStart to 2
    // and length to 3: a following Join starts at 2, a following Append at 3.
    s->lastStart = s->length;
    s->length += std::max(0.0f, seconds);
  }
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto s = Editable()) {
    const float d = std::max(0.0f, seconds);
    // Shifting every start by the same amount keeps the items sorted. lastStart moves too, so a
    // later Join still lines up with the item it refers to.
    for (auto& it : s->items) it.start += d;
    s->length += d;
    s->lastStart += d;
  }
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback fn) {
  if (auto s = Editable()) InsertCallback(s->length, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atTime, TweenCallback fn) {
  auto s = Editable();
  // An empty callback is dropped and leaves length and lastStart untouched.
  if (!s || !fn) return *this;
  const float start = std::max(0.0f, atTime);
  auto at = std::upper_bound(s->items.begin(), s->items.end(), start,
                             [](float v, const detail::SequenceItem& it) { return v < it.start; });
  // A null tween marks the item as a callback. It takes no time, so the length grows only when
  // start lies beyond the current end.
  s->items.insert(at, detail::SequenceItem{start, nullptr, std::move(fn), false});
  s->length = std::max(s->length, start);
  // A Join after a callback starts at the callback's time, not with the tween added before it.
  s->lastStart = start;
  return *this;
}

// These setters hide the base versions in order to return Sequence&, so that a chain can continue
// with Append or Join. SetEase has no such version: it returns a TweenHandle& and ends that kind
// of chain.
Sequence& Sequence::SetDelay(float seconds) {
  TweenHandle::SetDelay(seconds);
  return *this;
}
Sequence& Sequence::SetLoops(int loops, LoopType type) {
  TweenHandle::SetLoops(loops, type);
  return *this;
}
Sequence& Sequence::SetUpdate(bool independentOfTimeScale) {
  TweenHandle::SetUpdate(independentOfTimeScale);
  return *this;
}
Sequence& Sequence::SetLink(const GameObject* obj) {
  TweenHandle::SetLink(obj);
  return *this;
}
Sequence& Sequence::SetTarget(const void* key) {
  TweenHandle::SetTarget(key);
  return *this;
}
Sequence& Sequence::OnStart(TweenCallback fn) {
  TweenHandle::OnStart(std::move(fn));
  return *this;
}
Sequence& Sequence::OnUpdate(TweenCallback fn) {
  TweenHandle::OnUpdate(std::move(fn));
  return *this;
}
Sequence& Sequence::OnStepComplete(TweenCallback fn) {
  TweenHandle::OnStepComplete(std::move(fn));
  return *this;
}
Sequence& Sequence::OnComplete(TweenCallback fn) {
  TweenHandle::OnComplete(std::move(fn));
  return *this;
}
Sequence& Sequence::OnKill(TweenCallback fn) {
  TweenHandle::OnKill(std::move(fn));
  return *this;
}

// --- Creators ----------------------------------------------------------------

namespace tween {
namespace {

// Builds a node without registering it, so the creators can fill in the remaining fields before
// the manager receives it. Negative, infinite and NaN durations all become 0.
std::shared_ptr<TweenNode> NewNode(TweenProp prop, float duration) {
  auto n = detail::MakeNode();
  n->prop = prop;
  n->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  return n;
}

// The node keeps plain pointers to the transform and its object and owns neither, so the tween
// must be killed before they are freed.
std::shared_ptr<TweenNode> NewOn(Transform& t, TweenProp prop, float duration) {
  auto n = NewNode(prop, duration);
  n->transform = &t;
  n->targetObject = &t.gameObject();
  // An object on its way out would be freed before the tween could be
  // killed: such a tween is dead from the start.
  if (detail::Doomed(t.gameObject())) n->killed = true;
  return n;
}

// The handle is made first because n is moved into the manager on the next line. It is weak, so
// dropping it does not stop the tween.
TweenHandle Register(std::shared_ptr<TweenNode> n) {
  TweenHandle h{std::weak_ptr<TweenNode>(n)};
  Engine::Current().Tweens().Add(std::move(n));
  return h;
}

// Axis is 0 for x, 1 for y and 2 for z. Just the end value is stored, since the start is read from
// the target later.
TweenHandle Axis(Transform& t, TweenProp prop, int axis, float to, float duration) {
  auto n = NewOn(t, prop, duration);
  n->axis = axis;
  n->fTo = to;
  return Register(std::move(n));
}

TweenHandle Punch(Transform& t, TweenProp prop, const Vec3& punch, float duration, int vibrato, float elasticity) {
  auto n = NewOn(t, prop, duration);
  n->amount = punch;
  // At least one swing a second, so zero or negative input cannot remove the motion or reverse its
  // count.
  n->vibrato = std::max(1, vibrato);
  n->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  return Register(std::move(n));
}

TweenHandle Shake(Transform& t, TweenProp prop, float duration, const Vec3& strength, int vibrato, float randomness,
                  bool fadeOut) {
  auto n = NewOn(t, prop, duration);
  n->amount = strength;
  n->vibrato = std::max(1, vibrato);
  n->randomness = randomness;
  n->fadeOut = fadeOut;
  // One step per offset over the whole duration: vibrato 10 for 0.5 seconds gives 5 steps. The
  // minimum of 2 leaves a point between the two ends even for a very short or zero duration.
  const int steps = std::max(2, static_cast<int>(std::lround(static_cast<float>(n->vibrato) * n->duration)));
  // One more point than steps, as both ends are included: 5 steps need 6 points. They begin as
  // zero offsets.
  n->shakePoints.assign(static_cast<std::size_t>(steps) + 1, Vec3(0.0f));
  return Register(std::move(n));
}

}  // namespace

TweenHandle Scale(Transform& t, const Vec3& to, float duration) {
  auto n = NewOn(t, TweenProp::Scale, duration);
  n->to = to;
  return Register(std::move(n));
}

TweenHandle Scale(Transform& t, float to, float duration) { return Scale(t, Vec3(to), duration); }

TweenHandle Move(Transform& t, const Vec3& worldTo, float duration) {
  auto n = NewOn(t, TweenProp::Position, duration);
  n->to = worldTo;
  return Register(std::move(n));
}

TweenHandle MoveX(Transform& t, float worldTo, float duration) {
  return Axis(t, TweenProp::PositionAxis, 0, worldTo, duration);
}
TweenHandle MoveY(Transform& t, float worldTo, float duration) {
  return Axis(t, TweenProp::PositionAxis, 1, worldTo, duration);
}
TweenHandle MoveZ(Transform& t, float worldTo, float duration) {
  return Axis(t, TweenProp::PositionAxis, 2, worldTo, duration);
}

TweenHandle LocalMove(Transform& t, const Vec3& to, float duration) {
  auto n = NewOn(t, TweenProp::LocalPosition, duration);
  n->to = to;
  return Register(std::move(n));
}

TweenHandle LocalMoveX(Transform& t, float to, float duration) {
  return Axis(t, TweenProp::LocalPositionAxis, 0, to, duration);
}
TweenHandle LocalMoveY(Transform& t, float to, float duration) {
  return Axis(t, TweenProp::LocalPositionAxis, 1, to, duration);
}
TweenHandle LocalMoveZ(Transform& t, float to, float duration) {
  return Axis(t, TweenProp::LocalPositionAxis, 2, to, duration);
}

TweenHandle Rotate(Transform& t, const Vec3& worldEulerTo, float duration) {
  auto n = NewOn(t, TweenProp::Rotation, duration);
  // The angles become a single orientation here, so full turns are lost: a target of 360 degrees
  // ends where 0 does, and 270 from 0 is reached by turning 90 the other way.
  n->qTo = EulerToQuat(worldEulerTo);
  return Register(std::move(n));
}

TweenHandle LocalRotate(Transform& t, const Vec3& eulerTo, float duration) {
  auto n = NewOn(t, TweenProp::LocalRotation, duration);
  n->qTo = EulerToQuat(eulerTo);
  return Register(std::move(n));
}

TweenHandle Jump(Transform& t, const Vec3& worldEnd, float jumpPower, int numJumps, float duration) {
  auto n = NewOn(t, TweenProp::Jump, duration);
  n->to = worldEnd;
  n->jumpPower = jumpPower;
  // Zero or negative counts still give one hop; LocalJump applies the same minimum.
  n->numJumps = std::max(1, numJumps);
  return Register(std::move(n));
}

TweenHandle LocalJump(Transform& t, const Vec3& end, float jumpPower, int numJumps, float duration) {
  auto n = NewOn(t, TweenProp::LocalJump, duration);
  n->to = end;
  n->jumpPower = jumpPower;
  n->numJumps = std::max(1, numJumps);
  return Register(std::move(n));
}

TweenHandle PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  return Punch(t, TweenProp::PunchScale, punch, duration, vibrato, elasticity);
}
TweenHandle PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  return Punch(t, TweenProp::PunchPosition, punch, duration, vibrato, elasticity);
}
TweenHandle PunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  return Punch(t, TweenProp::PunchRotation, punch, duration, vibrato, elasticity);
}

TweenHandle ShakeRotation(Transform& t, float duration, const Vec3& strength, int vibrato, float randomness,
                          bool fadeOut) {
  return Shake(t, TweenProp::ShakeRotation, duration, strength, vibrato, randomness, fadeOut);
}
// A single strength is spread over all three axes; the scalar position and scale versions do the
// same.
TweenHandle ShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, TweenProp::ShakeRotation, duration, Vec3(strength), vibrato, randomness, fadeOut);
}
TweenHandle ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato, float randomness,
                          bool fadeOut) {
  return Shake(t, TweenProp::ShakePosition, duration, strength, vibrato, randomness, fadeOut);
}
TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, TweenProp::ShakePosition, duration, Vec3(strength), vibrato, randomness, fadeOut);
}
TweenHandle ShakeScale(Transform& t, float duration, const Vec3& strength, int vibrato, float randomness,
                       bool fadeOut) {
  return Shake(t, TweenProp::ShakeScale, duration, strength, vibrato, randomness, fadeOut);
}
TweenHandle ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, TweenProp::ShakeScale, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

// No transform or object is attached, and the start value is fixed now, unlike in To.
TweenHandle Float(float from, float to, float duration, SmallFunction<void(float)> onValue) {
  auto n = NewNode(TweenProp::Float, duration);
  n->fFrom = from;
  n->fTo = to;
  n->onFloat = std::move(onValue);
  return Register(std::move(n));
}

// Keeps both ends in double fields, since a float cannot hold every whole number above 16,777,216.
TweenHandle Double(double from, double to, float duration, SmallFunction<void(double)> onValue) {
  auto n = NewNode(TweenProp::Double, duration);
  n->dFrom = from;
  n->dTo = to;
  n->onDouble = std::move(onValue);
  return Register(std::move(n));
}

// No start value is stored here: the getter supplies it. The setter shares the onFloat slot with
// Float.
TweenHandle To(SmallFunction<float()> getter, SmallFunction<void(float)> setter, float to, float duration) {
  auto n = NewNode(TweenProp::Getter, duration);
  n->getter = std::move(getter);
  n->onFloat = std::move(setter);
  n->fTo = to;
  return Register(std::move(n));
}

// The wait is the node's duration, not its delay, so a SetDelay on the handle adds to it: a 2
// second call with a 1 second delay waits 3. The callback has its own slot, which leaves
// OnComplete free for the caller.
TweenHandle DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
  auto n = NewNode(TweenProp::None, delay);
  n->action = std::move(callback);
  n->independent = ignoreTimeScale;
  return Register(std::move(n));
}

// Starts without items. It is registered right away, so it has to be built before the next tween
// step starts it and Editable begins to refuse changes.
Sequence NewSequence() {
  auto n = detail::MakeNode();
  n->isSequence = true;
  Sequence s{std::weak_ptr<TweenNode>(n)};
  Engine::Current().Tweens().Add(std::move(n));
  return s;
}

// These three reach the manager of the engine that is current at the time of the call, so an
// engine must exist.
int Kill(const GameObject& target, bool complete) { return Engine::Current().Tweens().Kill(target, complete); }
int KillTarget(const void* key, bool complete) { return Engine::Current().Tweens().KillTarget(key, complete); }
int KillAll(bool complete) { return Engine::Current().Tweens().KillAll(complete); }

}  // namespace tween
}  // namespace engine
