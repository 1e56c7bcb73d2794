// Sections:
//   callbacks and mixing
//   shakes, punches and jumps
//   start values and writes
//   Sequence timeline
//   loops, completion and kills
//   advancing and killing nodes
//   the manager

#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/app/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_node.h"

namespace engine {
namespace detail {

namespace {

// --- callbacks and mixing ------------------------------------------------------------------------

// Runs a callback stored in `slot`. The callable is moved out while it runs,
// so a callback that replaces itself, or kills its own tween, never destroys
// the function that is executing; a replacement set meanwhile is kept.
template <class Fn, class... Args>
void FireSet(Fn& slot, Args&&... args) {
  Fn fn = std::move(slot);
  slot = nullptr;
  fn(std::forward<Args>(args)...);
  if (!slot) slot = std::move(fn);
}

// Most slots are empty: that test stays at the call site.
template <class Fn, class... Args>
inline void Fire(Fn& slot, Args&&... args) {
  if (slot) FireSet(slot, std::forward<Args>(args)...);
}

// True once the node was killed, or advanced again from inside one of its
// callbacks (the inner advance then owns the rest of the step).
struct Gone {
  const TweenNode& n;
  std::uint32_t stamp;
  bool operator()() const { return n.killed || n.stamp != stamp; }
};

Vec3 Mix(const Vec3& a, const Vec3& b, float v) { return (1.0f - v) * a + v * b; }
float Mix(float a, float b, float v) { return (1.0f - v) * a + v * b; }
double Mix(double a, double b, float v) {
  const double d = v;
  return (1.0 - d) * a + d * b;
}
Quat Turn(const Quat& a, const Quat& b, float v) {
  if (v == 0.0f) return a;
  if (v == 1.0f) return b;
  return glm::slerp(a, b, v);
}

bool IsShake(TweenProp p) {
  return p == TweenProp::ShakeScale || p == TweenProp::ShakePosition || p == TweenProp::ShakeRotation;
}

// --- shakes, punches and jumps -------------------------------------------------------------------

// Random offsets the shake passes through: alternating sides, each axis scaled
// by its strength and by cos(random angle within ±randomness), fading toward
// the end when asked; first and last are zero so it ends where it began.
void FillShake(TweenNode& n) {
  auto& pts = n.shakePoints;
  if (pts.size() < 3) return;
  const int steps = static_cast<int>(pts.size()) - 1;
  const float spread = std::clamp(n.randomness, 0.0f, 180.0f);
  pts.front() = Vec3(0.0f);
  pts.back() = Vec3(0.0f);
  for (int k = 1; k < steps; ++k) {
    const float fade = n.fadeOut ? static_cast<float>(steps - k) / static_cast<float>(steps - 1) : 1.0f;
    const float side = (k % 2 == 1) ? 1.0f : -1.0f;
    Vec3 p(0.0f);
    for (int c = 0; c < 3; ++c) {
      const float angle = Random::Range(-spread, spread);
      p[c] = n.amount[c] * side * std::cos(glm::radians(angle)) * fade;
    }
    pts[static_cast<std::size_t>(k)] = p;
  }
}

Vec3 ShakeOffset(const TweenNode& n, float v) {
  const auto& pts = n.shakePoints;
  if (v <= 0.0f || v >= 1.0f || pts.size() < 2) return Vec3(0.0f);
  const float s = v * static_cast<float>(pts.size() - 1);
  const auto k = std::min(static_cast<std::size_t>(s), pts.size() - 2);
  return Mix(pts[k], pts[k + 1], s - static_cast<float>(k));
}

// Swings around the start: `vibrato` oscillations per second, amplitude
// falling to zero at the end; the swings past the start are scaled by the
// elasticity.
Vec3 PunchOffset(const TweenNode& n, float v) {
  if (v <= 0.0f || v >= 1.0f) return Vec3(0.0f);
  const float swings = std::max(1.0f, std::round(static_cast<float>(n.vibrato) * n.duration));
  float wave = std::sin(2.0f * std::numbers::pi_v<float> * swings * v);
  if (wave < 0.0f) wave *= std::clamp(n.elasticity, 0.0f, 1.0f);
  return n.amount * ((1.0f - v) * wave);
}

// Height of the hops above the straight path at raw progress p.
float JumpHeight(const TweenNode& n, float p) {
  if (p <= 0.0f || p >= 1.0f) return 0.0f;
  const float q = p * static_cast<float>(std::max(1, n.numJumps));
  const float f = q - std::floor(q);
  return n.jumpPower * 4.0f * f * (1.0f - f);
}

// --- start values and writes ---------------------------------------------------------------------

float EaseOf(const TweenNode& n, float p) {
  if (n.ease == Ease::Curve) return n.curve.Empty() ? std::clamp(p, 0.0f, 1.0f) : n.curve.EvaluateNormalized(p);
  return EaseValue(n.ease, p);
}

// Reads the start values from the target (when the tween begins).
void Capture(TweenNode& n) {
  Transform* t = n.transform;
  switch (n.prop) {
    case TweenProp::Scale:
    case TweenProp::PunchScale:
    case TweenProp::ShakeScale:
      n.from = t->LocalScale();
      break;
    case TweenProp::Position:
    case TweenProp::Jump:
      n.from = t->Position();
      break;
    case TweenProp::LocalPosition:
    case TweenProp::LocalJump:
    case TweenProp::PunchPosition:
    case TweenProp::ShakePosition:
      n.from = t->LocalPosition();
      break;
    case TweenProp::PositionAxis:
      n.fFrom = t->Position()[n.axis];
      break;
    case TweenProp::LocalPositionAxis:
      n.fFrom = t->LocalPosition()[n.axis];
      break;
    case TweenProp::Rotation:
      n.qFrom = t->Rotation();
      break;
    case TweenProp::LocalRotation:
    case TweenProp::PunchRotation:
    case TweenProp::ShakeRotation:
      n.qFrom = t->LocalRotation();
      break;
    case TweenProp::Getter:
      if (n.getter) n.fFrom = n.getter();
      break;
    case TweenProp::None:
    case TweenProp::Float:
    case TweenProp::Double:
      break;
  }
  if (IsShake(n.prop)) FillShake(n);
}

// Writes the value at raw progress p (already mirrored for a backward play).
void Apply(TweenNode& n, float p) {
  const float v = EaseOf(n, p);
  Transform* t = n.transform;
  switch (n.prop) {
    case TweenProp::None:
      break;
    case TweenProp::Scale:
      t->SetLocalScale(Mix(n.from, n.to, v));
      break;
    case TweenProp::Position:
      t->SetPosition(Mix(n.from, n.to, v));
      break;
    case TweenProp::LocalPosition:
      t->SetLocalPosition(Mix(n.from, n.to, v));
      break;
    case TweenProp::PositionAxis: {
      Vec3 pos = t->Position();
      pos[n.axis] = Mix(n.fFrom, n.fTo, v);
      t->SetPosition(pos);
      break;
    }
    case TweenProp::LocalPositionAxis: {
      Vec3 pos = t->LocalPosition();
      pos[n.axis] = Mix(n.fFrom, n.fTo, v);
      t->SetLocalPosition(pos);
      break;
    }
    case TweenProp::Rotation:
      t->SetRotation(Turn(n.qFrom, n.qTo, v));
      break;
    case TweenProp::LocalRotation:
      t->SetLocalRotation(Turn(n.qFrom, n.qTo, v));
      break;
    case TweenProp::Jump:
    case TweenProp::LocalJump: {
      Vec3 pos = Mix(n.from, n.to, v);
      pos.y += JumpHeight(n, p);
      if (n.prop == TweenProp::Jump) {
        t->SetPosition(pos);
      } else {
        t->SetLocalPosition(pos);
      }
      break;
    }
    case TweenProp::PunchScale:
      t->SetLocalScale(n.from + PunchOffset(n, v));
      break;
    case TweenProp::PunchPosition:
      t->SetLocalPosition(n.from + PunchOffset(n, v));
      break;
    case TweenProp::PunchRotation: {
      const Vec3 off = PunchOffset(n, v);
      t->SetLocalRotation(off == Vec3(0.0f) ? n.qFrom : n.qFrom * EulerToQuat(off));
      break;
    }
    case TweenProp::ShakeScale:
      t->SetLocalScale(n.from + ShakeOffset(n, v));
      break;
    case TweenProp::ShakePosition:
      t->SetLocalPosition(n.from + ShakeOffset(n, v));
      break;
    case TweenProp::ShakeRotation: {
      const Vec3 off = ShakeOffset(n, v);
      t->SetLocalRotation(off == Vec3(0.0f) ? n.qFrom : n.qFrom * EulerToQuat(off));
      break;
    }
    case TweenProp::Float:
    case TweenProp::Getter:
      Fire(n.onFloat, Mix(n.fFrom, n.fTo, v));
      break;
    case TweenProp::Double:
      Fire(n.onDouble, Mix(n.dFrom, n.dTo, v));
      break;
  }
}

// --- Sequence timeline -----------------------------------------------------

float Span(const TweenNode& c) { return c.delay + FullLength(c); }
float ItemBegin(const SequenceItem& it) { return it.child ? it.start + it.child->delay : it.start; }
float ItemEnd(const SequenceItem& it) { return it.child ? it.start + Span(*it.child) : it.start; }

// Puts a nested node in the state it shows at local time lt, without
// callbacks (used to rewind and to play backward).
void RenderAt(TweenNode& c, float lt) {
  if (!c.started || c.killed) return;
  const float d = LoopLength(c);
  const int plays = c.loops > 0 ? c.loops : 1;
  int k = 0;
  float u = 0.0f;
  if (lt > 0.0f) {
    if (d <= 0.0f) {
      k = plays - 1;
    } else {
      k = std::min(static_cast<int>(lt / d), plays - 1);
      u = std::min(lt - static_cast<float>(k) * d, d);
    }
  }
  const bool backward = c.loopType == LoopType::Yoyo && k % 2 == 1;
  if (!c.isSequence) {
    const float p = d > 0.0f ? u / d : (lt > 0.0f ? 1.0f : 0.0f);
    Apply(c, backward ? 1.0f - p : p);
    return;
  }
  const float tau = backward ? d - u : u;
  for (std::size_t i = c.items.size(); i-- > 0;) {
    SequenceItem& it = c.items[i];
    if (!it.child) continue;
    RenderAt(*it.child, std::clamp(tau - ItemBegin(it), 0.0f, FullLength(*it.child)));
    if (c.killed) return;
  }
}

// Forgets how far a nested node got, keeping its captured start values.
void ResetRun(TweenNode& c) {
  c.quietUntil = -1.0f;
  c.completed = false;
  c.completeFired = false;
  c.loopsDone = 0;
  c.u = 0.0f;
  if (c.started && IsShake(c.prop)) FillShake(c);
  for (SequenceItem& it : c.items) {
    it.fired = false;
    if (it.child) ResetRun(*it.child);
  }
}

bool AdvanceChildTo(SequenceItem& it, float e) {
  TweenNode& c = *it.child;
  const float lt = e - ItemBegin(it);
  if (lt < 0.0f) return true;
  if (e >= ItemEnd(it)) return Advance(c, 0.0f, true);
  const float elapsed = static_cast<float>(c.loopsDone) * LoopLength(c) + c.u;
  return Advance(c, std::max(0.0f, lt - elapsed), false);
}

// Plays the timeline forward from t to `to`, in time order: at each moment,
// tweens running into it finish first, then the callbacks placed there fire,
// then the tweens beginning there start (so they capture what the callbacks set).
bool SeqForward(TweenNode& s, float t, float to, const Gone& gone) {
  auto& items = s.items;
  const std::size_t rounds = items.size() * 2 + 2;
  for (std::size_t round = 0; round <= rounds; ++round) {
    float e = to;
    for (const SequenceItem& it : items) {
      if (it.child) {
        if (!it.child->completed) e = std::min(e, ItemEnd(it));
      } else if (!it.fired) {
        e = std::min(e, it.start);
      }
    }
    e = std::max(e, t);
    for (SequenceItem& it : items) {
      if (it.child && !it.child->completed && ItemBegin(it) < e) {
        AdvanceChildTo(it, e);
        if (gone()) return false;
      }
    }
    for (SequenceItem& it : items) {
      if (!it.child && !it.fired && it.start <= e) {
        it.fired = true;
        Fire(it.callback);
        if (gone()) return false;
      }
    }
    for (SequenceItem& it : items) {
      if (it.child && !it.child->completed && ItemBegin(it) == e && (ItemEnd(it) <= e || e >= to)) {
        AdvanceChildTo(it, e);
        if (gone()) return false;
      }
    }
    if (e >= to) return true;
    t = e;
  }
  return true;
}

// End of a forward play: whatever rounding left unfinished finishes now.
bool SeqFlush(TweenNode& s, const Gone& gone) {
  for (SequenceItem& it : s.items) {
    if (it.child) {
      if (!it.child->completed) Advance(*it.child, 0.0f, true);
    } else if (!it.fired) {
      it.fired = true;
      Fire(it.callback);
    }
    if (gone()) return false;
  }
  return true;
}

// A backward (yoyo) play from `from` down to `to`: nested tweens show their
// state at `to`; callbacks fire as the timeline passes them.
bool SeqBackward(TweenNode& s, float from, float to, const Gone& gone) {
  for (std::size_t i = s.items.size(); i-- > 0;) {
    SequenceItem& it = s.items[i];
    if (it.child) {
      if (ItemBegin(it) <= from && ItemEnd(it) >= to) {
        RenderAt(*it.child, std::clamp(to - ItemBegin(it), 0.0f, FullLength(*it.child)));
      }
    } else if (it.start >= to && it.start < from) {
      Fire(it.callback);
    }
    if (gone()) return false;
  }
  return true;
}

bool RenderSpan(TweenNode& n, float u0, float u1, bool backward, bool ends, const Gone& gone) {
  const float d = LoopLength(n);
  if (!n.isSequence) {
    float p = d > 0.0f ? u1 / d : 1.0f;
    if (ends) p = 1.0f;
    Apply(n, backward ? 1.0f - p : p);
    return !gone();
  }
  if (backward) return SeqBackward(n, d - u0, d - u1, gone);
  if (!SeqForward(n, u0, u1, gone)) return false;
  return !ends || SeqFlush(n, gone);
}

// --- loops, completion and kills -----------------------------------------------------------------

// Prepares the next loop after loopsDone was counted up.
// The earliest local time after the sequence's time at which something of
// its timeline happens: a nested tween beginning, a callback firing. A nested
// tween already playing makes it now.
float NextEvent(const TweenNode& s) {
  float next = std::numeric_limits<float>::infinity();
  for (const SequenceItem& it : s.items) {
    if (it.child) {
      if (it.child->completed) continue;
      const float begin = ItemBegin(it);
      if (begin <= s.u) return s.u;
      next = std::min(next, begin);
    } else if (!it.fired) {
      next = std::min(next, it.start);
    }
  }
  return next;
}

bool BeginLoop(TweenNode& n, const Gone& gone) {
  n.quietUntil = -1.0f;
  if (!n.isSequence) {
    if (n.loopType == LoopType::Restart && IsShake(n.prop)) FillShake(n);
    return true;
  }
  if (n.loopType == LoopType::Restart) {
    // Later items first, so the earliest tween of a shared target wins.
    for (std::size_t i = n.items.size(); i-- > 0;) {
      SequenceItem& it = n.items[i];
      it.fired = false;
      if (!it.child) continue;
      ResetRun(*it.child);
      RenderAt(*it.child, 0.0f);
      if (gone()) return false;
    }
  } else if (n.loopsDone % 2 == 0) {
    // Forward again after a backward play, which already fired time 0.
    for (SequenceItem& it : n.items) {
      if (it.child) {
        ResetRun(*it.child);
      } else {
        it.fired = it.start <= 0.0f;
      }
    }
  }
  return true;
}

bool FireComplete(TweenNode& n, const Gone& gone) {
  if (n.completeFired) return true;
  n.completeFired = true;
  Fire(n.action);
  if (gone()) return false;
  Fire(n.onComplete);
  return !gone();
}

void MarkKilled(TweenNode& n) {
  n.killed = true;
  for (SequenceItem& it : n.items) {
    if (it.child) MarkKilled(*it.child);
  }
}

void FireKills(TweenNode& n) {
  Fire(n.onKill);
  for (SequenceItem& it : n.items) {
    if (it.child) FireKills(*it.child);
  }
}

}  // namespace

// --- advancing and killing nodes -----------------------------------------------------------------

namespace {
std::uint32_t g_timelineEpoch = 1;
}

void TimelineChanged() { ++g_timelineEpoch; }

namespace {
// Advance's quiet stretch without the call, for the manager's loop: most
// sequences of a busy farm wait in a pause (the idle loops of ripe crops).
// False when the step needs the whole of Advance.
bool AdvanceQuietly(TweenNode& n, float dt) {
  if (!n.started || n.completed || n.onUpdate || n.quietEpoch != g_timelineEpoch) return false;
  if (n.loopType == LoopType::Yoyo && n.loopsDone % 2 == 1) return false;
  const float rest = std::max(0.0f, dt);
  const float d = LoopLength(n);
  if (n.loops < 0 && d > 0.0f && rest > 64.0f * d) return false;
  const float target = n.u + rest;
  if (d <= 0.0f || target >= d || !(target < n.quietUntil)) return false;
  ++n.stamp;
  n.u = target;
  return true;
}
}  // namespace

std::shared_ptr<TweenNode> MakeNode() { return std::allocate_shared<TweenNode>(pool::Allocator<TweenNode>()); }


bool Advance(TweenNode& n, float dt, bool toEnd) {
  if (n.killed) return false;
  const Gone gone{n, ++n.stamp};
  if (!n.started) {
    n.started = true;
    Capture(n);
    if (gone()) return false;
    Fire(n.onStart);
    if (gone()) return false;
  }
  if (n.completed) return true;
  if (toEnd && n.loops < 0) n.loops = n.loopsDone + 1;
  const float d = LoopLength(n);
  float rest = std::max(0.0f, dt);
  // A huge step over an endless loop skips whole back-and-forth pairs.
  if (n.loops < 0 && d > 0.0f && rest > 64.0f * d) rest = std::fmod(rest, 2.0f * d);
  for (;;) {
    const bool backward = n.loopType == LoopType::Yoyo && n.loopsDone % 2 == 1;
    const float u0 = n.u;
    const float target = u0 + rest;
    const bool ends = toEnd || d <= 0.0f || target >= d;
    if (!ends && !backward && target < n.quietUntil && n.quietEpoch == g_timelineEpoch) {
      // Between events (a pause of an idle loop, say): only the time moves.
      n.u = target;
      Fire(n.onUpdate);
      return !gone();
    }
    n.u = ends ? d : target;
    rest = ends && !toEnd ? target - d : 0.0f;
    if (!RenderSpan(n, u0, n.u, backward, ends, gone)) return false;
    if (!ends) {
      if (n.isSequence && !backward) {
        n.quietUntil = NextEvent(n);
        n.quietEpoch = g_timelineEpoch;
      }
      Fire(n.onUpdate);
      return !gone();
    }
    ++n.loopsDone;
    if (n.loops > 0 && n.loopsDone >= n.loops) {
      n.completed = true;
      Fire(n.onUpdate);
      if (gone()) return false;
      Fire(n.onStepComplete);
      if (gone()) return false;
      return FireComplete(n, gone);
    }
    Fire(n.onStepComplete);
    if (gone()) return false;
    n.u = 0.0f;
    if (!BeginLoop(n, gone)) return false;
    if (d <= 0.0f && !toEnd) {  // an endless empty loop counts one play per step
      Fire(n.onUpdate);
      return !gone();
    }
  }
}

void KillNode(TweenNode& n, bool complete) {
  if (n.killed || n.nested) return;
  if (complete) {
    if (!n.completed) {
      if (n.loops < 0) n.loops = n.loopsDone + 1;
      n.delayLeft = 0.0f;
      Advance(n, 0.0f, true);
      if (n.killed) return;
    }
    const Gone gone{n, n.stamp};
    if (!FireComplete(n, gone) && n.killed) return;
  }
  Finish(n);
}

void KillSilently(TweenNode& n) { MarkKilled(n); }

void Finish(TweenNode& n) {
  if (n.killed) return;
  MarkKilled(n);
  FireKills(n);
}

bool Involves(const TweenNode& n, const GameObject& obj) {
  if (n.targetObject == &obj || n.link == &obj) return true;
  for (const SequenceItem& it : n.items) {
    if (it.child && Involves(*it.child, obj)) return true;
  }
  return false;
}

bool InvolvesKey(const TweenNode& n, const void* key) {
  if (n.key == key) return true;
  for (const SequenceItem& it : n.items) {
    if (it.child && InvolvesKey(*it.child, key)) return true;
  }
  return false;
}

bool TouchesDestroyed(const TweenNode& n) {
  if (n.targetObject && n.targetObject->IsDestroyed()) return true;
  if (n.link && n.link->IsDestroyed()) return true;
  for (const SequenceItem& it : n.items) {
    if (it.child && TouchesDestroyed(*it.child)) return true;
  }
  return false;
}

bool Doomed(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->Parent()) {
    if (o->IsDestroyed()) return true;
  }
  return false;
}

}  // namespace detail

