// Sections:
//   names and the controller
//   parameters
//   states
//   transitions and the step

#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/app/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {
constexpr float kDefaultLength = 1.0f;  // a state without a clip lasts one second
// A damped parameter this close to its target, this slow, is on it.
constexpr float kSettledDistance = 1e-5f;
// In parameter units per second. SetFloat asks for both limits at once, so a value that is near
// its target but still moving fast keeps its motion.
constexpr float kSettledSpeed = 1e-4f;
}

// --- names and the controller --------------------------------------------------------------------

bool AnimatorStateInfo::IsName(std::string_view name) const { return nameHash == Animator::StringToHash(name); }

// Names are hashed byte by byte. Reading them as unsigned char keeps bytes above 127 from being
// sign-extended, and the 32-bit unsigned product wraps the same way everywhere, so an id computed
// in one place matches the one stored in the controller.
int Animator::StringToHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

// Drops all run state of the previous controller before reading the new one. With a null
// controller the animator stays empty: Step returns at once and the getters give their defaults.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  // Zero is only a first guess at an index; IndexOf compares the hash before it trusts a slot.
  lookup_.fill(0);
  behaviours_.clear();
  current_ = -1;
  time_ = 0.0f;
  enterPending_ = false;
  if (!controller_) return;
  for (const auto& p : controller_->Parameters()) {
    values_.push_back({p.nameHash, p.type, p.defaultFloat, p.defaultInt, p.defaultBool, 0.0f});
  }
  // One list per state, even an empty one, so that behaviours_ can be indexed with the same number
  // as States().
  behaviours_.resize(controller_->States().size());
  for (std::size_t s = 0; s < controller_->States().size(); ++s) {
    for (const auto& make : controller_->States()[s].behaviours) behaviours_[s].push_back(make());
  }
  // A default state out of range leaves current_ at -1, and Step does nothing until Play picks a
  // state. A valid one is only marked here; its OnStateEnter waits for the next Step.
  const int def = controller_->DefaultState();
  if (def >= 0 && def < static_cast<int>(controller_->States().size())) {
    current_ = def;
    enterPending_ = true;
  }
}

// --- parameters -------------------------------------------------------------

int Animator::IndexOf(int id) const {
  // The mask works as a modulo because the table has 16 entries, a power of two. Ids that share
  // their low four bits overwrite each other's slot, which costs a scan but never gives a wrong
  // index, since the hash is compared next.
  auto& slot = lookup_[static_cast<std::uint32_t>(id) & (lookup_.size() - 1)];
  const auto cached = static_cast<std::size_t>(slot);
  if (cached < values_.size() && values_[cached].hash == id) return slot;
  // The first parameter of that hash, as a scan from the start finds it.
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (values_[i].hash == id) {
      slot = static_cast<std::int16_t>(i);
      return slot;
    }
  }
  return -1;
}

// Lookup for the getters and conditions: no warning and no type check, so each caller tests the
// type itself.
const Animator::Value* Animator::Find(int id) const {
  const int i = IndexOf(id);
  return i < 0 ? nullptr : &values_[static_cast<std::size_t>(i)];
}

// Lookup for the setters: a missing parameter or one of another type is logged and gives null,
// which makes the set a no-op. The pointer goes into values_, so it must not be kept across
// SetController.
Animator::Value* Animator::Find(int id, AnimatorParameterType type) {
  const int i = IndexOf(id);
  if (i < 0) {
    WarnOnce(id, "does not exist");
    return nullptr;
  }
  Value& v = values_[static_cast<std::size_t>(i)];
  if (v.type == type) return &v;
  WarnOnce(id, "has another type");
  return nullptr;
}

void Animator::WarnOnce(int id, const char* what) {
  // Keyed by the id alone: an id reported once stays quiet afterwards, whichever of the two
  // reasons comes up next. Setters called every frame would otherwise flood the log.
  if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
  warned_.push_back(id);
  Log::Warning("animator: parameter " + std::to_string(id) + " " + what);
}

