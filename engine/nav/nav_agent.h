#pragma once
#include <cstdint>
#include <vector>

#include "engine/event/event.h"
#include "engine/nav/walker_system.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {

class Animator;

// A character that walks over a NavSurface and moves its object's transform.
// Its data lives in the engine's WalkerSystem, which steps every agent at one
// point of the frame (after the components' updates, before the routines);
// while it walks, the agent owns its object's position (and its rotation when
// it faces the velocity).
//
// Frame by frame, after SetDestination(d) is called in frame N (from anywhere:
// an Update, a routine, between frames):
//   frame N, after the call: PathPending() true; HasPath(), RemainingDistance()
//     and Velocity() still describe the previous path (false / 0 / zero for an
//     agent that had none), and the agent keeps walking that path if it moves
//     again before frame N + 1.
//   frame N + 1, the agent's step: the path to d (snapped to the surface) is
//     computed and PathPending() turns false. The agent takes its first step
//     at once: Velocity() is the new speed (acceleration * dt from rest) along
//     the first leg and RemainingDistance() the path length still to walk.
//     When the agent already stands within stoppingDistance of d it does not
//     move: HasPath() false, RemainingDistance() 0, Velocity() zero.
//   while walking: speed rises by acceleration * dt per frame up to `speed`,
//     and is capped so that braking at `acceleration` ends at the stop point,
//     stoppingDistance short of d along the path. It never walks past it.
//   frame A, the step that reaches the stop point: RemainingDistance() is at
//     most stoppingDistance, Velocity() is still that step's velocity, HasPath()
//     true.
//   frame A + 1: Velocity() zero, HasPath() false, RemainingDistance() 0.
// The walk counts as ended once no path is pending, the remaining distance is
// within the stopping distance and the agent has no path or stands still.
// WatchArrival raises Arrived() once, at that moment; it always comes: for a
// destination outside the surface (snapped to the nearest connected walkable
// point) and for one within stoppingDistance (at frame N + 1).
// Distances are measured in the x/z plane.
class NavAgent : public Component {
 public:
  // How far the agent may be from a surface's walkable point and still stand on it.
  static constexpr float kSurfaceReach = 1.0f;

  NavAgent();
  ~NavAgent() override;

  // Top speed, units per second (3.5 unless set).
  float Speed() const { return Data().speed; }
  void SetSpeed(float speed);
  // Also the braking rate, units per second^2 (8 unless set).
  float Acceleration() const { return Data().acceleration; }
  void SetAcceleration(float acceleration) { Data().acceleration = acceleration; }
  float StoppingDistance() const { return Data().stoppingDistance; }
  void SetStoppingDistance(float distance) { Data().stoppingDistance = distance; }
  // Degrees per second of the turn of UpdateRotation (120 unless set).
  float AngularSpeed() const { return Data().angularSpeed; }
  void SetAngularSpeed(float degreesPerSecond) { Data().angularSpeed = degreesPerSecond; }
  // Turns the transform toward the velocity at AngularSpeed (on unless set).
  bool UpdateRotation() const { return Data().facing == WalkerFacing::AngularSpeed; }
  void SetUpdateRotation(bool on);
  // Brakes to a halt on the path and waits there.
  bool IsStopped() const { return Data().isStopped; }
  void SetIsStopped(bool stopped) { Data().isStopped = stopped; }

  // Faces the walking direction instead: every step while it moves, the
  // rotation goes min(1, dt * turnRate) of the way (normalised linear
  // interpolation) to the yaw of the velocity, worked out once per leg of the
  // path. After every step, moving or not, `animator`'s float
  // `speedParameter` (when an animator is given) is set to |Velocity()| / Speed().
  // The animator must live as long as the agent (on its object or below).
  void FaceVelocity(float turnRate, Animator* animator, int speedParameter);
  // No turning and no speed parameter from now on.
  void StopFacing();
  bool FacesVelocity() const { return Data().facing == WalkerFacing::Smooth; }

  // Snaps `target` to the nearest walkable point connected to where the agent
  // stands and asks for a path, computed at the agent's next frame. False (and
  // the path is dropped) when the agent is not active and enabled or stands on
  // no surface.
  bool SetDestination(const Vec3& target);
  Vec3 Destination() const { return Data().destination; }
  bool PathPending() const { return Data().pending; }
  bool HasPath() const { return Data().hasPath; }
  float RemainingDistance() const { return Data().hasPath ? Data().remaining : 0.0f; }
  Vec3 Velocity() const { return Data().velocity; }
  // Corners still ahead on the path, the destination last.
  const std::vector<Vec3>& Corners() const { return Data().corners; }
  std::size_t NextCorner() const { return Data().next; }

  // Moves the agent to `position` at once (onto a surface when one is within
  // reach; true then) and drops its path.
  bool Warp(const Vec3& position);
  // Drops the path and any pending request; the agent stands still at once.
  void ResetPath();

  // Raised once per WatchArrival, when the walk has ended (see above): inside
  // WatchArrival when it already has, else right after the step that ends it.
  // Owners subscribe once and keep the Subscription as a member.
  Event<>& Arrived() { return arrived_; }
  // Arms the watch (replacing one already armed). An agent whose object is
  // inactive watches nothing, and deactivating the object ends the watch;
  // disabling only the agent ends the walk, and so raises the arrival.
  void WatchArrival();
  void StopWatchingArrival();
  bool WatchingArrival() const { return Data().watching; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class WalkerSystem;
  void RaiseArrived() { arrived_.Invoke(); }
  WalkerData& Data() { return system_->Data(handle_); }
  const WalkerData& Data() const { return system_->Data(handle_); }

  WalkerSystem* system_;
  WalkerHandle handle_;
  Event<> arrived_;
};

}  // namespace engine
