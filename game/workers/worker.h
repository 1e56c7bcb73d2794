#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/tween/tween.h"

namespace engine {
class GameObject;
class NavAgent;
class Text;
class Transform;
}  // namespace engine

class ItemObject;
class UILoadBar;

// A walking character of the farm that shuttles between a collect target and
// a stock target: farmers, cooks and sellers derive from it. The base owns the
// four states, the walk over the walkable surface (the agent raises the
// arrival; while Moving it faces the velocity and drives the walk-speed
// animation), the collecting / carrying flags and the spawn animation. A subclass picks the targets (SetTarget before GoCollect /
// GoStock), does the work at each end (OnCollect / OnStock, usually a routine
// under the load bar) and decides what a tap and automation do.
//
// Template notes: put the NavAgent on the worker's own object.
class Worker : public engine::Component {
 public:
  enum class WorkerBehaviourType : std::int32_t {
    Stocking = 0,    // arrived at the stock target; the stock work runs
    Collecting = 1,  // arrived at the collect target; the collect work runs
    Moving = 2,      // walking towards the current target
    Waiting = 3,     // idle: waiting for a tap or for the automated cycle
  };

  // Seconds from AnimatedSpawn until the agent is back on and Spawn runs.
  static constexpr float SpawnDropDuration = 1.0f;
  static constexpr float SpawnDropHeight = 1.5f;

  // Puts a freshly created worker to work: Waiting, no stock, then
  // OnAutomatize() when automated, Wait() otherwise.
  void Spawn(bool automatized);
  // Drops the worker in at a world position with a short animation; the agent
  // stays off until the drop ends, then Spawn(automatized) runs.
  void AnimatedSpawn(const engine::Vec3& position, bool automatized);
  // Scales the worker to nothing and deactivates it.
  void Hide();

  // The player tapped the worker's site.
  virtual void OnTap() = 0;
  // Automatized() has just been set to true.
  virtual void OnAutomatize() = 0;

  WorkerBehaviourType WorkerBehaviour() const { return workerBehaviour; }

  // Plain storage: setting it starts nothing.
  bool Automatized() const { return automatized_; }
  void SetAutomatized(bool automatized) { automatized_ = automatized; }

  // The values in force are the agent's and the animation graph's own; these
  // setters exist to override them.
  float MoveSpeed() const { return moveSpeed_; }
  void SetMoveSpeed(float value);
  float CollectingSpeed() const { return collectingSpeed_; }
  void SetCollectingSpeed(float value);
  float StockingSpeed() const { return stockingSpeed_; }
  void SetStockingSpeed(float value);

  engine::NavAgent* Agent() const { return agent_; }

  // Which way the rows of workers who share one target grow: towards +z
  // (Back, into the site) or -z (Front, towards the road side).
  enum class SpotRows { Back, Front };
  // Distance kept between workers who wait at one target.
  static constexpr float SpotSpacing = 0.75f;
  // Where place `spot` stands relative to a shared target: three across (on
  // the target, to its right, to its left), then the next row SpotSpacing
  // further along `rows`. Place 0 is the target itself.
  static engine::Vec3 SpotOffset(int spot, SpotRows rows);
  // This worker's place at the targets it shares with its site's other
  // workers; whoever creates the worker numbers them 0, 1, 2...
  int Spot() const { return spot_; }
  void SetSpot(int spot) { spot_ = spot; }

  // Design data.
  engine::Animator* animator = nullptr;
  engine::GameObject* waitingFX = nullptr;  // shown while a hand-run worker waits for a tap
  ItemObject* package = nullptr;            // carried to the stock target
  WorkerBehaviourType workerBehaviour = WorkerBehaviourType::Waiting;  // the template's initial state
  float rotationSpeed = 10.0f;  // turning factor per second while walking
  UILoadBar* loadBar = nullptr;
  engine::Text* loadText = nullptr;

 protected:
  // Amount carried, in money units. Subclasses keep their own storage and
  // update the load text.
  virtual double CurrentStock() const { return currentStock_; }
  virtual void SetCurrentStock(double value) { currentStock_ = value; }

  // The base only stores Waiting: no animation change, nothing called.
  virtual void Wait();
  // Walk to Target(), taken once; on arrival the state becomes Collecting and
  // OnCollect() runs.
  virtual void GoCollect();
  // Walk to Target(), taken once; on arrival the state becomes Stocking and
  // OnStock() runs.
  virtual void GoStock();
  virtual void OnCollect() = 0;
  virtual void OnStock() = 0;

  engine::Transform* Target() const { return target_; }
  // A target of this worker alone (a plot, an oven): walked to exactly.
  void SetTarget(engine::Transform* target) {
    target_ = target;
    targetOffset_ = engine::Vec3(0.0f);
  }
  // A target the site's workers share (a deposit, a counter): walked to this
  // worker's place beside it, so that those who wait there stand apart.
  void SetSharedTarget(engine::Transform* target, SpotRows rows) {
    target_ = target;
    targetOffset_ = SpotOffset(spot_, rows);
  }

  const int VelocityAnimPropHash = engine::Animator::StringToHash("Velocity");
  const int IsCollectingAnimPropHash = engine::Animator::StringToHash("IsCollecting");
  const int CollectSpeedMultiplierAnimPropHash = engine::Animator::StringToHash("CollectSpeedMultiplier");
  const int StockSpeedMultiplierAnimPropHash = engine::Animator::StringToHash("StockSpeedMultiplier");
  const int SpawnAnimPropHash = engine::Animator::StringToHash("Spawn");
  const int IsCarryingAnimPropHash = engine::Animator::StringToHash("IsCarrying");

  // Subclasses that override these call the base first.
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetState(WorkerBehaviourType state);
  // Stores the state; the agent faces the velocity exactly while Moving.
  void StoreState(WorkerBehaviourType state);
  void Walk();
  void OnArrivedDestination();
  void StopArrivalWatch();

  engine::NavAgent* agent_ = nullptr;
  float moveSpeed_ = 0.0f;
  float collectingSpeed_ = 0.0f;
  float stockingSpeed_ = 0.0f;
  bool goToCollect_ = false;
  bool goToStock_ = false;
  engine::Subscription arrival_;
  engine::Sequence spawnSequence_;
  engine::Transform* target_ = nullptr;
  engine::Vec3 targetOffset_{0.0f};
  int spot_ = 0;
  double currentStock_ = 0.0;
  bool automatized_ = false;
};
