// Sections:
//   creation and loading
//   what the building shows
//   recipe slots
//   buying
//   upgrades
//   production
//   stock
#include "game/sites/timed_resource_field.h"

#include <algorithm>

#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/time/date_time.h"
#include "game/core/rounding.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/oven.h"
#include "game/sites/stock.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/cook.h"

namespace {

// Guards the arrays sized by SlotCount. The ovens list is design data with its own length, so oven
// access is checked against OvenCount instead.
bool InRange(int index) { return index >= 0 && index < TimedResourceField::SlotCount; }

std::size_t At(int index) { return static_cast<std::size_t>(index); }

}  // namespace

// --- creation and loading ----------------------------------------------------------

void TimedResourceField::Awake() {
  Field::Awake();
  if (navSurface && !navSurface->HasData()) navSurface->Build();
}

void TimedResourceField::OnDestroy() {
  StopWatchingMoney();
  // An open popup would keep asking a building that is gone: close it.
  UIManager* manager = UIManager::Instance();
  UIUpgradeTimedResources* popup = manager ? manager->GetUIUpgradeTimedResource() : nullptr;
  if (popup && !popup->gameObject().IsDestroyed() && popup->CurrentTimedResourceField() == this) popup->Hide();
}

// The record is bound first because the level and the slot states are read through it. Prices are
// set before the money is watched, since watching redraws the upgrade arrow from them at once. The
// initialised flag comes last and lets Update start running the recipes.
void TimedResourceField::LoadData(Data& data) {
  data_ = &data;
  SetLevelRecord(&data.upgradeLevel);
  // A record whose slots are empty gets fresh ones; filled slots are kept.
  for (auto& slot : data.recipesInPreparationData) {
    if (!slot) slot = RecipeInPreparationData{};
  }
  if (data.isUnlocked) {
    InstantUnlockedState();
    // Slots below n are automated, slot n is cooked by hand and later ones are only initialised.
    // With n = 1, slot 0 is automated, slot 1 is open and slot 2 stays as Initialise leaves it;
    // with n = 3 no slot is left for hand cooking.
    const int n = data.numberOfRecipeAutomatized;
    for (int i = 0; i < OvenCount(); ++i) {
      Oven* oven = ovens[At(i)];
      if (!oven) continue;
      oven->Initialise(this, i);
      if (i < n) {
        oven->Automatize();
        SpawnCook(i);
      } else if (i == n) {
        oven->Unlock();
        SpawnCook(i);
        // A hand recipe saved while cooking raises no start event on load, so the oven is set
        // working here.
        if (IsRecipePreparing(i)) oven->Work();
      }
    }
  } else {
    Lock();
    if (ui) ui->UpdateCost(UnlockCost());
  }
  UpdateAllValue();
  WatchMoney();
  isInitialised_ = true;
}

void TimedResourceField::InstantUnlockedState() {
  InstantUnlock();
  unlockButtonShown_ = false;
  if (ui) ui->UpdateLevel(UpgradeLevel());
}

void TimedResourceField::InitialiseOvens() {
  for (int i = 0; i < OvenCount(); ++i) {
    if (Oven* oven = ovens[At(i)]) oven->Initialise(this, i);
  }
}

// Cooks are appended as they spawn, so callers take the slots in rising order, once each, to keep
// Cooks() in slot order. Gives nullptr without a template, an oven entry for the index or a Cook
// in the template.
Cook* TimedResourceField::SpawnCook(int index) {
  if (!cookTemplate || index < 0 || index >= OvenCount()) return nullptr;
  // Each cook appears at its own place by the spawn point, by its slot.
  const engine::Vec3 at = (farmerSpawn ? farmerSpawn->Position() : transform().Position()) +
                          Worker::SpotOffset(index, Worker::SpotRows::Front);
  // Under the building: the cooks live and die with it.
  engine::GameObject* obj = gameObject().GetScene().Instantiate(cookTemplate, at, engine::QuatIdentity(), &transform());
  Cook* cook = obj->GetComponentInChildren<Cook>(true);
  if (!cook) return nullptr;
  cook->Initialise(this, ovens[At(index)], index);
  cook->SetSpot(index);
  cook->Spawn(false);
  farmers_.push_back(cook);
  return cook;
}

void TimedResourceField::UpdateAllValue() {
  const int level = UpgradeLevel();
  const int n = NumberOfRecipeAutomatized();
  // Once all steps are bought, n is past the end of the price table and the price is left as it
  // was; with three costs that happens at n = 3.
  if (fieldData && n >= 0 && n < static_cast<int>(fieldData->automationUpgradeCosts.size())) {
    SetAutomationUpgradePrice(fieldData->automationUpgradeCosts[At(n)]);
  }
  SetUpgradePrice(UpgradePriceAt(level + 1));
  UpdateRecipePrices(level);
}

