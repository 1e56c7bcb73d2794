#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/scene/component.h"

namespace engine {

// What an Animator is playing now.
struct AnimatorStateInfo {
  int nameHash = 0;
  // Time in the state divided by its length. It keeps counting past 1: 1.5 is
  // half way through the second loop of a looping state (a state that does not
  // loop holds its last pose from 1 on).
  float normalizedTime = 0.0f;
  float length = 0.0f;  // seconds
  bool loop = false;
  float speed = 1.0f;   // the state's own speed (the animator's speed applies on top)
  bool IsName(std::string_view name) const;
};

// What a renderer needs to pose a character: the state and where in its clip.
struct AnimatorPose {
  int stateNameHash = 0;
  int clipNameHash = 0;  // 0 for a state without a clip
  float normalizedTime = 0.0f;
  float phase = 0.0f;  // [0, 1]: fraction of a loop, or clamped time of a one-shot clip
};

// Runs an AnimatorController for one object.
//
// The step runs once per frame from LateUpdate (so parameters set in Update
// and in routines of the same frame are seen), with the frame's game delta
// times `speed`:
//   1. if the state was just set (the default state at the first step, or by
//      Play), its behaviours get OnStateEnter;
//   2. the state's time advances by delta * speed * state speed;
//   3. the first transition whose conditions hold is taken: any-state
//      transitions first, then those of the current state, each in the order
//      they were added. At most one transition per step. Its triggers are
//      reset; triggers no transition used stay set until used or reset.
//      Taking it calls OnStateExit on the old state's behaviours, then
//      OnStateEnter on the new state's (which starts at time 0: transitions
//      are instant);
//   4. OnStateUpdate runs on the current state's behaviours if that state was
//      already current when the step began.
// Behaviours of one state are called in the order they were added.
// A disabled or inactive animator keeps its state and parameters and does not
// advance.
class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Stable 32-bit hash of a name (FNV-1a), the id of parameters and states.
  static int StringToHash(std::string_view name);

  // Installs a controller: parameters take their defaults, the default state
  // becomes current (entered at the next step), behaviours are created.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  float speed = 1.0f;

  void SetTrigger(int id);
  void ResetTrigger(int id);
  void SetBool(int id, bool value);
  void SetFloat(int id, float value);
  // Moves the float toward `target` like a critically damped spring that takes
  // about `dampTime` seconds; call it every frame with the frame's delta.
  void SetFloat(int id, float target, float dampTime, float deltaTime);
  void SetInteger(int id, int value);
  bool GetBool(int id) const;
  float GetFloat(int id) const;
  int GetInteger(int id) const;
  bool IsTriggerSet(int id) const;

  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetFloat(std::string_view name, float target, float dampTime, float deltaTime) {
    SetFloat(StringToHash(name), target, dampTime, deltaTime);
  }
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }

  AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
  AnimatorPose Pose() const;

  // Length in seconds of a clip of the controller; 0 when it has none of that name.
  float ClipLength(std::string_view clipName) const;
  const std::vector<AnimatorClip>& Clips() const;

  // Jumps to a state at a normalized time. The old state's behaviours get
  // OnStateExit now (if they had been entered), the new state's get
  // OnStateEnter at the next step. Playing the current state restarts it.
  void Play(std::string_view stateName, float normalizedTime = 0.0f);
  void Play(int stateNameHash, float normalizedTime = 0.0f);

  // First behaviour of type T on any state, in state order.
  template <class T>
  T* GetBehaviour() const {
    for (const auto& list : behaviours_) {
      for (const auto& b : list) {
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
      }
    }
    return nullptr;
  }

  // Advances by `deltaTime` game seconds (scaled by `speed`). LateUpdate calls it.
  void Step(float deltaTime);

 protected:
  void LateUpdate() override;

 private:
  struct Value {
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float f = 0.0f;
    int i = 0;
    bool b = false;
    float dampVelocity = 0.0f;
  };

  Value* Find(int id, AnimatorParameterType type);
  const Value* Find(int id) const;
  int IndexOf(int id) const;
  void WarnOnce(int id, const char* what);
  float EffectiveLength(int state) const;
  AnimatorStateInfo InfoOf(int state) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorTransition& t, float before, float after) const;
  void EnterState(int state, float normalizedTime);
  void CallEnter();
  void CallExit();
  void CallUpdate(const AnimatorStateInfo& info);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  // Where a parameter was last found, by the low bits of its hash: parameters
  // set every frame are found without a scan.
  mutable std::array<std::int16_t, 16> lookup_{};
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;  // per state
  std::vector<int> warned_;
  int current_ = -1;
  float time_ = 0.0f;          // seconds in the current state
  bool enterPending_ = false;  // OnStateEnter not yet called for the current state
  bool exiting_ = false;       // inside OnStateExit calls
};

}  // namespace engine
