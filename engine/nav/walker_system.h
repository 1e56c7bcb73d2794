#pragma once
#include <cstdint>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/math.h"

namespace engine {

class Animator;
class NavAgent;

// Names one walker's slot in the system: its index and the generation of
// that slot, so a handle kept past the walker's end reads as gone.
struct WalkerHandle {
  static constexpr std::uint32_t kNone = 0xffffffffu;
  std::uint32_t index = kNone;
  std::uint32_t generation = 0;
};

// How a walker turns while it walks.
enum class WalkerFacing : std::uint8_t {
  None,          // leaves the rotation alone
  AngularSpeed,  // turns toward the walking direction at angularSpeed degrees a second
  Smooth,        // moves min(1, dt * turnRate) of the way toward the walking direction's yaw each frame
};

// The plain data of one walking agent. The system owns it; a NavAgent
// component is the scene's face of one slot.
struct WalkerData {
  // Settings.
  float speed = 3.5f;          // top speed, units per second
  float acceleration = 8.0f;   // also the braking rate, units per second^2
  float angularSpeed = 120.0f; // degrees per second, for WalkerFacing::AngularSpeed
  float stoppingDistance = 0.0f;
  float turnRate = 0.0f;       // for WalkerFacing::Smooth
  WalkerFacing facing = WalkerFacing::AngularSpeed;
  bool isStopped = false;

  // Path.
  std::vector<Vec3> corners;
  std::vector<float> legs;  // legs[k]: flat length from corners[k - 1] to corners[k] (legs[0] unused)
  std::uint32_t next = 0;
  Vec3 position{0.0f};  // world position while walking; the transform follows it
  Vec3 destination{0.0f};
  Vec3 velocity{0.0f};
  Vec3 heading{0.0f, 0.0f, 1.0f};
  float currentSpeed = 0.0f;
  float remaining = 0.0f;
  float pathLeft = 0.0f;  // the path's length from `position`, as the last step left it
  float pathHeight = 0.0f;
  std::int64_t requestFrame = 0;
  bool pending = false;
  bool hasPath = false;

  // The parent's world-to-local mapping, taken when a path starts: the steps
  // write the local position and rotation the world setters would, without
  // walking up the parents every frame. A parent that moves during a walk is
  // followed from the next path on.
  Mat4 parentInverse{1.0f};
  Quat parentRotationInverse{1.0f, 0.0f, 0.0f, 0.0f};
  bool hasParent = false;

  // Smooth facing: the rotation written last and the yaw it heads for, worked
  // out once per leg of the path.
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Quat faceTarget{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint32_t faceLeg = 0;
  bool rotationKnown = false;  // `rotation` was read from the transform for this walk
  bool faceTargetKnown = false;
  bool faced = false;          // the rotation has reached faceTarget
  Animator* speedAnimator = nullptr;  // set to |velocity| / speed after each step
  int speedParameter = 0;

  // Arrival watch.
  std::uint64_t arrivalTicket = 0;  // its place in the routines' start order
  std::int64_t watchFrame = 0;      // the frame it was armed in
  bool watching = false;

  // Bookkeeping.
  NavAgent* agent = nullptr;  // the component of this slot; the slot ends with it
  std::uint32_t generation = 0;
  bool live = false;
  bool enabled = false;  // the agent is active and enabled: it steps
  bool listed = false;   // in the list of walkers stepped this frame
};

// Advances every walking agent once a frame over plain data, and raises
// arrivals. Owned by the Engine; stepped after the components' updates and
// before the routines (see Engine::Frame).
//
// Only walkers with something to do are visited: a path pending or walked,
// an arrival watched, or facing asked for once more. A walker standing still
// costs nothing per frame.
//
// Arrival: NavAgent::WatchArrival arms a one-shot watch. The walk counts as
// ended when no path is pending, the remaining distance is within the stopping
// distance, and the agent has no path or does not move. The watch is tested
// when armed (an agent already standing at its end arrives inside that call),
// then once a frame from the next frame on, during the routine step, in its
// turn among the routines by start order: an arrival sees the world exactly
// as a routine started at the same moment would, and the game plays the same
// as when each watch was a routine of its own.
class WalkerSystem : public RoutineStepGuest {
 public:
  explicit WalkerSystem(RoutineScheduler& routines) : routines_(routines) {}
  WalkerSystem(const WalkerSystem&) = delete;
  WalkerSystem& operator=(const WalkerSystem&) = delete;

  WalkerHandle Create(NavAgent& agent);
  void Release(WalkerHandle handle);
  bool Valid(WalkerHandle handle) const;
  // The slot of a valid handle. The reference lasts until walkers are created.
  WalkerData& Data(WalkerHandle handle) { return slots_[handle.index]; }
  const WalkerData& Data(WalkerHandle handle) const { return slots_[handle.index]; }

  // The walker steps from its next frame on (true) or stops stepping (false).
  void SetEnabled(WalkerHandle handle, bool enabled);
  // Puts an enabled (or watched) walker on the list of the next step.
  void Wake(WalkerHandle handle);

  // Arms the walker's arrival watch in `frame`; raises the arrival at once
  // when the walk has already ended.
  void WatchArrival(WalkerHandle handle, std::int64_t frame);
  void StopWatching(WalkerHandle handle);

  // One frame: steps the listed walkers by `dt` seconds and lines up the
  // watches due in this frame's routine step.
  void Step(float dt, std::int64_t frame);
  // Tests the watches due whose turn comes before `order`; raises those whose walk has ended.
  void RunUpTo(std::uint64_t order) override;

  // Walkers visited by the last step (for tests and benchmarks).
  std::size_t ListedCount() const { return listed_.size(); }

  static bool WalkEnded(const WalkerData& w);
  // Forgets the path (pending or walked) and halts; the capacity is kept.
  static void DropPath(WalkerData& w);

 private:
  void StepOne(std::uint32_t index, float dt, std::int64_t frame);
  void Raise(std::uint32_t index);

  struct Arrival {
    std::uint64_t ticket;
    std::uint32_t index;
    std::uint32_t generation;
  };

  RoutineScheduler& routines_;
  std::vector<WalkerData> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> listed_;
  std::vector<std::uint32_t> stepping_;  // reused each step
  std::vector<Arrival> watched_;          // armed watches in arming order (stale ones dropped at the step)
  std::vector<Arrival> due_;              // the watches tested in this frame's routine step
  std::size_t dueNext_ = 0;
};

}  // namespace engine
