// Sections:
//   paths and facing
//   walkers
//   arrivals
//   the step

#include "engine/nav/walker_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

// Closer than this to the stop point counts as there (absorbs float rounding).
constexpr float kArriveEpsilon = 1e-4f;
// A rotation this close to the one wanted (largest difference of the
// quaternions' parts) has turned: the smooth turn rests until the next leg.
constexpr float kFaced = 1e-5f;

// A plain square root: the flat distances here are far from overflow, and
// hypot's guard costs more than the rest of a step.
float FlatDistance(const Vec3& a, const Vec3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// --- paths and facing ----------------------------------------------------------------------------

// Summed front to back from the cached leg lengths, the order the lengths
// were once summed in from the corners.
float PathRemaining(const WalkerData& w, const Vec3& from) {
  if (w.next >= w.corners.size()) return 0.0f;
  float total = FlatDistance(from, w.corners[w.next]);
  for (std::size_t k = w.next + 1; k < w.corners.size(); ++k) total += w.legs[k];
  return total;
}

// The corners' leg lengths, worked out once per path.
void MeasureLegs(WalkerData& w) {
  w.legs.resize(w.corners.size());
  if (w.legs.empty()) return;
  w.legs[0] = 0.0f;
  for (std::size_t k = 1; k < w.corners.size(); ++k) w.legs[k] = FlatDistance(w.corners[k - 1], w.corners[k]);
}

// Walks `distance` along the path from `pos`; returns the direction of the last leg walked.
Vec3 Advance(WalkerData& w, Vec3& pos, float distance) {
  Vec3 dir = w.heading;
  while (w.next < w.corners.size()) {
    const Vec3& c = w.corners[w.next];
    const float d = FlatDistance(pos, c);
    if (d > 1e-6f) dir = Vec3((c.x - pos.x) / d, 0.0f, (c.z - pos.z) / d);
    if (distance < d) {
      pos.x += dir.x * distance;
      pos.z += dir.z * distance;
      break;
    }
    pos.x = c.x;
    pos.z = c.z;
    distance -= d;
    ++w.next;
  }
  return dir;
}

void ResolvePath(WalkerData& w, NavAgent& agent) {
  w.pending = false;
  const Vec3 pos = agent.transform().Position();
  const NavSurface* surface = NavSurface::FindNearest(agent.gameObject().GetScene(), pos, NavAgent::kSurfaceReach);
  if (!surface) {
    WalkerSystem::DropPath(w);
    return;
  }
  Vec3 start;
  surface->SamplePosition(pos, start, std::numeric_limits<float>::infinity());
  w.destination = surface->NearestConnected(start, w.destination);
  if (!surface->FindPath(start, w.destination, w.corners)) {
    WalkerSystem::DropPath(w);
    return;
  }
  // Standing just off the walkable area: step onto it first.
  if (FlatDistance(start, pos) > kArriveEpsilon) w.corners.insert(w.corners.begin(), start);
  MeasureLegs(w);
  w.pathHeight = surface->Height();
  w.next = 0;
  w.hasPath = true;
  w.position = pos;
  const Transform& t = agent.transform();
  w.hasParent = t.Parent() != nullptr;
  if (w.hasParent) {
    // The same operations as Transform::SetPosition and SetRotation.
    w.parentInverse = glm::inverse(t.Parent()->LocalToWorldMatrix());
    w.parentRotationInverse = glm::inverse(t.Parent()->Rotation());
  }
  w.pathLeft = PathRemaining(w, pos);
  w.remaining = w.pathLeft;
  w.rotationKnown = false;
  w.faceTargetKnown = false;
}

void TurnAtAngularSpeed(const WalkerData& w, Transform& t, const Vec3& direction, float dt) {
  const Vec3 f = t.Forward();
  const float current = glm::degrees(std::atan2(f.x, f.z));
  const float wanted = glm::degrees(std::atan2(direction.x, direction.z));
  float delta = std::remainder(wanted - current, 360.0f);
  const float maxTurn = w.angularSpeed * dt;
  delta = std::clamp(delta, -maxTurn, maxTurn);
  t.SetRotation(EulerToQuat(Vec3(0.0f, current + delta, 0.0f)));
}

// The yaw-only rotation that looks along the flat unit direction (x, z),
// from the cosine z and sine x of the yaw, without the angle itself. Of the
// two quaternions of that rotation it is the one of a yaw in [0, 360) degrees,
// the one EulerToQuat gives, so a half-turn goes round the same way.
Quat YawToward(const Vec3& direction) {
  const float c = std::clamp(direction.z, -1.0f, 1.0f);
  const float w = std::sqrt(0.5f * (1.0f + c));
  const float y = std::sqrt(0.5f * (1.0f - c));
  return direction.x < 0.0f ? Quat(-w, 0.0f, y, 0.0f) : Quat(w, 0.0f, y, 0.0f);
}

// Normalised linear interpolation along the shorter way round.
Quat Nlerp(const Quat& from, Quat to, float t) {
  if (glm::dot(from, to) < 0.0f) to = -to;
  const Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
               from.z + (to.z - from.z) * t);
  return glm::normalize(q);
}

