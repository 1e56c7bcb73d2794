#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// Closer than this to the stop point counts as there (absorbs float rounding).
constexpr float kArriveEpsilon = 1e-4f;

float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

}  // namespace

bool NavAgent::SetDestination(const Vec3& target) {
  if (!IsActiveAndEnabled()) return false;
  const Vec3 pos = transform().Position();
  const NavSurface* surface = NavSurface::FindNearest(gameObject().GetScene(), pos, kSurfaceReach);
  if (!surface) {
    ResetPath();
    return false;
  }
  Vec3 start;
  surface->SamplePosition(pos, start, std::numeric_limits<float>::infinity());
  destination_ = surface->NearestConnected(start, target);
  pending_ = true;
  requestFrame_ = Time::FrameCount();
  return true;
}

void NavAgent::ResetPath() {
  pending_ = false;
  hasPath_ = false;
  corners_.clear();
  next_ = 0;
  remaining_ = 0.0f;
  currentSpeed_ = 0.0f;
  velocity_ = Vec3(0.0f);
}

bool NavAgent::Warp(const Vec3& position) {
  const NavSurface* surface = NavSurface::FindNearest(gameObject().GetScene(), position, kSurfaceReach);
  Vec3 placed = position;
  if (surface) surface->SamplePosition(position, placed, std::numeric_limits<float>::infinity());
  transform().SetPosition(placed);
  ResetPath();
  return surface != nullptr;
}

void NavAgent::OnDisable() { ResetPath(); }

void NavAgent::ResolvePath() {
  pending_ = false;
  const Vec3 pos = transform().Position();
  const NavSurface* surface = NavSurface::FindNearest(gameObject().GetScene(), pos, kSurfaceReach);
  if (!surface) {
    ResetPath();
    return;
  }
  Vec3 start;
  surface->SamplePosition(pos, start, std::numeric_limits<float>::infinity());
  destination_ = surface->NearestConnected(start, destination_);
  if (!surface->FindPath(start, destination_, corners_)) {
    ResetPath();
    return;
  }
  // Standing just off the walkable area: step onto it first.
  if (FlatDistance(start, pos) > kArriveEpsilon) corners_.insert(corners_.begin(), start);
  pathHeight_ = surface->Height();
  next_ = 0;
  hasPath_ = true;
  remaining_ = PathRemaining(pos);
}

float NavAgent::PathRemaining(const Vec3& from) const {
  if (next_ >= corners_.size()) return 0.0f;
  float total = FlatDistance(from, corners_[next_]);
  for (std::size_t k = next_ + 1; k < corners_.size(); ++k) total += FlatDistance(corners_[k - 1], corners_[k]);
  return total;
}

Vec3 NavAgent::Advance(Vec3& pos, float distance) {
  Vec3 dir = heading_;
  while (next_ < corners_.size()) {
    const Vec3& c = corners_[next_];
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
    ++next_;
  }
  return dir;
}

void NavAgent::Turn(const Vec3& direction, float dt) {
  const Vec3 f = transform().Forward();
  const float current = glm::degrees(std::atan2(f.x, f.z));
  const float wanted = glm::degrees(std::atan2(direction.x, direction.z));
  float delta = std::remainder(wanted - current, 360.0f);
  const float maxTurn = angularSpeed * dt;
  delta = std::clamp(delta, -maxTurn, maxTurn);
  transform().SetRotation(EulerToQuat(Vec3(0.0f, current + delta, 0.0f)));
}

void NavAgent::Update() {
  const float dt = Time::DeltaTime();
  if (pending_ && Time::FrameCount() > requestFrame_) ResolvePath();
  if (!hasPath_) {
    currentSpeed_ = 0.0f;
    velocity_ = Vec3(0.0f);
    return;
  }

  Vec3 pos = transform().Position();
  const float remaining = PathRemaining(pos);
  const float toStop = remaining - stoppingDistance;
  if (toStop <= kArriveEpsilon) {  // at the stop point: halt and drop the path
    ResetPath();
    return;
  }

  // Speed toward the target speed, capped by what still allows braking in time.
  const float accel = std::max(acceleration, 1e-3f);
  const float targetSpeed = isStopped ? 0.0f : std::max(speed, 0.0f);
  float v = currentSpeed_;
  v = v < targetSpeed ? std::min(targetSpeed, v + accel * dt) : std::max(targetSpeed, v - accel * dt);
  v = std::min(v, std::sqrt(2.0f * accel * toStop));

  float step = v * dt;
  const bool arrives = step >= toStop - kArriveEpsilon;
  if (arrives) step = toStop;
  const Vec3 dir = Advance(pos, step);
  pos.y = pathHeight_;
  transform().SetPosition(pos);

  currentSpeed_ = v;
  heading_ = dir;
  velocity_ = dir * v;
  remaining_ = arrives ? std::min(PathRemaining(pos), stoppingDistance) : PathRemaining(pos);
  if (updateRotation && v > 1e-5f) Turn(dir, dt);
}

}  // namespace engine