// Triggers share the field `b` with bools; the type check in Find keeps the two apart. The flag
// stays up until Step takes a transition that uses it or ResetTrigger clears it.
void Animator::SetTrigger(int id) {
  if (auto* v = Find(id, AnimatorParameterType::Trigger)) v->b = true;
}
void Animator::ResetTrigger(int id) {
  if (auto* v = Find(id, AnimatorParameterType::Trigger)) v->b = false;
}
void Animator::SetBool(int id, bool value) {
  if (auto* v = Find(id, AnimatorParameterType::Bool)) v->b = value;
}
void Animator::SetInteger(int id, int value) {
  if (auto* v = Find(id, AnimatorParameterType::Int)) v->i = value;
}
void Animator::SetFloat(int id, float value) {
  if (auto* v = Find(id, AnimatorParameterType::Float)) {
    v->f = value;
    // A direct set also stops the spring, so that a later damped call starts from rest instead of
    // with old speed.
    v->dampVelocity = 0.0f;
  }
}

void Animator::SetFloat(int id, float target, float dampTime, float deltaTime) {
  Value* v = Find(id, AnimatorParameterType::Float);
  if (!v) return;
  // Without damping the value jumps to the target; this also keeps the division by dampTime below
  // away from zero.
  if (dampTime <= 0.0f) {
    v->f = target;
    v->dampVelocity = 0.0f;
    return;
  }
  if (deltaTime <= 0.0f) return;
  // Settled on the target: the spring below would leave it there.
  if (v->f == target && v->dampVelocity == 0.0f) return;
  // Critically damped spring, integrated with a rational approximation of
  // exp(-omega * dt) so that it is stable for any frame length.
  const float omega = 2.0f / dampTime;
  // Example: from 0 at rest to target 1 with dampTime 0.2 and deltaTime 0.02, omega is 10, x 0.2
  // and decay about 0.819. Then change is -1 and temp -0.2, so next is 1 - 1.2 * 0.819, about
  // 0.017, and vel about 1.64: a soft start that later frames build on through dampVelocity.
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = v->f - target;
  const float temp = (v->dampVelocity + omega * change) * deltaTime;
  float next = target + (change + temp) * decay;
  float vel = (v->dampVelocity - omega * temp) * decay;
  // Never pass the target; and settle on it once the rest is too small to
  // see, so that a parameter at rest costs nothing in the next frames.
  if ((target - v->f > 0.0f) == (next > target) ||
      (std::fabs(next - target) < kSettledDistance && std::fabs(vel) < kSettledSpeed)) {
    next = target;
    vel = 0.0f;
  }
  v->f = next;
  v->dampVelocity = vel;
}

bool Animator::GetBool(int id) const {
  const Value* v = Find(id);
  return v && v->type == AnimatorParameterType::Bool && v->b;
}
float Animator::GetFloat(int id) const {
  const Value* v = Find(id);
  return v && v->type == AnimatorParameterType::Float ? v->f : 0.0f;
}
int Animator::GetInteger(int id) const {
  const Value* v = Find(id);
  return v && v->type == AnimatorParameterType::Int ? v->i : 0;
}
bool Animator::IsTriggerSet(int id) const {
  const Value* v = Find(id);
  return v && v->type == AnimatorParameterType::Trigger && v->b;
}

// --- states -----------------------------------------------------------------

float Animator::EffectiveLength(int state) const {
  // Takes a valid state index. The result is above zero, which lets InfoOf and Step divide by it.
  const float len = controller_->States()[static_cast<std::size_t>(state)].length;
  return len > 0.0f ? len : kDefaultLength;
}

