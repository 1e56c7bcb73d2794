#pragma once
#include "engine/anim/animator.h"
#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class NavAgent;
class Transform;
}  // namespace engine

// A decorative visitor of the market. Sent out by the market, it appears at a
// spawn point, walks to a spot at the counter, lingers 3 to 5 seconds, walks
// to an exit and hides, ready to be sent again. It carries nothing, earns
// nothing and cannot be tapped.
//
// Its agent walks it, raises its arrivals, faces the velocity and drives the
// walk-speed animation.
//
// Template notes: put the NavAgent on the customer's own object. The animator
// may be anywhere below (or be absent).
class Customer : public engine::Component {
 public:
  // Appears at `spawnTransform` and walks to `target` (its place `place` in
  // the line there, see QueueOffset), later leaving by `releaseTransform`.
  // Restarts the cycle if the customer was already out.
  void Spawn(engine::Transform& spawnTransform, engine::Transform& target, engine::Transform& releaseTransform,
             int place = 0);
  // Where place `place` of the line at a market spot stands relative to the
  // spot: one behind the other (towards -z) QueueSpacing apart, a fifth and
  // later ones half a step aside and between them.
  static constexpr float QueueSpacing = 0.6f;
  static engine::Vec3 QueueOffset(int place);
  // Back in the pool: not spawned, object hidden.
  void Release();

  // Out between Spawn and Release; the market sends only customers that are not.
  bool Spawned() const { return spawned_; }
  void SetSpawned(bool spawned) { spawned_ = spawned; }

  engine::NavAgent* Agent() const { return agent_; }
  // Where the current walk leads: the market spot, then the exit.
  engine::Transform* CurrentTarget() const { return currentTarget_; }
  // Its place in the line at the market spot (see QueueOffset).
  int Place() const { return place_; }
  // Standing at the market spot, waiting to leave.
  bool IsLingering() const { return linger_.IsRunning(); }

  // Design data.
  float moveSpeed = 3.5f;       // base walking speed; each outing varies it by up to 0.2
  float rotationSpeed = 10.0f;  // turning factor per second

 protected:
  void Awake() override;

 private:
  void FindParts();
  void StartArrivalWatch();
  void OnArrivedDestination();
  engine::Routine Wait();
  void GoBack();

  engine::Transform* target_ = nullptr;
  engine::Transform* release_ = nullptr;
  engine::Transform* currentTarget_ = nullptr;
  engine::Animator* animator_ = nullptr;
  engine::NavAgent* agent_ = nullptr;
  engine::Subscription arrival_;
  engine::RoutineHandle linger_;
  const int velocityHash_ = engine::Animator::StringToHash("Velocity");
  const int idleMultiplierHash_ = engine::Animator::StringToHash("IdleMultiplier");
  bool spawned_ = false;
  int place_ = 0;
};
