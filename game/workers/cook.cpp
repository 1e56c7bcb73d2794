/*
 * Carries one dish per trip through the Worker hooks: a completion of its slot leads to GoCollect,
 * OnCollect runs the timed collection, GoStock takes the dish to the deposit and OnStock tosses it
 * and waits. The collecting_ handle marks a collection in progress, so a new completion can cancel
 * it.
 */
#include "game/workers/cook.h"

#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/oven.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/item_object.h"

void Cook::Initialise(TimedResourceField* field, Oven* oven, int index) {
  field_ = field;
  oven_ = oven;
  index_ = index;
  // Ends the earlier subscription first, so a cook set up again, even with a null field, no longer
  // hears its old building.
  completion_.Reset();
  if (field) completion_ = field->RecipeCompletedAction.Subscribe([this](int i) { OnRecipeCompleted(i); });
}

void Cook::OnDestroy() {
  completion_.Reset();
  Worker::OnDestroy();
}

void Cook::OnRecipeCompleted(int index) {
  // Whatever the cook is doing, a dish of its slot sends it to the oven.
  if (index == index_) GoCollect();
}

void Cook::SetCurrentStock(double value) {
  currentStock_ = value;
  if (!loadText) return;
  loadText->SetText(UtilityValueToText::MoneySprite, UtilityValueToText::FormatNumber(value));
  loadText->gameObject().SetActive(value > 0.0);
}

void Cook::StopCollecting() {
  if (!collecting_.IsRunning()) return;
  StopRoutine(collecting_);
  collecting_.Reset();
  if (loadBar) loadBar->Hide();
}

void Cook::GoCollect() {
  // A new dish abandons a collection in progress: it restarts at the oven.
  StopCollecting();
  SetTarget(oven_ ? oven_->CookTarget() : nullptr);
  Worker::GoCollect();
}

void Cook::GoStock() {
  SetSharedTarget(field_ ? field_->StockDeposit() : nullptr, SpotRows::Back);
  if (package && packageHandTarget) package->Initialise(packageHandTarget, engine::Vec3(0.0f), engine::Vec3(0.0f));
  Worker::GoStock();
}

void Cook::OnCollect() {
  StopCollecting();
  collecting_ = StartRoutine(CollectRoutine());
}

engine::Routine Cook::CollectRoutine() {
  if (loadBar) loadBar->Show();
  float t = 0.0f;
  while (t < CollectTime) {
    // The factor is 1 / CollectTime for 2 seconds: one second in, the bar stands at 0.5. The two
    // must change together.
    if (loadBar) loadBar->SetCompletion(t * 0.5f);
    t += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
  if (loadBar) loadBar->Hide();
  // Guards the array index below; a cook without a field or with an index outside the slots
  // collects 0.
  const bool slot = field_ && index_ >= 0 && index_ < TimedResourceField::SlotCount;
  const double dish = slot ? field_->CurrentRecipePrices()[static_cast<std::size_t>(index_)] : 0.0;
  SetCurrentStock(CurrentStock() + dish);
  // Cleared before moving on, so a later StopCollecting does not try to stop this finished
  // routine.
  collecting_.Reset();
  GoStock();
}

void Cook::OnStock() {
  // Copied into locals so that the landing callback does not touch the cook.
  TimedResourceField* field = field_;
  const int index = index_;
  // The dish counts when it lands, at the building's level of that moment.
  auto land = [field, index] {
    if (field) field->AddResources(index);
  };
  if (package && field && field->StockTarget()) {
    package->JumpTo(*field->StockTarget(), land);
  } else {
    land();
  }
  SetCurrentStock(0.0);
  Wait();
}
