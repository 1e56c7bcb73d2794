#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/memory/small_function.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

// Script attached to a state of a controller. Every Animator gets its own
// instances (made by the state's factories), so a behaviour may keep
// per-character data. Calls come from Animator's per-frame step, in the
// order documented on Animator.
class StateMachineBehaviour {
 public:
  StateMachineBehaviour() = default;
  virtual ~StateMachineBehaviour() = default;
  StateMachineBehaviour(const StateMachineBehaviour&) = delete;
  StateMachineBehaviour& operator=(const StateMachineBehaviour&) = delete;

  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*info*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*info*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*info*/) {}
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// How a transition condition compares a parameter.
//   If / IfNot: trigger set, or bool true / false.
//   Greater / Less / Equals / NotEqual: float or int against `threshold`.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  int nameHash = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameterHash = 0;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorClip {
  std::string name;
  float length = 0.0f;  // seconds
};

using BehaviourFactory = SmallFunction<std::unique_ptr<StateMachineBehaviour>()>;

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  std::string clip;        // may be empty: a state without motion
  float length = 0.0f;     // clip length in seconds; <= 0 counts as 1 s
  bool loop = true;
  float speed = 1.0f;
  std::vector<BehaviourFactory> behaviours;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;            // normalized time of the source state
  bool canTransitionToSelf = false;  // any-state transitions only
};

// The graph an Animator runs: parameters, states, transitions and clips.
// Content code builds one in C++ and shares it (read-only) between animators.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddTrigger("Spawn");
//   int idle = c->AddState("Idle", "Idle", 2.0f);
//   int jump = c->AddState("Jump", "Jump", 0.6f, false);
//   c->AddTransition(idle, jump).If("Spawn");
//   c->AddTransition(jump, idle).ExitTime(1.0f);
class AnimatorController {
 public:
  // Fluent editing of one transition; valid while the controller lives.
  class TransitionBuilder {
   public:
    TransitionBuilder(AnimatorController& c, std::size_t index) : c_(&c), index_(index) {}
    TransitionBuilder& If(std::string_view parameter);     // trigger set or bool true
    TransitionBuilder& IfNot(std::string_view parameter);  // bool false
    TransitionBuilder& Greater(std::string_view parameter, float threshold);
    TransitionBuilder& Less(std::string_view parameter, float threshold);
    TransitionBuilder& Equals(std::string_view parameter, float threshold);
    TransitionBuilder& NotEqual(std::string_view parameter, float threshold);
    TransitionBuilder& ExitTime(float normalizedTime);  // also sets "has exit time"
    TransitionBuilder& CanTransitionToSelf(bool can = true);

   private:
    TransitionBuilder& Add(std::string_view parameter, AnimatorConditionMode mode, float threshold);
    AnimatorController* c_;
    std::size_t index_;
  };

  void AddFloat(std::string_view name, float defaultValue = 0.0f);
  void AddInt(std::string_view name, int defaultValue = 0);
  void AddBool(std::string_view name, bool defaultValue = false);
  void AddTrigger(std::string_view name);

  // Adds a state and returns its index. The first state added is the default
  // until SetDefaultState says otherwise. A named clip joins Clips().
  int AddState(std::string_view name, std::string_view clip = {}, float length = 0.0f, bool loop = true,
               float speed = 1.0f);
  void AddBehaviour(int state, BehaviourFactory factory);
  template <class T, class... Args>
  void AddBehaviour(int state, Args... args) {
    AddBehaviour(state, [args...] { return std::make_unique<T>(args...); });
  }
  // A clip that no state plays but whose length the game reads.
  void AddClip(std::string_view name, float length);

  TransitionBuilder AddTransition(int from, int to);
  TransitionBuilder AddAnyStateTransition(int to);
  void SetDefaultState(int state);

  int StateIndex(std::string_view name) const;  // -1 when unknown
  int StateIndexByHash(int nameHash) const;     // -1 when unknown
  const AnimatorParameter* FindParameter(int nameHash) const;

  const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
  const std::vector<AnimatorState>& States() const { return states_; }
  const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
  const std::vector<AnimatorClip>& Clips() const { return clips_; }
  int DefaultState() const { return defaultState_; }

 private:
  void AddParameter(std::string_view name, AnimatorParameterType type, float f, int i, bool b);

  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<AnimatorClip> clips_;
  int defaultState_ = -1;
};

}  // namespace engine