void TimedResourceField::UpdateRecipePrices(int level) {
  for (int i = 0; i < SlotCount; ++i) {
    currentRecipePrices_[At(i)] = RecipePrice(i, level);
    nextRecipePrices_[At(i)] = RecipePrice(i, level + 1);
  }
  // The pile is scaled on the dearest dish.
  SetMaxStockValue(currentRecipePrices_[SlotCount - 1]);
  // Comes after the maximum is set, because the redraw divides the stock by it.
  RedrawStockPile();
}

void TimedResourceField::RedrawStockPile() {
  if (stock) stock->UpdateStockMesh(CurrentStockValue() / (MaxStockValue() * StockMultiplier));
}

// --- what the building shows --------------------------------------------------

std::string TimedResourceField::Name() const { return fieldData ? fieldData->uiTextName : displayName; }

std::string TimedResourceField::Icon() const { return fieldData ? fieldData->banner : "Building"; }

std::string TimedResourceField::TopBackground() const { return fieldData ? fieldData->topBackground : std::string(); }

const std::vector<RecipeData>& TimedResourceField::RecipesData() const {
  static const std::vector<RecipeData> none;
  return fieldData ? fieldData->recipes : none;
}

const RecipeData& TimedResourceField::RecipeAt(int index) const {
  // A slot with no design gets a default recipe, which cooks for 60 seconds.
  static const RecipeData missing;
  const std::vector<RecipeData>& recipes = RecipesData();
  return index >= 0 && index < static_cast<int>(recipes.size()) ? recipes[At(index)] : missing;
}

double TimedResourceField::UnlockCost() const { return fieldData ? fieldData->unlockCost : unlockCost; }

engine::Transform* TimedResourceField::UpgradeButtonTransform() const {
  return ui ? ui->UpgradeButtonTransform() : nullptr;
}

engine::Transform* TimedResourceField::UnlockButtonTransform() const {
  return ui ? ui->UnlockButtonTransform() : nullptr;
}

// --- recipe slots -------------------------------------------------------------------

bool TimedResourceField::IsRecipeUnlocked(int index) const {
  // The slot after the automated ones counts as open too: with one step bought, slots 0 and 1 are
  // open and slot 2 is locked.
  return data_ && InRange(index) && data_->numberOfRecipeAutomatized >= index;
}

bool TimedResourceField::IsRecipeAutomated(int index) const {
  return data_ && InRange(index) && index < data_->numberOfRecipeAutomatized;
}

bool TimedResourceField::IsRecipePreparing(int index) const {
  if (!data_ || !InRange(index)) return false;
  const auto& slot = data_->recipesInPreparationData[At(index)];
  return slot && slot->isWorking;
}

bool TimedResourceField::CanMakeNewRecipe(int index) const { return data_ && InRange(index) && !IsRecipePreparing(index); }

// Does not check that the slot is open; that is for the caller. The record is written before the
// event is raised, so listeners already find the slot cooking.
void TimedResourceField::AddNewRecipeInPreparation(int index) {
  if (!data_ || !InRange(index) || IsRecipePreparing(index)) return;
  data_->recipesInPreparationData[At(index)] = RecipeInPreparationData{engine::Clock::Now(), true};
  RecipePreparationAction.Invoke(index);
}

float TimedResourceField::GetRemainingTimeForRecipe(int index) const {
  if (!data_ || !InRange(index)) return 0.0f;
  const auto& slot = data_->recipesInPreparationData[At(index)];
  const engine::DateTime start = slot ? slot->startDate : engine::DateTime{};
  // A clock set back behind the start counts as no time cooked: never more
  // left than the recipe's whole length.
  const double elapsed = std::max(engine::Clock::Now().SecondsSince(start), 0.0);
  return static_cast<float>(static_cast<double>(RecipeAt(index).productionTime) - elapsed);
}

void TimedResourceField::Update() {
  if (!data_ || !isInitialised_) return;
  const int n = data_->numberOfRecipeAutomatized;
  for (int i = 0; i < SlotCount; ++i) {
    if (!IsRecipePreparing(i)) {
      // The newest automated slot is never left idle (a loaded record may
      // have it so); a slot started here is checked from the next frame on.
      if (i == n - 1) AddNewRecipeInPreparation(i);
      continue;
    }
    // A start later than the clock (set back, or a time zone to the west)
    // moves to now, so the recipe cooks its length from here rather than
    // waiting for the clock to catch up with the old start.
    auto& slot = *data_->recipesInPreparationData[At(i)];
    const engine::DateTime now = engine::Clock::Now();
    if (slot.startDate.ticks > now.ticks) slot.startDate = now;
    if (GetRemainingTimeForRecipe(i) > 0.0f) continue;
    // Cleared before the event, so listeners see an idle slot and may start a new recipe there;
    // the restart below then finds it cooking and does nothing.
    data_->recipesInPreparationData[At(i)]->isWorking = false;
    RecipeCompletedAction.Invoke(i);
    // Automated slots restart from now: cycles missed while the game was
    // closed are paid by the offline reward, not replayed here.
    if (i < n) AddNewRecipeInPreparation(i);
  }
}

// --- buying -------------------------------------------------------------------------

