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
  if (!_animator) _animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  if (!_agent) {
    _agent = gameObject().GetComponent<engine::NavAgent>();
    if (_agent) arrival_ = _agent->Arrived().Subscribe([this] { OnArrivedDestination(); });
  }
  // Faces the way it walks whatever it is doing.
  if (_agent) _agent->FaceVelocity(rotationSpeed, _animator, velocityHash_);
}

void Customer::Spawn(engine::Transform& spawnTransform, engine::Transform& target,
                     engine::Transform& releaseTransform) {
  FindParts();
  if (_agent) {
    _agent->SetSpeed(moveSpeed + engine::Random::Range(-SpeedSpread, SpeedSpread));
    _agent->SetEnabled(false);
  }
  spawned_ = true;
  _target = &target;
  _release = &releaseTransform;

  transform().SetPosition(spawnTransform.Position());
  gameObject().SetActive(true);
  if (_agent) _agent->SetEnabled(true);

  _currentTarget = &target;
  if (_agent) _agent->SetDestination(target.Position());
  if (_animator) {
    _animator->SetFloat(idleMultiplierHash_,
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
  if (_agent) _agent->WatchArrival();
}

void Customer::OnArrivedDestination() {
  if (_currentTarget == _target) {
    linger_ = StartRoutine(Wait());
  } else if (_currentTarget == _release) {
    Release();
  }
}

engine::Routine Customer::Wait() {
  co_await engine::WaitForSeconds(engine::Random::Range(MinLinger, MaxLinger));
  GoBack();
}

void Customer::GoBack() {
  _currentTarget = _release;
  if (_agent && _release) _agent->SetDestination(_release->Position());
  StartArrivalWatch();
}
