/*
 * Moves a farmer through its trips, with currentPlot_ as the plot being headed for and
 * currentInventory_ as the harvests not yet counted. A tap or the automated search picks the first
 * plot, CollectRoutine loops back through GoCollect while there is room and a ripe plot, and
 * OnStock throws the package and waits at once. The inventory is cleared only in OnPackageLanded,
 * after the field has been credited.
 */
#include "game/workers/farmer.h"

#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/farm_field.h"
#include "game/sites/plot.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/item_object.h"

void Farmer::SetCurrentStock(double value) {
  currentStock_ = value;
  if (loadText) {
    loadText->SetText(UtilityValueToText::MoneySprite, UtilityValueToText::FormatNumber(value));
    loadText->gameObject().SetActive(value > 0.0);
  }
}

void Farmer::OnTap() {
  if (Automatized() || WorkerBehaviour() != WorkerBehaviourType::Waiting) return;
  currentPlot_ = currentFarmField ? currentFarmField->GetNearestCollectablePlot(transform()) : nullptr;
  if (currentPlot_) GoCollect();
}

void Farmer::OnAutomatize() {
  // By hand the wait routine has already ended, so nothing would notice the automation; waiting
  // again starts the search loop.
  if (WorkerBehaviour() == WorkerBehaviourType::Waiting) Wait();
}

void Farmer::Wait() {
  Worker::Wait();
  // One wait at a time: a second search loop would send the farmer twice.
  if (waitRoutine_.IsRunning()) StopRoutine(waitRoutine_);
  waitRoutine_ = StartRoutine(WaitRoutine());
}

engine::Routine Farmer::WaitRoutine() {
  if (!Automatized()) {
    if (waitingFX) waitingFX->SetActive(true);
    co_return;
  }
  // Skipped when a plot is already set, so currentPlot_ has to be null after a trip for a new
  // search to happen.
  while (!currentPlot_) {
    Plot* plot = nullptr;
    if (currentFarmField && currentFarmField->TryGetNearestCollectablePlot(transform(), plot)) {
      currentPlot_ = plot;
      plot->SetCurrentWorker(this);
    } else {
      co_await engine::WaitForSeconds(AutomatedSearchInterval);
    }
  }
  GoCollect();
}

void Farmer::GoCollect() {
  if (currentPlot_) {
    // Claims the plot for trips that skip the search loop too: a tap, or the next plot after a
    // harvest.
    currentPlot_->SetCurrentWorker(this);
    SetTarget(&currentPlot_->transform());
  }
  if (waitingFX) waitingFX->SetActive(false);
  Worker::GoCollect();
}

void Farmer::GoStock() {
  SetSharedTarget(currentFarmField ? currentFarmField->StockDeposit() : nullptr, SpotRows::Back);
  if (package) {
    package->Initialise(packageHandTarget ? packageHandTarget : &transform(), engine::Vec3(0.0f), engine::Vec3(0.0f));
  }
  if (animator) animator->SetBool(IsCarryingAnimPropHash, true);
  Worker::GoStock();
}

void Farmer::OnCollect() { StartRoutine(CollectRoutine()); }

engine::Routine Farmer::CollectRoutine() {
  if (loadBar) loadBar->Show();
  float elapsed = 0.0f;
  while (elapsed < CollectTime) {
    if (loadBar) loadBar->SetCompletion(elapsed / CollectTime);
    elapsed += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
  if (loadBar) loadBar->Hide();

  ++currentInventory_;
  // Adds the price at this moment to the shown value; the field itself is later credited by number
  // of harvests, not by this sum.
  SetCurrentStock(CurrentStock() + (currentFarmField ? currentFarmField->CurrentResourcePrice() : 0.0));
  if (currentPlot_) currentPlot_->Harvest();
  if (currentInventory_ >= MaxInventory) {
    // Forgets the harvested plot; otherwise the next automated wait would skip its search and walk
    // straight back to it.
    currentPlot_ = nullptr;
    GoStock();
    co_return;
  }
  currentPlot_ = currentFarmField ? currentFarmField->GetNearestCollectablePlot(transform()) : nullptr;
  if (currentPlot_) {
    GoCollect();
  } else {
    GoStock();
  }
}

void Farmer::OnStock() {
  // The harvests count when the package lands; the farmer does not wait for it.
  engine::Transform* target = currentFarmField ? currentFarmField->StockTarget() : nullptr;
  if (package && target) {
    package->JumpTo(*target, [this] { OnPackageLanded(); });
  } else {
    // With no package or no pile to throw at, the harvests count immediately.
    OnPackageLanded();
  }
  Wait();
}

void Farmer::OnPackageLanded() {
  if (currentFarmField) currentFarmField->AddResources(currentInventory_);
  currentInventory_ = 0;
  SetCurrentStock(0.0);
}
