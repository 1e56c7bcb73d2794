/*
 * Runs a truck's tours as nested routines: Drive moves the transform along one segment at a time
 * and waits at each stop for Collect or UnloadAtFarm, and Collect may in turn wait for
 * GoBackToFarm. They steer Drive through the two path indices and goBackToFarm_, and pass the load
 * along in currentCapacity_. The route has to be built by Initialise first, since Drive ends at
 * once on an empty one.
 */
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
  path_.clear();
  farmFields_.clear();
  UpdatePath(barn);
  for (Field* field : farmFields) UpdatePath(field);
  if (automatized_ && !HasDriveRoutine() && !isDriving_) StartDrive();
}

// Both lists grow together, even for a null field, because Collect finds the field of stop i at
// farmFields_[i - 1].
void Truck::UpdatePath(Field* field) {
  farmFields_.push_back(field);
  path_.push_back(field ? field->VanCollectStop() : nullptr);
}

void Truck::UpdatePath(Barn* barn) {
  barn_ = barn;
  // The barn stop is always stop 0, even without a barn, so that stop i stays
  // the stop of field i - 1.
  path_.push_back(barn ? barn->StartTruckPath() : nullptr);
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

// The handle is kept so that UnloadAtFarm can end a hand-started tour.
void Truck::StartDrive() { driveRoutine_ = StartRoutine(Drive()); }

void Truck::SetCurrentPathIndex(int value) {
  const int count = static_cast<int>(path_.size());
  if (value < 0) {
    currentPathIndex_ = count - 1;
  } else if (value >= count) {
    currentPathIndex_ = 0;
  } else {
    currentPathIndex_ = value;
  }
}

void Truck::SetCurrentCapacity(double value) {
  currentCapacity_ = value;
  if (stock) stock->UpdateStockMesh(value / maxCapacity_);
  if (loadText) loadText->SetText(UtilityValueToText::MoneySprite, UtilityValueToText::FormatNumber(value));
}

// A null target gives a segment of zero length when the truck stands at the previous stop, so
// Drive passes it in one frame.
engine::Vec3 Truck::StopPosition(int index) const {
  if (index < 0 || index >= static_cast<int>(path_.size()) || !path_[static_cast<std::size_t>(index)]) {
    return transform().Position();  // a missing stop is where the truck already is
  }
  return path_[static_cast<std::size_t>(index)]->Position();
}

void Truck::Fire(int trigger) {
  if (animator) animator->SetTrigger(trigger);
}

engine::Routine Truck::Drive() {
  if (path_.empty()) co_return;
  isDriving_ = true;
  // A finished tour leaves the indices where it ended, so each drive sets them again.
  lastPathIndex_ = 0;
  SetCurrentPathIndex(1);  // the barn itself when it is the only stop
  while (true) {
    // One straight segment from the last stop to the current one.
    const float distance = glm::distance(LastTargetPosition(), CurrentTargetPosition());
    float t = 0.0f;
    do {
      // A zero-length segment is over at once.
      t = distance > 0.0f ? t + engine::Time::DeltaTime() * moveSpeed_ / distance : 1.0f;
      // The last step usually carries t past 1; the clamp makes the truck land exactly on the
      // stop. At speed 3.03 over a distance of 6.06, a 0.5 s frame adds 0.25 to t.
      const float c = std::clamp(t, 0.0f, 1.0f);
      const engine::Vec3 p = LastTargetPosition();
      const engine::Vec3 q = CurrentTargetPosition();
      transform().SetPosition(engine::Vec3(p.x + (q.x - p.x) * c, p.y + (q.y - p.y) * c, transform().Position().z));
      co_await engine::NextFrame();
    } while (t < 1.0f);

    const int stops = static_cast<int>(path_.size());
    // A rising index means the truck is outbound and has reached a field; index 0 means it is
    // home.
    if (lastPathIndex_ < currentPathIndex_ && 0 < currentPathIndex_ && currentPathIndex_ < stops) {
      co_await StartRoutine(Collect());
    } else if (currentPathIndex_ == 0) {
      co_await StartRoutine(UnloadAtFarm());
    }

    // On the way back GoBackToFarm has already aimed at the barn.
    if (!goBackToFarm_) {
      lastPathIndex_ = currentPathIndex_;
      SetCurrentPathIndex(currentPathIndex_ + 1);
    }
  }
}

engine::Routine Truck::FillLoadBar(float waitTime) {
  float elapsed = 0.0f;
  // A wait of 0 skips the loop, so the division never sees a zero waitTime.
  while (elapsed < waitTime) {
    if (loadBar) loadBar->SetCompletion(elapsed / waitTime);
    elapsed += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
}

engine::Routine Truck::Collect() {
  Field* field = farmFields_[static_cast<std::size_t>(currentPathIndex_ - 1)];
  // Fixed now: what reaches the field while loading stays there.
  const double amount = field ? std::min(maxCapacity_ - currentCapacity_, field->CurrentStockValue()) : 0.0;
  if (amount > 0.0) {
    if (loadBar) loadBar->Show();
    co_await StartRoutine(FillLoadBar(baseTimeToUnload_ * static_cast<float>(amount / maxCapacity_)));
    if (loadBar) loadBar->Hide();
    field->RemoveResource(amount);
    SetCurrentCapacity(currentCapacity_ + amount);
  }
  // The tolerance absorbs rounding in the sum above. The route's size is read after the loading
  // wait, so a field added meanwhile becomes the next stop instead of the truck turning back.
  const bool full = std::fabs(currentCapacity_ - maxCapacity_) < 0.1;
  const bool lastStop = currentPathIndex_ + 1 == static_cast<int>(path_.size());
  if (full || lastStop) co_await StartRoutine(GoBackToFarm());
}

engine::Routine Truck::GoBackToFarm() {
  goBackToFarm_ = true;
  Fire(jumpBackHash_);
  // Aims straight from this field to the barn, skipping any stops between; the flag keeps Drive
  // from advancing the indices over this.
  lastPathIndex_ = currentPathIndex_;
  SetCurrentPathIndex(0);
  co_await engine::WaitForSeconds(jump.length);
  if (visualTransform) visualTransform->SetLocalPosition(engine::Vec3(0.0f));
}

engine::Routine Truck::UnloadAtFarm() {
  Fire(jumpFrontHash_);
  co_await engine::WaitForSeconds(jump.length);
  // An empty truck skips the pipe and the bar but still ends its tour below.
  if (currentCapacity_ > 0.0) {
    if (barn_) co_await barn_->StartRoutine(barn_->StartPipe());
    if (loadBar) loadBar->Show();
    co_await StartRoutine(FillLoadBar(baseTimeToUnload_ * static_cast<float>(currentCapacity_ / maxCapacity_)));
    if (loadBar) loadBar->Hide();
    if (barn_) {
      barn_->AddLoad(currentCapacity_);
      barn_->StopCollecting();
    }
  }
  // Cleared before returning, so that an automated Drive moves on from stop 0 to stop 1.
  goBackToFarm_ = false;
  SetCurrentCapacity(0.0);
  // Read only now, so a tour begun by hand rolls into the next one if automation was set on the
  // way.
  if (!automatized_) {
    // The tour is over: Drive is waiting on this routine and ends here.
    StopRoutine(driveRoutine_);
    isDriving_ = false;
  }
}
