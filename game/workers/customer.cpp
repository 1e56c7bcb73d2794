/*
 * Runs each outing as a small cycle steered by currentTarget_. Spawn heads for the market spot,
 * and the arrival there starts the linger; GoBack then switches the target to the exit, where the
 * next arrival releases the customer. One arrival handler serves both walks and tells them apart
 * by comparing currentTarget_ with the two stored points.
 */
#include "game/workers/customer.h"

#include "engine/app/random.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/game_object.h"
#include "engine/scene/math.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"

using engine::Vec3;

namespace {

constexpr float SpeedSpread = 0.2f;
constexpr float IdleMultiplierSpread = 0.1f;
constexpr float MinLinger = 3.0f;
constexpr float MaxLinger = 5.0f;

}  // namespace

void Customer::Awake() { FindParts(); }

void Customer::FindParts() {
  if (!animator_) animator_ = gameObject().GetComponentInChildren<engine::Animator>(true);
  if (!agent_) {
    agent_ = gameObject().GetComponent<engine::NavAgent>();
    // Subscribed only when the agent is first found: FindParts runs again on every Spawn, and a
    // second subscription would handle each arrival twice.
    if (agent_) arrival_ = agent_->Arrived().Subscribe([this] { OnArrivedDestination(); });
  }
  // Faces the way it walks whatever it is doing.
  if (agent_) agent_->FaceVelocity(rotationSpeed, animator_, velocityHash_);
}

Vec3 Customer::QueueOffset(int place) {
  if (place <= 0) return Vec3(0.0f);
  // Places run in fours, each group shifted half a step. Place 1 stands at (0, 0, -0.6), place 4
  // at (0.3, 0, -0.3), between places 0 and 1, and place 5 at (0.3, 0, -0.9).
  const float behind = static_cast<float>(place % 4) + 0.5f * static_cast<float>(place / 4);
  return QueueSpacing * Vec3(0.5f * static_cast<float>(place / 4), 0.0f, -behind);
}

void Customer::Spawn(engine::Transform& spawnTransform, engine::Transform& target,
                     engine::Transform& releaseTransform, int place) {
  FindParts();
  if (agent_) {
    agent_->SetSpeed(moveSpeed + engine::Random::Range(-SpeedSpread, SpeedSpread));
    // Off while the object is placed at the spawn point, and on again before the destination is
    // set.
    agent_->SetEnabled(false);
  }
  spawned_ = true;
  target_ = &target;
  place_ = place;
  release_ = &releaseTransform;

  transform().SetPosition(spawnTransform.Position());
  gameObject().SetActive(true);
  if (agent_) agent_->SetEnabled(true);

  currentTarget_ = &target;
  if (agent_) agent_->SetDestination(target.Position() + QueueOffset(place));
  if (animator_) {
    animator_->SetFloat(idleMultiplierHash_,
                        1.0f + engine::Random::Range(-IdleMultiplierSpread, IdleMultiplierSpread));
  }
  // A customer sent again while out starts over: no linger left from before.
  if (linger_.IsRunning()) StopRoutine(linger_);
  linger_.Reset();
  StartArrivalWatch();
}

void Customer::Release() {
  spawned_ = false;
  gameObject().SetActive(false);  // also ends its routines
}

void Customer::StartArrivalWatch() {
  // Replaces the watch of the last walk. What the arrival does may hide the
  // customer, which ends any watch.
  if (agent_) agent_->WatchArrival();
}

void Customer::OnArrivedDestination() {
  if (currentTarget_ == target_) {
    linger_ = StartRoutine(Wait());
  } else if (currentTarget_ == release_) {
    Release();
  }
}

engine::Routine Customer::Wait() {
  co_await engine::WaitForSeconds(engine::Random::Range(MinLinger, MaxLinger));
  GoBack();
}

void Customer::GoBack() {
  currentTarget_ = release_;
  if (agent_ && release_) agent_->SetDestination(release_->Position());
  // The walk to the exit needs its own watch; its arrival is what hides the customer and frees it
  // for another outing.
  StartArrivalWatch();
}
