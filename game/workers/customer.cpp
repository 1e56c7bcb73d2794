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

// Normalised linear interpolation along the shorter way round.
engine::Quat Nlerp(const engine::Quat& from, engine::Quat to, float t) {
  if (glm::dot(from, to) < 0.0f) to = -to;
  const engine::Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                       from.z + (to.z - from.z) * t);
  return glm::normalize(q);
}

}  // namespace

void Customer::Awake() { FindParts(); }

void Customer::FindParts() {
  if (!_agent) {
    _agent = gameObject().GetComponent<engine::NavAgent>();
    if (_agent) _agent->updateRotation = false;  // the customer turns itself
  }
  if (!_animator) _animator = gameObject().GetComponentInChildren<engine::Animator>(true);
}

void Customer::Spawn(engine::Transform& spawnTransform, engine::Transform& target,
                     engine::Transform& releaseTransform) {
  FindParts();
  if (_agent) {
    _agent->speed = moveSpeed + engine::Random::Range(-SpeedSpread, SpeedSpread);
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
  if (arrivalWatch_.IsRunning()) StopRoutine(arrivalWatch_);
  arrivalWatch_ = StartRoutine(WaitForArrival());
}

engine::Routine Customer::WaitForArrival() {
  if (!_agent) co_return;  // a template without an agent never arrives
  while (_agent->PathPending()) co_await engine::NextFrame();
  while (_agent->RemainingDistance() > _agent->stoppingDistance) co_await engine::NextFrame();
  while (_agent->HasPath() && glm::length2(_agent->Velocity()) > 0.0f) co_await engine::NextFrame();
  // What follows may hide the customer, which ends this routine: nothing here
  // runs after it.
  OnArrivedDestination();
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

void Customer::Update() {
  if (!_agent) return;
  const Vec3 v = _agent->Velocity();
  const float speed = glm::length(v);
  const Vec3 d = speed > 1e-5f ? v / speed : Vec3(0.0f);
  if (glm::length2(d) >= 1e-10f) {
    engine::Transform& t = transform();
    const engine::Quat look = engine::LookRotation(d, t.Up());
    const engine::Quat yaw = engine::EulerToQuat(Vec3(0.0f, engine::QuatToEuler(look).y, 0.0f));
    t.SetRotation(Nlerp(t.Rotation(), yaw, engine::Clamp01(engine::Time::DeltaTime() * rotationSpeed)));
  }
  if (_animator) _animator->SetFloat(velocityHash_, _agent->speed > 0.0f ? speed / _agent->speed : 0.0f);
}
