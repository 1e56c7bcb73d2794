#include "game/workers/seller.h"

#include <algorithm>
#include <string>

#include "engine/nav/nav_agent.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/core/utility_value_to_text.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/barn.h"
#include "game/workers/item_object.h"
#include "game/workers/seller_manager.h"

void Seller::Initialise(Barn* barn, SellerManager* sellerManager) {
  barn_ = barn;
  sellerManager_ = sellerManager;
}

void Seller::SetCurrentStock(double value) {
  currentStock_ = value;
  if (loadText) {
    loadText->SetText(UtilityValueToText::MoneySprite, UtilityValueToText::FormatNumber(value));
    loadText->gameObject().SetActive(value > 0.0);
  }
}

void Seller::OnTap() {
  // A hidden seller takes no tap. One still dropping in (its agent stays off
  // until the drop ends) keeps the tap for when it lands: walking now would
  // be cancelled by the drop's spawn.
  if (!gameObject().ActiveInHierarchy()) return;
  if (Agent() && !Agent()->Enabled()) {
    tapWhileDropping_ = true;
    return;
  }
  if (!Automatized() && WorkerBehaviour() == WorkerBehaviourType::Waiting) GoCollect();
}

void Seller::Wait() {
  Worker::Wait();
  // Landed from a drop with a tap kept: the trip it asked for starts now.
  if (tapWhileDropping_ && Agent() && Agent()->Enabled()) {
    tapWhileDropping_ = false;
    if (!Automatized()) GoCollect();
  }
}

void Seller::OnAutomatize() {
  if (WorkerBehaviour() == WorkerBehaviourType::Waiting) GoCollect();
}

void Seller::GoCollect() {
  SetSharedTarget(barn_ ? barn_->SellerCollectTransform() : nullptr, SpotRows::Front);
  Worker::GoCollect();
}

void Seller::GoStock() {
  SetSharedTarget(sellerManager_ ? sellerManager_->SellerStock() : nullptr, SpotRows::Front);
  if (CurrentStock() > 0.0) {
    if (package) package->Initialise(packageHandTarget ? packageHandTarget : &transform(), engine::Vec3(0.0f),
                                     engine::Vec3(0.0f));
    if (animator) animator->SetBool(IsCarryingAnimPropHash, true);
  }
  Worker::GoStock();
}

void Seller::OnCollect() { StartRoutine(CollectRoutine()); }

void Seller::OnStock() { StartRoutine(SaleRoutine()); }

float Seller::WorkTime(double amount) const {
  if (!(maxLoad_ > 0.0)) return 0.0f;
  return static_cast<float>(amount / maxLoad_) * CollectTime;
}

bool Seller::StepLoadBar(float& elapsed, float waitTime) const {
  if (!(elapsed < waitTime)) return false;
  if (loadBar) loadBar->SetCompletion(elapsed / waitTime);
  elapsed += engine::Time::DeltaTime();
  return true;
}

engine::Routine Seller::CollectRoutine() {
  if (loadBar) loadBar->Show();
  // The barn's load is read now, for the time the collect takes; the load is
  // taken when the collect ends, from what is left then: another seller may
  // have taken some meanwhile, and no seller sells more than the barn held.
  const double planned = barn_ ? std::min(maxLoad_, barn_->CurrentLoad()) : 0.0;
  const float waitTime = WorkTime(planned);
  for (float elapsed = 0.0f; StepLoadBar(elapsed, waitTime);) co_await engine::NextFrame();
  if (loadBar) loadBar->Hide();
  const double amount = barn_ ? std::clamp(barn_->CurrentLoad(), 0.0, planned) : 0.0;
  if (barn_) barn_->RemoveLoad(amount);
  SetCurrentStock(amount);
  GoStock();
}

engine::Routine Seller::SaleRoutine() {
  if (loadBar) loadBar->Show();
  const float waitTime = WorkTime(CurrentStock());
  for (float elapsed = 0.0f; StepLoadBar(elapsed, waitTime);) co_await engine::NextFrame();
  if (loadBar) loadBar->Hide();
  if (package) package->Release();
  if (sellerManager_) sellerManager_->Sell(CurrentStock());
  SetCurrentStock(0.0);
  if (Automatized()) {
    GoCollect();
  } else {
    Wait();
  }
}
