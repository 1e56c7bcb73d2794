/*
 * Builds the graph that Animator runs: parameters, states, transitions and clips, each kept in the
 * order of adding. Names are hashed on the way in, and conditions store only the hash, so a
 * condition may name a parameter that is declared later. States are known by their index, which
 * AddState returns and AddTransition takes. AddTransition appends a transition and hands back a
 * builder that goes on editing that entry in place.
 */
#include "engine/anim/animator_controller.h"

#include "engine/anim/animator.h"

namespace engine {

using Builder = AnimatorController::TransitionBuilder;

Builder& Builder::Add(std::string_view parameter, AnimatorConditionMode mode, float threshold) {
  // Reached by index, not by pointer, because adding more transitions may move the vector's
  // storage.
  c_->transitions_[index_].conditions.push_back({Animator::StringToHash(parameter), mode, threshold});
  return *this;
}

Builder& Builder::If(std::string_view p) { return Add(p, AnimatorConditionMode::If, 0.0f); }
Builder& Builder::IfNot(std::string_view p) { return Add(p, AnimatorConditionMode::IfNot, 0.0f); }
Builder& Builder::Greater(std::string_view p, float v) { return Add(p, AnimatorConditionMode::Greater, v); }
Builder& Builder::Less(std::string_view p, float v) { return Add(p, AnimatorConditionMode::Less, v); }
Builder& Builder::Equals(std::string_view p, float v) { return Add(p, AnimatorConditionMode::Equals, v); }
Builder& Builder::NotEqual(std::string_view p, float v) { return Add(p, AnimatorConditionMode::NotEqual, v); }

// Adds to the conditions instead of replacing them: Animator asks for both. A second call
// overwrites the first time.
Builder& Builder::ExitTime(float normalizedTime) {
  auto& t = c_->transitions_[index_];
  t.hasExitTime = true;
  t.exitTime = normalizedTime;
  return *this;
}

Builder& Builder::CanTransitionToSelf(bool can) {
  c_->transitions_[index_].canTransitionToSelf = can;
  return *this;
}

void AnimatorController::AddParameter(std::string_view name, AnimatorParameterType type, float f, int i,
                                      bool b) {
  const int hash = Animator::StringToHash(name);
  // Keeps hashes unique and leaves a re-declared parameter in its old place, with its new type and
  // defaults.
  for (auto& p : parameters_) {
    if (p.nameHash == hash) {  // re-declaring replaces
      p = {std::string(name), hash, type, f, i, b};
      return;
    }
  }
  parameters_.push_back({std::string(name), hash, type, f, i, b});
}

void AnimatorController::AddFloat(std::string_view name, float v) {
  AddParameter(name, AnimatorParameterType::Float, v, 0, false);
}
void AnimatorController::AddInt(std::string_view name, int v) {
  AddParameter(name, AnimatorParameterType::Int, 0.0f, v, false);
}
void AnimatorController::AddBool(std::string_view name, bool v) {
  AddParameter(name, AnimatorParameterType::Bool, 0.0f, 0, v);
}
void AnimatorController::AddTrigger(std::string_view name) {
  AddParameter(name, AnimatorParameterType::Trigger, 0.0f, 0, false);
}

int AnimatorController::AddState(std::string_view name, std::string_view clip, float length, bool loop,
                                 float speed) {
  AnimatorState s;
  s.name = std::string(name);
  s.nameHash = Animator::StringToHash(name);
  s.clip = std::string(clip);
  s.length = length;
  s.loop = loop;
  s.speed = speed;
  states_.push_back(std::move(s));
  // Clips are shared by name: if two states give one clip different lengths, Clips() keeps the
  // last, while each state keeps its own.
  if (!clip.empty()) AddClip(clip, length);
  if (defaultState_ < 0) defaultState_ = 0;
  return static_cast<int>(states_.size()) - 1;
}

void AnimatorController::AddBehaviour(int state, BehaviourFactory factory) {
  // An index out of range throws std::out_of_range. The factory is only stored;
  // Animator::SetController calls it, once per animator.
  states_.at(static_cast<std::size_t>(state)).behaviours.push_back(std::move(factory));
}

void AnimatorController::AddClip(std::string_view name, float length) {
  for (auto& c : clips_) {
    if (c.name == name) {
      c.length = length;
      return;
    }
  }
  clips_.push_back({std::string(name), length});
}

// The order of these calls matters, since Animator takes the first transition that fits.
Builder AnimatorController::AddTransition(int from, int to) {
  AnimatorTransition t;
  t.from = from;
  t.to = to;
  transitions_.push_back(std::move(t));
  return Builder(*this, transitions_.size() - 1);
}

Builder AnimatorController::AddAnyStateTransition(int to) { return AddTransition(AnimatorTransition::kAnyState, to); }

// Not checked here; Animator::SetController ignores an index out of range. Animators already set
// up keep their state.
void AnimatorController::SetDefaultState(int state) { defaultState_ = state; }

int AnimatorController::StateIndex(std::string_view name) const {
  return StateIndexByHash(Animator::StringToHash(name));
}

// With two states of one name the first added is found.
int AnimatorController::StateIndexByHash(int nameHash) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].nameHash == nameHash) return static_cast<int>(i);
  }
  return -1;
}

// The pointer goes into the parameter vector, so adding another parameter may invalidate it. Null
// when the hash is unknown.
const AnimatorParameter* AnimatorController::FindParameter(int nameHash) const {
  for (const auto& p : parameters_) {
    if (p.nameHash == nameHash) return &p;
  }
  return nullptr;
}

}  // namespace engine
