#pragma once
#include <string>

#include "engine/anim/animator.h"
#include "engine/event/event.h"
#include "engine/scene/component.h"

namespace engine {
class MeshHolder;
}
class PropAnimation;
class TimedResourceField;

// The station of one recipe slot of a timed-resource building. It shows
// whether the slot is locked, cooked by hand or automated by switching props,
// animates the hand oven while it works, and marks where the slot's cook
// stands to collect a dish. It keeps nothing in the save: the building sets it
// up at every load and whenever its slot changes.
class Oven : public engine::Component {
 public:
  enum class State { Waiting = 0, Working = 1 };

  engine::Transform* CookTarget() const { return cookTarget; }
  // Listens to the building's recipe starts and completions.
  void Initialise(TimedResourceField* field, int index);
  // The slot is cooked by hand: the hand oven and the bench pop in.
  void Unlock();
  // The slot is automated: the automated oven replaces the hand one.
  void Automatize();
  void Work();

  State CurrentState() const { return currentState_; }
  bool IsAutomated() const { return isAutomated_; }
  int Index() const { return index_; }

  // Design data.
  engine::GameObject* lockGo = nullptr;    // shown while the slot is locked
  engine::GameObject* unlockGo = nullptr;  // shown once the slot is open
  PropAnimation* manualOven = nullptr;
  engine::Animator* manualOvenAnimator = nullptr;  // has the bool "Work"
  PropAnimation* automatizedOven = nullptr;
  PropAnimation* bench = nullptr;
  engine::Transform* cookTarget = nullptr;
  // The hand oven's look while it waits and while it works; the mesh is left
  // alone when absent.
  engine::MeshHolder* manualOvenMesh = nullptr;
  std::string waitingMesh = "oven_idle";
  std::string workingMesh = "oven_working";

 private:
  void SetState(State state);
  void OnRecipePreparation(int index);
  void OnRecipeCompleted(int index);
  void ShowOpenLook();

  State currentState_ = State::Waiting;
  int index_ = 0;
  bool isAutomated_ = false;
  const int workAnimationHash_ = engine::Animator::StringToHash("Work");
  engine::Subscription preparation_;
  engine::Subscription completion_;
};