// Combines the given state with time_, which belongs to the current state, so callers pass the
// index that time_ was set for. With no controller or a negative index the default info comes
// back, with name hash 0.
AnimatorStateInfo Animator::InfoOf(int state) const {
  AnimatorStateInfo info;
  if (!controller_ || state < 0) return info;
  const auto& s = controller_->States()[static_cast<std::size_t>(state)];
  info.nameHash = s.nameHash;
  info.length = EffectiveLength(state);
  info.normalizedTime = time_ / info.length;
  info.loop = s.loop;
  info.speed = s.speed;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const { return InfoOf(current_); }

AnimatorPose Animator::Pose() const {
  AnimatorPose pose;
  if (!controller_ || current_ < 0) return pose;
  const auto& s = controller_->States()[static_cast<std::size_t>(current_)];
  const AnimatorStateInfo info = InfoOf(current_);
  pose.stateNameHash = s.nameHash;
  pose.clipNameHash = s.clip.empty() ? 0 : StringToHash(s.clip);
  pose.normalizedTime = info.normalizedTime;
  // At normalized time 2.25 a looping state gives phase 0.25, while a one-shot state holds its end
  // at 1.
  if (s.loop) {
    pose.phase = info.normalizedTime - std::floor(info.normalizedTime);
  } else {
    pose.phase = std::clamp(info.normalizedTime, 0.0f, 1.0f);
  }
  return pose;
}

float Animator::ClipLength(std::string_view clipName) const {
  if (!controller_) return 0.0f;
  for (const auto& c : controller_->Clips()) {
    if (c.name == clipName) return c.length;
  }
  return 0.0f;
}

const std::vector<AnimatorClip>& Animator::Clips() const {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  static const std::vector<AnimatorClip> kNone;
  return controller_ ? controller_->Clips() : kNone;
}

void Animator::Play(std::string_view stateName, float normalizedTime) { Play(StringToHash(stateName), normalizedTime); }

void Animator::Play(int stateNameHash, float normalizedTime) {
  if (!controller_) return;
  const int state = controller_->StateIndexByHash(stateNameHash);
  if (state < 0) {
    Log::Warning("animator: no state " + std::to_string(stateNameHash) + " to play");
    return;
  }
  // OnStateExit is owed only to a state whose OnStateEnter has run. The exiting_ test stops a
  // behaviour that calls Play from OnStateExit from starting the same round of exits again.
  if (current_ >= 0 && !enterPending_ && !exiting_) CallExit();
  current_ = state;
  // Normalized time becomes seconds of the new state: 0.5 in a state of 0.6 s starts at 0.3 s.
  time_ = normalizedTime * EffectiveLength(state);
  enterPending_ = true;
}

// Entry by a transition, with OnStateEnter called at once. The flag is cleared before the call, so
// a Play made by a behaviour sets it again and is honoured at the next step.
void Animator::EnterState(int state, float normalizedTime) {
  current_ = state;
  time_ = normalizedTime * EffectiveLength(state);
  enterPending_ = false;
  CallEnter();
}

void Animator::CallEnter() {
  // The index is copied because a behaviour may call Play and change current_; the loop then still
  // finishes the list of the state it began with.
  const int state = current_;
  const AnimatorStateInfo info = InfoOf(state);
  auto& list = behaviours_[static_cast<std::size_t>(state)];
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->OnStateEnter(*this, info);
}

void Animator::CallExit() {
  const int state = current_;
  exiting_ = true;
  const AnimatorStateInfo info = InfoOf(state);
  auto& list = behaviours_[static_cast<std::size_t>(state)];
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->OnStateExit(*this, info);
  exiting_ = false;
}

void Animator::CallUpdate(const AnimatorStateInfo& info) {
  // The list is chosen before the loop, so a Play from OnStateUpdate does not switch lists half
  // way.
  auto& list = behaviours_[static_cast<std::size_t>(current_)];
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->OnStateUpdate(*this, info);
}

// --- transitions and the step --------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold; a transition without any passes, and then only its exit time, if
  // set, holds it back.
  for (const auto& c : t.conditions) {
    const Value* v = Find(c.parameterHash);
    // An unknown parameter blocks the transition, even for IfNot or NotEqual.
    if (!v) return false;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = (v->type == AnimatorParameterType::Bool || v->type == AnimatorParameterType::Trigger) && v->b;
        break;
      case AnimatorConditionMode::IfNot:
        ok = (v->type == AnimatorParameterType::Bool || v->type == AnimatorParameterType::Trigger) && !v->b;
        break;
      case AnimatorConditionMode::Greater:
      case AnimatorConditionMode::Less:
      case AnimatorConditionMode::Equals:
      case AnimatorConditionMode::NotEqual: {
        if (v->type == AnimatorParameterType::Float) {
          const float x = v->f;
          ok = c.mode == AnimatorConditionMode::Greater ? x > c.threshold
               : c.mode == AnimatorConditionMode::Less  ? x < c.threshold
               : c.mode == AnimatorConditionMode::Equals ? x == c.threshold
                                                         : x != c.threshold;
        } else if (v->type == AnimatorParameterType::Int) {
          const int x = v->i;
          // Equality on an int uses the rounded threshold, while Greater and Less use it as given.
          // With threshold 2.5, an int of 3 passes both Greater and Equals, since 2.5 rounds to 3.
          const int thr = static_cast<int>(std::lround(c.threshold));
          ok = c.mode == AnimatorConditionMode::Greater ? static_cast<float>(x) > c.threshold
               : c.mode == AnimatorConditionMode::Less  ? static_cast<float>(x) < c.threshold
               : c.mode == AnimatorConditionMode::Equals ? x == thr
                                                         : x != thr;
        }
        break;
      }
    }
    if (!ok) return false;
  }
  return true;
}

