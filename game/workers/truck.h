#pragma once
#include <cstddef>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/input/pointer_events.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "game/input/input_manager.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine
class Barn;
class Field;
class Stock;
class UILoadBar;

// Carries the fields' stock to the barn. The route is the barn stop followed
// by the collect stop of every bought field, in farm order. A tour visits the
// field stops one after the other, loads what still fits at each, turns back
// as soon as the truck is full (or after the last field) and unloads into the
// barn. A tap starts one tour; once automated, tours follow one another.
// The truck drives in straight lines between stops and keeps its own z.
class Truck : public engine::Component, public ITapHandler, public engine::IPointerDownHandler {
 public:
  // Called once by the farm after loading, with the bought fields in farm
  // order. Builds the route and, when automated, sets off at once.
  void Initialise(Barn* barn, std::vector<Field*> farmFields);
  // A newly bought field joins the end of the route; a tour under way that
  // has not turned back yet still visits it.
  void UpdatePath(Field* field);

  // A tap starts a tour unless the truck is automated, hidden or already out.
  void OnTap() override;
  // Starts a tour unless one is under way (the barn calls it on automation).
  void OnAutomatize();
  // Registers the truck as the touched object; the input manager decides the tap.
  void OnPointerDown(const engine::PointerEventData& eventData) override;

  const std::vector<Field*>& FarmFields() const { return farmFields_; }
  Barn* GetBarn() const { return barn_; }

  double CurrentCapacity() const { return currentCapacity_; }
  bool IsDriving() const { return isDriving_; }
  bool IsInteractable() const { return isInteractable_; }
  void SetIsInteractable(bool value) { isInteractable_ = value; }
  double MaxCapacity() const { return maxCapacity_; }
  void SetMaxCapacity(double value) { maxCapacity_ = value; }
  float MoveSpeed() const { return moveSpeed_; }
  void SetMoveSpeed(float value) { moveSpeed_ = value; }
  bool Automatized() const { return automatized_; }
  void SetAutomatized(bool value) { automatized_ = value; }

  // Where the tour stands, for the headless driver and tests.
  int CurrentPathIndexValue() const { return currentPathIndex_; }
  int LastPathIndexValue() const { return lastPathIndex_; }
  bool IsGoingBackToFarm() const { return goBackToFarm_; }
  bool HasDriveRoutine() const { return driveRoutine_.IsRunning(); }
  std::size_t StopCount() const { return path_.size(); }

  // Design data.
  Stock* stock = nullptr;                         // load pile on the bed: load / MaxCapacity
  engine::Transform* visualTransform = nullptr;   // the body; re-centred after the turn-back jump
  engine::Animator* animator = nullptr;           // triggers "JumpBack" and "JumpFront"
  engine::AnimatorClip jump{"Jump", 0.5f};        // its length is the wait after each jump
  UILoadBar* loadBar = nullptr;                   // progress while loading or unloading
  engine::Text* loadText = nullptr;               // load carried

 protected:
  void Awake() override;

 private:
  void UpdatePath(Barn* barn);
  void StartDrive();
  engine::Routine Drive();
  engine::Routine Collect();
  engine::Routine GoBackToFarm();
  engine::Routine UnloadAtFarm();
  // Fills the load bar over `waitTime` seconds of game time, a frame at a time.
  engine::Routine FillLoadBar(float waitTime);

  // Wraps: below 0 goes to the last stop, past the last stop to the barn.
  void SetCurrentPathIndex(int value);
  void SetCurrentCapacity(double value);
  engine::Vec3 StopPosition(int index) const;
  engine::Vec3 CurrentTargetPosition() const { return StopPosition(currentPathIndex_); }
  engine::Vec3 LastTargetPosition() const { return StopPosition(lastPathIndex_); }
  void Fire(int trigger);

  Barn* barn_ = nullptr;
  std::vector<Field*> farmFields_;
  std::vector<engine::Transform*> path_;
  engine::RoutineHandle driveRoutine_;
  bool goBackToFarm_ = false;
  int currentPathIndex_ = 0;
  float baseTimeToUnload_ = 4.0f;  // seconds to load or unload a full truck
  const int jumpBackHash_ = engine::Animator::StringToHash("JumpBack");
  const int jumpFrontHash_ = engine::Animator::StringToHash("JumpFront");
  double currentCapacity_ = 0.0;
  bool isDriving_ = false;
  bool isInteractable_ = true;
  int lastPathIndex_ = 0;
  double maxCapacity_ = 100.0;
  float moveSpeed_ = 3.03f;  // the barn's level-1 speed until the barn sets it
  bool automatized_ = false;
};