void FaceSmoothly(WalkerData& w, Transform& t, float dt) {
  const float len = glm::length(w.velocity);
  if (len > 1e-5f) {
    if (!w.faceTargetKnown || w.faceLeg != w.next) {
      w.faceTarget = YawToward(w.heading);
      w.faceLeg = w.next;
      w.faceTargetKnown = true;
      w.faced = false;
    }
    if (!w.rotationKnown) {
      w.rotation = t.Rotation();
      w.rotationKnown = true;
      w.faced = false;
    }
    if (!w.faced) {
      w.rotation = Nlerp(w.rotation, w.faceTarget, Clamp01(dt * w.turnRate));
      t.SetLocalRotation(w.hasParent ? glm::normalize(w.parentRotationInverse * w.rotation) : w.rotation);
      const Quat to = glm::dot(w.rotation, w.faceTarget) < 0.0f ? -w.faceTarget : w.faceTarget;
      const Quat gap = w.rotation - to;
      w.faced = std::max(std::max(std::abs(gap.w), std::abs(gap.x)), std::max(std::abs(gap.y), std::abs(gap.z))) < kFaced;
    }
  }
  if (w.speedAnimator) w.speedAnimator->SetFloat(w.speedParameter, w.speed > 0.0f ? len / w.speed : 0.0f);
}

}  // namespace

// --- walkers -------------------------------------------------------------------------------------

void WalkerSystem::DropPath(WalkerData& w) {
  w.pending = false;
  w.hasPath = false;
  w.corners.clear();
  w.legs.clear();
  w.next = 0;
  w.remaining = 0.0f;
  w.currentSpeed = 0.0f;
  w.velocity = Vec3(0.0f);
}

WalkerHandle WalkerSystem::Create(NavAgent& agent) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  WalkerData& w = slots_[index];
  const std::uint32_t generation = w.generation + 1;
  std::vector<Vec3> corners = std::move(w.corners);  // keep the capacities
  std::vector<float> legs = std::move(w.legs);
  corners.clear();
  legs.clear();
  w = WalkerData{};
  w.corners = std::move(corners);
  w.legs = std::move(legs);
  w.generation = generation;
  w.agent = &agent;
  w.live = true;
  return WalkerHandle{index, generation};
}

bool WalkerSystem::Valid(WalkerHandle handle) const {
  return handle.index < slots_.size() && slots_[handle.index].live &&
         slots_[handle.index].generation == handle.generation;
}

void WalkerSystem::Release(WalkerHandle handle) {
  if (!Valid(handle)) return;
  WalkerData& w = slots_[handle.index];
  w.live = false;
  w.enabled = false;
  w.watching = false;
  w.agent = nullptr;
  w.speedAnimator = nullptr;
  if (w.listed) {
    std::erase(listed_, handle.index);
    w.listed = false;
  }
  free_.push_back(handle.index);
}

void WalkerSystem::SetEnabled(WalkerHandle handle, bool enabled) {
  if (!Valid(handle)) return;
  WalkerData& w = slots_[handle.index];
  w.enabled = enabled;
  if (enabled) {
    Wake(handle);
  } else if (w.listed && !w.watching) {  // a watched walk still ends, and is raised
    std::erase(listed_, handle.index);
    w.listed = false;
  }
}

void WalkerSystem::Wake(WalkerHandle handle) {
  if (!Valid(handle)) return;
  WalkerData& w = slots_[handle.index];
  if (w.listed || !(w.enabled || w.watching)) return;
  w.listed = true;
  listed_.push_back(handle.index);
}

// --- arrivals ------------------------------------------------------------------------------------

bool WalkerSystem::WalkEnded(const WalkerData& w) {
  const float remaining = w.hasPath ? w.remaining : 0.0f;
  return !w.pending && remaining <= w.stoppingDistance && !(w.hasPath && glm::length2(w.velocity) > 0.0f);
}

void WalkerSystem::WatchArrival(WalkerHandle handle, std::int64_t frame) {
  if (!Valid(handle)) return;
  WalkerData& w = slots_[handle.index];
  w.watching = true;
  w.arrivalTicket = routines_.NextOrder();
  w.watchFrame = frame;
  if (WalkEnded(w)) {
    Raise(handle.index);
    return;
  }
  watched_.push_back(Arrival{w.arrivalTicket, handle.index, handle.generation});
  Wake(handle);
}

