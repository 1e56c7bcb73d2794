/*
 * Keeps one farm loaded at a time, unlocks its sites in line order and works out what it earned
 * while the player was away. Load swaps the current farm for a new instance and passes it the
 * saved record, which LoadData spreads over the barn, sellers, sites and truck. A single count of
 * unlocked sites then doubles as the index of the next one for sale. The offline reward reads the
 * same record, so it is zero until LoadData has run.
 */
#include "game/core/farm.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/date_time.h"
#include "game/core/game_resources.h"
#include "game/core/rounding.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/save/save_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

void Farm::Awake() {
  if (!current_) current_ = this;
  // Line order: the hierarchy, depth first, inactive sites included.
  fields_ = gameObject().GetComponentsInChildren<Field>(true);
  farmFields_ = gameObject().GetComponentsInChildren<FarmField>(true);
  timedResourceFields_ = gameObject().GetComponentsInChildren<TimedResourceField>(true);
  lineUnlocked_ = FarmLineUnlocked.Subscribe([this] { OnFarmLineUnlocked(); });
}

void Farm::OnDestroy() {
  // The new farm may already be current when the old one is destroyed, so only the farm still
  // registered clears the pointer.
  if (current_ == this) current_ = nullptr;
}

void Farm::Load(int levelIndex, Data& data) {
  // Emptied before the new instance is made, because Awake claims the pointer only when it is
  // null.
  if (current_) {
    current_->gameObject().GetScene().Destroy(&current_->gameObject());
    current_ = nullptr;
  }
  const engine::Template& t = GameResources::Instance()->Farms()[static_cast<std::size_t>(levelIndex)];
  engine::Scene& scene = GameResources::Instance()->gameObject().GetScene();
  engine::GameObject* obj = scene.Instantiate(t);
  obj->SetName(t.Name());
  if (Farm* farm = obj->GetComponent<Farm>()) {
    current_ = farm;
    farm->LoadData(data);
  }
}

void Farm::LoadData(Data& data) {
  // Only the address is kept: the caller's record must outlive this farm.
  data_ = &data;
  nextFarmFieldToBeUnlocked_ = 0;
  if (barn) barn->LoadData(data.barnData);
  if (sellerManager) sellerManager->LoadData(data.sellersData, barn);

  while (data.farmFieldsData.size() < farmFields_.size()) data.farmFieldsData.emplace_back();
  while (data.timedResourceFieldsData.size() < timedResourceFields_.size()) data.timedResourceFieldsData.emplace_back();

  std::vector<Field*> bought;
  // Each kind of site has its own counter, so a record belongs to the nth site of its kind. For
  // crop, building, crop, the last site reads farmFieldsData[1].
  std::size_t k = 0;
  std::size_t j = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    Field* site = fields_[i];
    site->Initialise(static_cast<int>(i));
    if (auto* crop = dynamic_cast<FarmField*>(site)) {
      crop->LoadData(data.farmFieldsData[k++]);
    } else if (auto* building = dynamic_cast<TimedResourceField*>(site)) {
      building->LoadData(data.timedResourceFieldsData[j++]);
    }
    if (site->IsUnlocked()) {
      ++nextFarmFieldToBeUnlocked_;
      bought.push_back(site);
    }
  }
  if (truck) truck->Initialise(barn, std::move(bought));
  // Using the count as an index relies on unlocked sites being the first in line: with two
  // unlocked, fields_[2] gets the button.
  if (nextFarmFieldToBeUnlocked_ < static_cast<int>(fields_.size())) {
    fields_[static_cast<std::size_t>(nextFarmFieldToBeUnlocked_)]->ShowUnlockButton();
  }
  if (OnboardingManager* onboarding = OnboardingManager::Instance()) onboarding->Init(this);
}

void Farm::OnFarmLineUnlocked() {
  const int count = static_cast<int>(fields_.size());
  if (nextFarmFieldToBeUnlocked_ >= count) return;
  // The index still points at the site just bought, so the truck must get it before the increment.
  if (truck) truck->UpdatePath(fields_[static_cast<std::size_t>(nextFarmFieldToBeUnlocked_)]);
  ++nextFarmFieldToBeUnlocked_;
  if (nextFarmFieldToBeUnlocked_ < count) fields_[static_cast<std::size_t>(nextFarmFieldToBeUnlocked_)]->ShowUnlockButton();
}

int Farm::SecondStrikesLastSavedDateTime() const {
  // A farm left for another counts from the moment it was left; otherwise from the last save.
  if (!data_ || !data_->leftDateTime) return SaveManager::SecondsSinceLastSave();
  const std::int64_t ticks = engine::Clock::Now().ticks - data_->leftDateTime->ticks;
  const std::int64_t seconds = ticks / engine::DateTime::TicksPerSecond;  // truncates toward zero
  // Clamped while still 64-bit, so that a very long gap cannot overflow the int.
  return static_cast<int>(std::clamp<std::int64_t>(seconds, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

void Farm::ClearAwayTime() {
  if (data_) data_->leftDateTime.reset();
}

double Farm::GetOfflineReward() const {
  if (!data_ || !data_->barnData.isAutomatized || !data_->sellersData.isAutomatized) return 0.0;
  double rate = 0.0;
  for (const Field* site : fields_) rate += site->GetOfflineProductionBySecond();
  const double seconds = static_cast<double>(SecondStrikesLastSavedDateTime());
  // A summed rate of 0.5 over 600 seconds gives 300, and a fifteenth of that, 20, is paid.
  return RoundHalfEven(rate * seconds / 15.0, 2);
}

void Farm::KeepOfflineReward() {
  // A clock behind the last save has no time away to pay.
  const int seconds = SecondStrikesLastSavedDateTime();
  if (seconds > 0) SaveManager::AddOfflineReward(GetOfflineReward(), seconds);
  // A farm left for another is paid once for the time it was away: the offer holds it now.
  ClearAwayTime();
}