void TimedResourceField::OnBought() {
  // A building loaded locked has not initialised its ovens, so that comes before the first one is
  // unlocked. Slot 0 then waits for a start by hand.
  InitialiseOvens();
  SpawnCook(0);
  if (!ovens.empty() && ovens.front()) ovens.front()->Unlock();
}

void TimedResourceField::OnClick_ShowUpgradeButton() {
  if (!IsUnlocked()) return;
  UIManager* manager = UIManager::Instance();
  UIUpgradeTimedResources* popup = manager ? manager->GetUIUpgradeTimedResource() : nullptr;
  if (!popup) return;
  popup->Initialise(this);
  popup->Show(this);
}

// --- upgrades -------------------------------------------------------------------------

void TimedResourceField::LevelUp(int level) {
  SetUpgradePrice(UpgradePriceAt(level + 1));
  UpdateRecipePrices(level);
  if (ui) ui->UpdateLevel(level);
}

// Relies on UpgradeAutomation having checked that the record exists and a step is left, which also
// keeps step below OvenCount. With three ovens, step 0 automates slot 0, opens slot 1 with its
// cook and raises the count to 1; step 2 has no slot left to open.
void TimedResourceField::BuyAutomationStep(int step) {
  if (Oven* oven = ovens[At(step)]) oven->Automatize();
  // A dish already cooking by hand keeps its start date, as the call does nothing for a busy slot.
  AddNewRecipeInPreparation(step);
  if (step + 1 < OvenCount()) {
    SpawnCook(step + 1);
    if (Oven* next = ovens[At(step + 1)]) next->Unlock();
  }
  // The count rises after the start event above, whose listeners still read the old one.
  const int n = ++data_->numberOfRecipeAutomatized;
  if (fieldData && n < static_cast<int>(fieldData->automationUpgradeCosts.size())) {
    SetAutomationUpgradePrice(fieldData->automationUpgradeCosts[At(n)]);
  }
}

// --- production ------------------------------------------------------------------------

namespace {

// Dish value per second of slots [0, count), at the given prices.
double ProductionOf(const std::array<double, TimedResourceField::SlotCount>& prices,
                    const std::vector<RecipeData>& recipes, int count) {
  double total = 0.0;
  // The two totals pass the automated count plus one, which is 4 when all three slots are
  // automated, so it is cut to the slots that exist.
  const int slots = std::min({count, TimedResourceField::SlotCount, static_cast<int>(recipes.size())});
  for (int i = 0; i < slots; ++i) {
    const float time = recipes[At(i)].productionTime;
    // A dish worth 90 that takes 30 s adds 3 per second; a recipe without a time is skipped to
    // avoid dividing by zero.
    if (time > 0.0f) total += prices[At(i)] / static_cast<double>(time);
  }
  return total;
}

}  // namespace

double TimedResourceField::CurrentTotalProduction() const {
  // The extra one brings in the slot cooked by hand, counted as if it were restarted without a
  // pause.
  return ProductionOf(currentRecipePrices_, RecipesData(), NumberOfRecipeAutomatized() + 1);
}

double TimedResourceField::NextTotalProduction() const {
  return ProductionOf(nextRecipePrices_, RecipesData(), NumberOfRecipeAutomatized() + 1);
}

double TimedResourceField::GetOfflineProductionBySecond() const {
  const int n = NumberOfRecipeAutomatized();
  if (!data_ || n <= 1) return 0.0;
  return ProductionOf(currentRecipePrices_, RecipesData(), n - 1);
}

UpgradeTrack::Row TimedResourceField::UpgradeRow(UpgradeType type) const {
  switch (type) {
    case UpgradeType::TotalHarvest:
      return {MoneyValue(RoundHalfEven(CurrentTotalProduction(), 0), "/s"),
              Gain(RoundHalfEven(NextTotalProduction() - CurrentTotalProduction(), 0), "/s")};
    case UpgradeType::FirstRecipePrice:
      return {MoneyValue(currentRecipePrices_[0]), Gain(nextRecipePrices_[0] - currentRecipePrices_[0])};
    case UpgradeType::SecondRecipePrice:
      return {MoneyValue(currentRecipePrices_[1]), Gain(nextRecipePrices_[1] - currentRecipePrices_[1])};
    case UpgradeType::ThirdRecipePrice:
      return {MoneyValue(currentRecipePrices_[2]), Gain(nextRecipePrices_[2] - currentRecipePrices_[2])};
    default:
      return {};
  }
}

// --- stock --------------------------------------------------------------------------------

void TimedResourceField::AddResources(int numberOfResources) {
  if (!data_ || !InRange(numberOfResources)) return;
  // The dish is valued at the moment it lands, so an upgrade made while it cooked or was carried
  // raises its worth. The stock changes before the base method runs.
  data_->currentStock += currentRecipePrices_[At(numberOfResources)];
  Field::AddResources(numberOfResources);
}

void TimedResourceField::RemoveResource(double value) {
  if (!data_) return;
  // Taking 50 from a stock of 30 leaves 0, while the base method still gets the full 50.
  data_->currentStock = std::max(data_->currentStock - value, 0.0);
  Field::RemoveResource(value);
}
