/*
 * Fronts one walker record held by WalkerSystem: the methods write that record through Data() and
 * wake the walker where its next step must notice the change. The handle lives from constructor to
 * destructor and follows the component's enabled state. SetDestination computes no path; it stores
 * a snapped target and marks it pending for a later step.
 */
#include "engine/nav/nav_agent.h"

#include <limits>

#include "engine/app/engine.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

NavAgent::NavAgent() : system_(&Engine::Current().Walkers()), handle_(system_->Create(*this)) {}

NavAgent::~NavAgent() { system_->Release(handle_); }

void NavAgent::OnEnable() { system_->SetEnabled(handle_, true); }

void NavAgent::OnDisable() {
  // Deactivating the object stops its owner's routines; it ends the watch the same way.
  if (!gameObject().ActiveInHierarchy()) StopWatchingArrival();
  // Comes after the watch has been ended, so on a deactivated object the dropped path finds no
  // watch armed.
  ResetPath();
  system_->SetEnabled(handle_, false);
}

void NavAgent::SetSpeed(float speed) {
  Data().speed = speed;
  system_->Wake(handle_);  // the speed parameter reads it
}

void NavAgent::SetUpdateRotation(bool on) {
  WalkerData& w = Data();
  if (on) {
    w.facing = WalkerFacing::AngularSpeed;
  } else if (w.facing == WalkerFacing::AngularSpeed) {
    // Reached only for the AngularSpeed mode, so switching it off leaves a facing set by
    // FaceVelocity in force.
    w.facing = WalkerFacing::None;
  }
}

void NavAgent::FaceVelocity(float turnRate, Animator* animator, int speedParameter) {
  WalkerData& w = Data();
  w.facing = WalkerFacing::Smooth;
  w.turnRate = turnRate;
  w.speedAnimator = animator;
  w.speedParameter = speedParameter;
  w.rotationKnown = false;
  w.faceTargetKnown = false;
  system_->Wake(handle_);  // sets the speed parameter at the next step
}

void NavAgent::StopFacing() {
  WalkerData& w = Data();
  w.facing = WalkerFacing::None;
  w.speedAnimator = nullptr;
}

bool NavAgent::SetDestination(const Vec3& target) {
  if (!IsActiveAndEnabled()) return false;
  const Vec3 pos = transform().Position();
  const NavSurface* surface = NavSurface::FindNearest(gameObject().GetScene(), pos, kSurfaceReach);
  if (!surface) {
    ResetPath();
    return false;
  }
  Vec3 start;
  // FindNearest has already checked the reach, so the limit is infinite and the call only fetches
  // the point on the surface.
  surface->SamplePosition(pos, start, std::numeric_limits<float>::infinity());
  WalkerData& w = Data();
  // Keeps the goal in the piece of surface the agent stands on; a target on a separate island
  // becomes the nearest point of the agent's own piece.
  w.destination = surface->NearestConnected(start, target);
  w.pending = true;
  w.requestFrame = Time::FrameCount();
  system_->Wake(handle_);
  return true;
}

void NavAgent::ResetPath() { WalkerSystem::DropPath(Data()); }

bool NavAgent::Warp(const Vec3& position) {
  const NavSurface* surface = NavSurface::FindNearest(gameObject().GetScene(), position, kSurfaceReach);
  Vec3 placed = position;
  if (surface) surface->SamplePosition(position, placed, std::numeric_limits<float>::infinity());
  transform().SetPosition(placed);
  // The record holds its own copy of the position, so it has to change together with the
  // transform. Off every surface the position is taken unsnapped.
  Data().position = placed;
  ResetPath();
  return surface != nullptr;
}

void NavAgent::WatchArrival() {
  if (!gameObject().ActiveInHierarchy() || gameObject().IsDestroyed()) {
    // Also ends a watch armed earlier, instead of leaving it behind on an inactive object.
    StopWatchingArrival();
    return;
  }
  system_->WatchArrival(handle_, Time::FrameCount());
}

void NavAgent::StopWatchingArrival() { system_->StopWatching(handle_); }

}  // namespace engine
