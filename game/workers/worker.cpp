#include "game/workers/worker.h"

#include <stdexcept>
#include <string>

#include "engine/nav/nav_agent.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/item_object.h"

using engine::Vec3;

void Worker::Awake() {
  agent_ = gameObject().GetComponentInChildren<engine::NavAgent>(true);
  if (agent_) {
    agent_->SetUpdateRotation(false);  // it faces the velocity only while Moving
    arrival_ = agent_->Arrived().Subscribe([this] { OnArrivedDestination(); });
    StoreState(workerBehaviour);
  }
  if (loadBar) loadBar->Hide();
}

void Worker::StoreState(WorkerBehaviourType state) {
  workerBehaviour = state;
  if (!agent_) return;
  if (state == WorkerBehaviourType::Moving) {
    if (!agent_->FacesVelocity()) agent_->FaceVelocity(rotationSpeed, animator, VelocityAnimPropHash);
  } else if (agent_->FacesVelocity()) {
    agent_->StopFacing();
  }
}

Vec3 Worker::SpotOffset(int spot, SpotRows rows) {
  if (spot <= 0) return Vec3(0.0f);
  static constexpr float kAcross[] = {0.0f, 1.0f, -1.0f};
  const float across = kAcross[spot % 3];
  const float row = static_cast<float>(spot / 3) * (rows == SpotRows::Back ? 1.0f : -1.0f);
  return SpotSpacing * Vec3(across, 0.0f, row);
}

void Worker::SetMoveSpeed(float value) {
  moveSpeed_ = value;
  if (agent_) agent_->SetSpeed(value);
}

void Worker::SetCollectingSpeed(float value) {
  collectingSpeed_ = value;
  if (animator) animator->SetFloat(CollectSpeedMultiplierAnimPropHash, value);
}

void Worker::SetStockingSpeed(float value) {
  stockingSpeed_ = value;
  if (animator) animator->SetFloat(StockSpeedMultiplierAnimPropHash, value);
}

void Worker::SetState(WorkerBehaviourType state) {
  if (state == workerBehaviour) return;
  switch (state) {
    case WorkerBehaviourType::Stocking:
      StoreState(state);
      if (animator) {
        animator->SetBool(IsCarryingAnimPropHash, false);
        animator->SetBool(IsCollectingAnimPropHash, false);
      }
      OnStock();
      return;
    case WorkerBehaviourType::Collecting:
      StoreState(state);
      if (animator) {
        animator->SetBool(IsCollectingAnimPropHash, true);
        animator->SetBool(IsCarryingAnimPropHash, false);
      }
      OnCollect();
      return;
    case WorkerBehaviourType::Moving:
    case WorkerBehaviourType::Waiting:
      StoreState(state);
      if (animator) animator->SetBool(IsCollectingAnimPropHash, false);
      return;
  }
  throw std::out_of_range("state: " + std::to_string(static_cast<std::int32_t>(state)));
}

void Worker::Wait() { StoreState(WorkerBehaviourType::Waiting); }

void Worker::GoCollect() {
  goToCollect_ = true;
  goToStock_ = false;
  Walk();
}

void Worker::GoStock() {
  goToCollect_ = false;
  goToStock_ = true;
  Walk();
}

void Worker::Walk() {
  SetState(WorkerBehaviourType::Moving);
  if (!agent_) return;  // a template without an agent never arrives
  agent_->SetEnabled(true);
  if (target_) agent_->SetDestination(target_->Position() + targetOffset_);
  // One watch at a time: arming it again replaces the last one. The arrival
  // may come at once, inside this call, when the walk has already ended.
  if (gameObject().ActiveInHierarchy()) {
    agent_->WatchArrival();
  } else {
    agent_->StopWatchingArrival();
  }
}

void Worker::OnArrivedDestination() {
  if (goToCollect_) {
    SetState(WorkerBehaviourType::Collecting);
  } else if (goToStock_) {
    SetState(WorkerBehaviourType::Stocking);
  }
}

void Worker::StopArrivalWatch() {
  if (agent_) agent_->StopWatchingArrival();
}

void Worker::Spawn(bool automatized) {
  // A walk left over from before the spawn must not end in a collect or a
  // stock, nor carry the worker off while it waits.
  StopArrivalWatch();
  if (agent_ && agent_->Enabled()) agent_->ResetPath();
  StoreState(WorkerBehaviourType::Waiting);
  automatized_ = automatized;
  SetCurrentStock(0.0);
  if (automatized_) {
    OnAutomatize();
  } else {
    Wait();
  }
}

void Worker::AnimatedSpawn(const Vec3& position, bool automatized) {
  // One drop at a time: a second call restarts it instead of spawning twice.
  spawnSequence_.Kill();
  StopArrivalWatch();
  if (agent_) agent_->SetEnabled(false);
  engine::Transform& t = transform();
  t.SetPosition(position + SpawnDropHeight * Vec3(0.0f, 1.0f, 0.0f));
  t.SetEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
  if (animator) animator->SetTrigger(SpawnAnimPropHash);
  gameObject().SetActive(true);

  spawnSequence_ = engine::tween::NewSequence();
  spawnSequence_.Append(engine::tween::Scale(t, Vec3(1.0f), 0.15f).SetEase(engine::Ease::OutQuart));
  spawnSequence_.Insert(0.0f, engine::tween::LocalMoveY(t, 0.0f, 0.4f).SetEase(engine::Ease::InQuart));
  spawnSequence_.InsertCallback(SpawnDropDuration, [this, automatized] {
    if (agent_) agent_->SetEnabled(true);
    Spawn(automatized);
  });
  spawnSequence_.SetLink(&gameObject());
}

void Worker::Hide() {
  // A hidden worker does not finish a drop that was under way.
  spawnSequence_.Kill();
  transform().SetLocalScale(Vec3(0.0f));
  gameObject().SetActive(false);
}

void Worker::OnDestroy() {
  // A thrown package leaves the worker's tree for the scene root; it goes with
  // the worker, so its landing never calls into a site that is gone. Found by
  // address among the roots: a root destroyed earlier is no longer listed.
  if (!package) return;
  engine::Scene& scene = gameObject().GetScene();
  for (const auto& root : scene.Roots()) {
    for (const auto& c : root->Components()) {
      if (c.get() != package) continue;
      if (!root->IsDestroyed()) scene.Destroy(root.get());
      return;
    }
  }
}
