#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {

// A character that walks over a NavSurface and moves its object's transform.
//
// Frame by frame, after SetDestination(d) is called in frame N (from anywhere:
// an Update, a routine, between frames):
//   frame N, after the call: PathPending() true; HasPath(), RemainingDistance()
//     and Velocity() still describe the previous path (false / 0 / zero for an
//     agent that had none), and the agent keeps walking that path if it moves
//     again before frame N + 1.
//   frame N + 1, the agent's Update: the path to d (snapped to the surface) is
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
// So the usual arrival watch (wait while pending, then while remaining >
// stopping distance, then while it has a path and moves) always ends: for a
// destination outside the surface (it is snapped to the nearest connected
// walkable point) and for one within stoppingDistance (ends at frame N + 1).
// Distances are measured in the x/z plane.
class NavAgent : public Component {
 public:
  // How far the agent may be from a surface's walkable point and still stand on it.
  static constexpr float kSurfaceReach = 1.0f;

  float speed = 3.5f;          // top speed, units per second
  float acceleration = 8.0f;   // also the braking rate, units per second^2
  float angularSpeed = 120.0f; // degrees per second, used when updateRotation is on
  float stoppingDistance = 0.0f;
  bool updateRotation = true;  // turn the transform toward the velocity
  bool isStopped = false;      // brake to a halt on the path and wait there

  // Snaps `target` to the nearest walkable point connected to where the agent
  // stands and asks for a path, computed at the agent's next frame. False (and
  // the path is dropped) when the agent is not active and enabled or stands on
  // no surface.
  bool SetDestination(const Vec3& target);
  Vec3 Destination() const { return destination_; }
  bool PathPending() const { return pending_; }
  bool HasPath() const { return hasPath_; }
  float RemainingDistance() const { return hasPath_ ? remaining_ : 0.0f; }
  Vec3 Velocity() const { return velocity_; }
  // Corners still ahead on the path, the destination last.
  const std::vector<Vec3>& Corners() const { return corners_; }
  std::size_t NextCorner() const { return next_; }

  // Moves the agent to `position` at once (onto a surface when one is within
  // reach; true then) and drops its path.
  bool Warp(const Vec3& position);
  // Drops the path and any pending request; the agent stands still at once.
  void ResetPath();

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void ResolvePath();
  float PathRemaining(const Vec3& from) const;
  // Walks `distance` along the path from `pos`; returns the direction of the last leg walked.
  Vec3 Advance(Vec3& pos, float distance);
  void Turn(const Vec3& direction, float dt);

  std::vector<Vec3> corners_;
  std::size_t next_ = 0;
  Vec3 destination_{0.0f};
  Vec3 velocity_{0.0f};
  Vec3 heading_{0.0f, 0.0f, 1.0f};
  float currentSpeed_ = 0.0f;
  float remaining_ = 0.0f;
  float pathHeight_ = 0.0f;
  std::int64_t requestFrame_ = 0;
  bool pending_ = false;
  bool hasPath_ = false;
};

}  // namespace engine
