#include "game/workers/truck.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/field.h"
#include "game/sites/stock.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/barn.h"

void Truck::Awake() {
  if (loadBar) loadBar->Hide();
  SetCurrentCapacity(0.0);
}

void Truck::Initialise(Barn* barn, std::vector<Field*> farmFields) {
  // A fresh route: the barn stop first, then the fields in farm order.
  _path.clear();
  _farmFields.clear();
  UpdatePath(barn);
  for (Field* field : farmFields) UpdatePath(field);
  if (automatized_ && !HasDriveRoutine() && !isDriving_) StartDrive();
}

void Truck::UpdatePath(Field* field) {
  _farmFields.push_back(field);
  _path.push_back(field ? field->VanCollectStop() : nullptr);
}

void Truck::UpdatePath(Barn* barn) {
  _barn = barn;
  // The barn stop is always stop 0, even without a barn, so that stop i stays
  // the stop of field i - 1.
  _path.push_back(barn ? barn->StartTruckPath() : nullptr);
}

void Truck::OnTap() {
  if (!automatized_ && isInteractable_ && !HasDriveRoutine() && !isDriving_) StartDrive();
}

void Truck::OnAutomatize() {
  if (!HasDriveRoutine() && !isDriving_) StartDrive();
}

void Truck::OnPointerDown(const engine::PointerEventData&) {
  InputManager* input = InputManager::Instance();
  if (input && input->CanTouchObject()) input->SetCurrentTouchedObject(this);
}

void Truck::StartDrive() { driveRoutine_ = StartRoutine(Drive()); }

void Truck::SetCurrentPathIndex(int value) {
  const int count = static_cast<int>(_path.size());
  if (value < 0) {
    _currentPathIndex = count - 1;
  } else if (value >= count) {
    _currentPathIndex = 0;
  } else {
    _currentPathIndex = value;
  }
}

void Truck::SetCurrentCapacity(double value) {
  _currentCapacity = value;
  if (stock) stock->UpdateStockMesh(value / maxCapacity_);
  if (loadText) loadText->SetText(UtilityValueToText::FormatMoney(value));
}

engine::Vec3 Truck::StopPosition(int index) const {
  if (index < 0 || index >= static_cast<int>(_path.size()) || !_path[static_cast<std::size_t>(index)]) {
    return transform().Position();  // a missing stop is where the truck already is
  }
  return _path[static_cast<std::size_t>(index)]->Position();
}

void Truck::Fire(int trigger) {
  if (animator) animator->SetTrigger(trigger);
}

engine::Routine Truck::Drive() {
  if (_path.empty()) co_return;
  isDriving_ = true;
  lastPathIndex_ = 0;
  SetCurrentPathIndex(1);  // the barn itself when it is the only stop
  while (true) {
    // One straight segment from the last stop to the current one.
    const float distance = glm::distance(LastTargetPosition(), CurrentTargetPosition());
    float t = 0.0f;
    do {
      // A zero-length segment is over at once.
      t = distance > 0.0f ? t + engine::Time::DeltaTime() * moveSpeed_ / distance : 1.0f;
      const float c = std::clamp(t, 0.0f, 1.0f);
      const engine::Vec3 p = LastTargetPosition();
      const engine::Vec3 q = CurrentTargetPosition();
      transform().SetPosition(engine::Vec3(p.x + (q.x - p.x) * c, p.y + (q.y - p.y) * c, transform().Position().z));
      co_await engine::NextFrame();
    } while (t < 1.0f);

    const int stops = static_cast<int>(_path.size());
    if (lastPathIndex_ < _currentPathIndex && 0 < _currentPathIndex && _currentPathIndex < stops) {
      co_await StartRoutine(Collect());
    } else if (_currentPathIndex == 0) {
      co_await StartRoutine(UnloadAtFarm());
    }

    // On the way back GoBackToFarm has already aimed at the barn.
    if (!_goBackToFarm) {
      lastPathIndex_ = _currentPathIndex;
      SetCurrentPathIndex(_currentPathIndex + 1);
    }
  }
}

engine::Routine Truck::FillLoadBar(float waitTime) {
  float elapsed = 0.0f;
  while (elapsed < waitTime) {
    if (loadBar) loadBar->SetCompletion(elapsed / waitTime);
    elapsed += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
}

engine::Routine Truck::Collect() {
  Field* field = _farmFields[static_cast<std::size_t>(_currentPathIndex - 1)];
  // Fixed now: what reaches the field while loading stays there.
  const double amount = field ? std::min(maxCapacity_ - _currentCapacity, field->CurrentStockValue()) : 0.0;
  if (amount > 0.0) {
    if (loadBar) loadBar->Show();
    co_await StartRoutine(FillLoadBar(_baseTimeToUnload * static_cast<float>(amount / maxCapacity_)));
    if (loadBar) loadBar->Hide();
    field->RemoveResource(amount);
    SetCurrentCapacity(_currentCapacity + amount);
  }
  const bool full = std::fabs(_currentCapacity - maxCapacity_) < 0.1;
  const bool lastStop = _currentPathIndex + 1 == static_cast<int>(_path.size());
  if (full || lastStop) co_await StartRoutine(GoBackToFarm());
}

engine::Routine Truck::GoBackToFarm() {
  _goBackToFarm = true;
  Fire(jumpBackHash_);
  lastPathIndex_ = _currentPathIndex;
  SetCurrentPathIndex(0);
  co_await engine::WaitForSeconds(jump.length);
  if (visualTransform) visualTransform->SetLocalPosition(engine::Vec3(0.0f));
}

engine::Routine Truck::UnloadAtFarm() {
  Fire(jumpFrontHash_);
  co_await engine::WaitForSeconds(jump.length);
  if (_currentCapacity > 0.0) {
    if (_barn) co_await _barn->StartRoutine(_barn->StartPipe());
    if (loadBar) loadBar->Show();
    co_await StartRoutine(FillLoadBar(_baseTimeToUnload * static_cast<float>(_currentCapacity / maxCapacity_)));
    if (loadBar) loadBar->Hide();
    if (_barn) {
      _barn->AddLoad(_currentCapacity);
      _barn->StopCollecting();
    }
  }
  _goBackToFarm = false;
  SetCurrentCapacity(0.0);
  if (!automatized_) {
    // The tour is over: Drive is waiting on this routine and ends here.
    StopRoutine(driveRoutine_);
    isDriving_ = false;
  }
}