// A looping state with an exit time below 1 may leave at that point of every
// loop; otherwise the exit time is a moment after which the transition may go.
bool Animator::ExitTimeReached(const AnimatorTransition& t, float before, float after) const {
  if (!t.hasExitTime) return true;
  const bool loop = controller_->States()[static_cast<std::size_t>(current_)].loop;
  if (loop && t.exitTime < 1.0f) {
    // The floors differ when the step crosses the exit point. With exit time 0.75, a step from 1.7
    // to 1.8 gives floor(1.05) = 1 against floor(0.95) = 0 and passes; from 1.8 to 1.9 both are 1
    // and it waits for the next loop.
    return after >= t.exitTime && std::floor(after - t.exitTime) > std::floor(before - t.exitTime);
  }
  // Stays true on later steps, so conditions that come to hold after the exit time can still fire
  // the transition.
  return after >= t.exitTime;
}

void Animator::LateUpdate() { Step(Time::DeltaTime()); }

void Animator::Step(float deltaTime) {
  if (!controller_ || current_ < 0) return;
  bool entered = false;
  if (enterPending_) {
    // Cleared before the behaviours run, so that finding it set afterwards can only mean a new
    // Play.
    enterPending_ = false;
    entered = true;
    CallEnter();
    if (enterPending_) return;  // a behaviour called Play: that state starts next step
  }

  // What InfoOf gives, worked out once for the step.
  const AnimatorState& state = controller_->States()[static_cast<std::size_t>(current_)];
  const float length = EffectiveLength(current_);
  // Position before and after the advance, both in normalized time, so ExitTimeReached can tell
  // which exit points this step crossed.
  const float before = time_ / length;
  time_ += deltaTime * speed * state.speed;
  const float after = time_ / length;

  const AnimatorTransition* taken = nullptr;
  // Pass 0 looks at any-state transitions only, pass 1 at those leaving the current state. Within
  // a pass the first match wins, so the order of adding is the priority.
  for (int pass = 0; pass < 2 && !taken; ++pass) {
    for (const auto& t : controller_->Transitions()) {
      const bool any = t.from == AnimatorTransition::kAnyState;
      if (pass == 0 ? !any : t.from != current_) continue;
      // Without this, an any-state transition on a bool that stays true would restart its own
      // target at every step.
      if (any && t.to == current_ && !t.canTransitionToSelf) continue;
      if (!ExitTimeReached(t, before, after) || !ConditionsHold(t)) continue;
      taken = &t;
      break;
    }
  }

  if (taken) {
    // Only triggers tested with If are used up; bools keep their value. This comes before the exit
    // and enter calls, so a trigger that a behaviour sets there survives for the next step.
    for (const auto& c : taken->conditions) {
      if (c.mode != AnimatorConditionMode::If) continue;
      for (auto& v : values_) {
        if (v.hash == c.parameterHash && v.type == AnimatorParameterType::Trigger) v.b = false;
      }
    }
    CallExit();
    // The state picked by Play wins over the target of the transition, which is dropped.
    if (enterPending_) return;  // a behaviour called Play while exiting
    EnterState(taken->to, 0.0f);
    return;
  }
  // A state entered in this step gets its first OnStateUpdate in the next one. The info carries
  // the time after the advance.
  if (!entered) CallUpdate(AnimatorStateInfo{state.nameHash, after, length, state.loop, state.speed});
}

}  // namespace engine