// --- the manager ---------------------------------------------------------------------------------

using detail::TweenNode;

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

void TweenManager::Add(std::shared_ptr<TweenNode> node) {
  if (!node || node->killed) return;
  active_.push_back(std::move(node));
}

void TweenManager::Update(float dt, float unscaledDt) {
  if (updating_) return;
  struct Updating {
    bool& flag;
    explicit Updating(bool& f) : flag(f) { flag = true; }
    ~Updating() { flag = false; }
  } updating(updating_);
  // Tweens created by callbacks during this step wait for the next one. Nodes
  // are only freed below, after every callback of the step has returned.
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TweenNode* node = active_[i].get();
    if (node->killed || node->nested) continue;
    // Read for every node: a callback of the step may destroy something.
    if (const std::uint64_t marks = Scene::DestroyMarks(); node->checkedMarks != marks) {
      if (detail::TouchesDestroyed(*node)) {
        detail::KillSilently(*node);
        continue;
      }
      node->checkedMarks = marks;
    }
    float step = node->independent ? unscaledDt : dt;
    if (node->delayLeft > 0.0f) {
      node->delayLeft -= step;
      if (node->delayLeft > 0.0f) continue;
      step = -node->delayLeft;
      node->delayLeft = 0.0f;
    }
    if (detail::AdvanceQuietly(*node, step)) continue;
    detail::Advance(*node, step, false);
    if (node->completed && !node->killed) detail::Finish(*node);
  }
  std::erase_if(active_, [](const std::shared_ptr<TweenNode>& n) { return n->killed || n->nested; });
}

void TweenManager::KillDestroyedTargets() {
  for (const auto& node : active_) {
    if (!node->killed && !node->nested && detail::TouchesDestroyed(*node)) detail::KillSilently(*node);
  }
}

int TweenManager::KillAll(bool complete) {
  int killed = 0;
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenNode> node = active_[i];
    if (node->killed || node->nested) continue;
    detail::KillNode(*node, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::Kill(const GameObject& target, bool complete) {
  int killed = 0;
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenNode> node = active_[i];
    if (node->killed || node->nested || !detail::Involves(*node, target)) continue;
    detail::KillNode(*node, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::KillTarget(const void* key, bool complete) {
  if (!key) return 0;
  int killed = 0;
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenNode> node = active_[i];
    if (node->killed || node->nested || !detail::InvolvesKey(*node, key)) continue;
    detail::KillNode(*node, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::ActiveCount() const {
  int n = 0;
  for (const auto& node : active_) {
    if (!node->killed && !node->nested) ++n;
  }
  return n;
}

}  // namespace engine