void WalkerSystem::StopWatching(WalkerHandle handle) {
  if (Valid(handle)) slots_[handle.index].watching = false;
}

void WalkerSystem::Raise(std::uint32_t index) {
  WalkerData& w = slots_[index];
  w.watching = false;
  // The handler may start the next walk, create walkers (moving slots_) or
  // hide this one: nothing of `w` is used after the call.
  w.agent->RaiseArrived();
}

// --- the step ------------------------------------------------------------------------------------

void WalkerSystem::StepOne(std::uint32_t index, float dt, std::int64_t frame) {
  WalkerData& w = slots_[index];
  NavAgent& agent = *w.agent;
  Transform& t = agent.transform();
  if (w.pending && frame > w.requestFrame) ResolvePath(w, agent);
  if (!w.hasPath) {
    w.currentSpeed = 0.0f;
    w.velocity = Vec3(0.0f);
  } else {
    Vec3 pos = w.position;
    const float toStop = w.pathLeft - w.stoppingDistance;
    if (toStop <= kArriveEpsilon) {  // at the stop point: halt and drop the path
      WalkerSystem::DropPath(w);
    } else {
      // Speed toward the target speed, capped by what still allows braking in time.
      const float accel = std::max(w.acceleration, 1e-3f);
      const float targetSpeed = w.isStopped ? 0.0f : std::max(w.speed, 0.0f);
      float v = w.currentSpeed;
      v = v < targetSpeed ? std::min(targetSpeed, v + accel * dt) : std::max(targetSpeed, v - accel * dt);
      v = std::min(v, std::sqrt(2.0f * accel * toStop));

      float step = v * dt;
      const bool arrives = step >= toStop - kArriveEpsilon;
      if (arrives) step = toStop;
      const Vec3 dir = Advance(w, pos, step);
      pos.y = w.pathHeight;
      w.position = pos;
      t.SetLocalPosition(w.hasParent ? Vec3(w.parentInverse * Vec4(pos, 1.0f)) : pos);

      w.currentSpeed = v;
      w.heading = dir;
      w.velocity = dir * v;
      w.pathLeft = PathRemaining(w, pos);
      w.remaining = arrives ? std::min(w.pathLeft, w.stoppingDistance) : w.pathLeft;
      if (w.facing == WalkerFacing::AngularSpeed && v > 1e-5f) TurnAtAngularSpeed(w, t, dir, dt);
    }
  }
  if (w.facing == WalkerFacing::Smooth) FaceSmoothly(w, t, dt);
}

void WalkerSystem::Step(float dt, std::int64_t frame) {
  // Step a copy of the list: nothing below changes what this frame visits.
  stepping_.assign(listed_.begin(), listed_.end());
  for (std::uint32_t index : stepping_) {
    if (slots_[index].live && slots_[index].enabled && slots_[index].listed) StepOne(index, dt, frame);
  }

  // Walkers with nothing left to do leave the list.
  std::erase_if(listed_, [this](std::uint32_t index) {
    WalkerData& w = slots_[index];
    const bool idle = !w.hasPath && !w.pending && !w.watching;
    if (idle) w.listed = false;
    return idle;
  });

  // The watches still armed, in arming order; those armed before this frame
  // are tested in this frame's routine step.
  std::erase_if(watched_, [this](const Arrival& a) {
    return !Valid(WalkerHandle{a.index, a.generation}) || !slots_[a.index].watching ||
           slots_[a.index].arrivalTicket != a.ticket;
  });
  due_.clear();
  dueNext_ = 0;
  for (const Arrival& a : watched_) {
    if (slots_[a.index].watchFrame < frame) due_.push_back(a);
  }
  nextDue = due_.empty() ? UINT64_MAX : due_.front().ticket;
}

void WalkerSystem::RunUpTo(std::uint64_t order) {
  while (dueNext_ < due_.size() && due_[dueNext_].ticket < order) {
    const Arrival a = due_[dueNext_++];
    // Earlier arrivals and routines may have ended, re-armed or replaced this watch.
    if (!Valid(WalkerHandle{a.index, a.generation})) continue;
    WalkerData& w = slots_[a.index];
    if (!w.watching || w.arrivalTicket != a.ticket || !WalkEnded(w)) continue;
    Raise(a.index);
  }
  nextDue = dueNext_ < due_.size() ? due_[dueNext_].ticket : UINT64_MAX;
}

}  // namespace engine
