/*
 * Runs a crop field on top of the shared Field behaviour. LoadData binds the saved record and
 * turns its level into cached counts and prices; those caches then drive the farmers created, the
 * plots opened, the worth of a harvest and the production rate. LevelUp moves the caches forward
 * afterwards. The stock lives in the record as money, so harvests are priced when added and
 * upgrades leave the existing pile's value alone. Awake has to come before LoadData, which opens
 * the plots that Awake collects.
 */
#include "game/sites/farm_field.h"

#include <algorithm>

#include "engine/input/box_collider.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "game/core/rounding.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/plot.h"
#include "game/sites/stock.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/farmer.h"

namespace {

// Shared by ProductionRate and the TotalHarvest row, so the rate and its gain stay in the same
// unit.
constexpr double RateBySecondFactor = 0.125;

}  // namespace

// --- creation and loading ----------------------------------------------------------

void FarmField::Awake() {
  Field::Awake();
  if (navSurface && !navSurface->HasData()) navSurface->Build();
  plots_ = gameObject().GetComponentsInChildren<Plot>(true);
  if (farmersCollider) TapListener::Attach(farmersCollider->gameObject(), *this, tapArea_);
  // Starts hidden; LoadData or BuyAutomationStep shows it.
  if (automationManager) automationManager->SetActive(false);
}

void FarmField::OnDestroy() {
  tapArea_.Reset();
  StopWatchingMoney();
}

void FarmField::LoadData(Data& data) {
  data_ = &data;
  // The level record and the counts below must be set before InstantUnlock, which reads the level
  // for the label and the counts for its two loops.
  SetLevelRecord(&data.upgradeLevel);
  const int level = data.upgradeLevel;
  currentPlotsUnlocked_ = FarmFieldData::GetNumberOfPlot(level);
  currentFarmers_ = FarmFieldData::GetNumberOfFarmer(level);
  nextPlotsUnlocked_ = FarmFieldData::GetNumberOfPlot(level + 1);
  nextFarmersCount_ = FarmFieldData::GetNumberOfFarmer(level + 1);

  if (data.isUnlocked) {
    InstantUnlock();
  } else {
    Lock();
  }
  if (data.isAutomatized && automationManager) automationManager->SetActive(true);
  // Set before the redraw, which divides by it.
  SetMaxStockValue(ResourcePriceAt(level));
  RedrawStockPile();

  SetAutomationUpgradePrice(farmFieldData ? farmFieldData->AutomationUpgradePrice() : 0.0);
  SetUpgradePrice(UpgradePriceAt(level + 1));
  currentResourcePrice_ = ResourcePriceAt(level);
  nextResourcePrice_ = ResourcePriceAt(level + 1);

  WatchMoney();
}

void FarmField::InstantUnlock() {
  Field::InstantUnlock();
  unlockButtonShown_ = false;
  if (ui) ui->UpdateLevel(UpgradeLevel());
  for (int i = 0; i < currentFarmers_; ++i) CreateFarmer();
  for (std::size_t i = 0; i < plots_.size(); ++i) {
    // Plots with an index below the count start open: at level 25 the count is 3, so indexes 0 to
    // 2 are open.
    plots_[i]->Initialise(static_cast<int>(i) < currentPlotsUnlocked_, false);
  }
}

void FarmField::Lock() {
  Field::Lock();
  if (ui) ui->UpdateCost(BasePrice());
}

Farmer* FarmField::CreateFarmer() {
  // The spot is the list size before the new farmer is added, so the first farmer gets 0 and no
  // two share a place.
  if (!farmerTemplate) return nullptr;
  // Each farmer appears at its own place by the spawn point, apart from the others.
  const int spot = static_cast<int>(farmers_.size());
  const engine::Vec3 at = (farmerSpawn ? farmerSpawn->Position() : transform().Position()) +
                          Worker::SpotOffset(spot, Worker::SpotRows::Back);
  // Under the field: the farmers live and die with it.
  engine::GameObject* obj =
      gameObject().GetScene().Instantiate(farmerTemplate, at, engine::QuatIdentity(), &transform());
  Farmer* farmer = obj->GetComponentInChildren<Farmer>(true);
  if (!farmer) return nullptr;
  farmer->Initialise(this);
  farmer->SetSpot(spot);
  // Passes the automation state here because BuyAutomationStep only reaches farmers already in the
  // list.
  farmer->Spawn(IsAutomatized());
  farmers_.push_back(farmer);
  return farmer;
}

// --- buying -----------------------------------------------------------------------

void FarmField::OnBought() {
  // Neither counter changes here: LoadData already took both from the level, which gives at least
  // one plot and one farmer.
  if (!plots_.empty()) plots_.front()->Unlock();
  CreateFarmer();
}

void FarmField::OnClick_ShowUpgradeButton() {
  if (!IsUnlocked()) return;
  UIManager* manager = UIManager::Instance();
  if (UIUpgrade* popup = manager ? manager->GetUIUpgrade() : nullptr) popup->Show(this);
}

// --- upgrades ---------------------------------------------------------------------

void FarmField::LevelUp(int level) {
  SetUpgradePrice(UpgradePriceAt(level + 1));
  currentResourcePrice_ = ResourcePriceAt(level);
  nextResourcePrice_ = ResourcePriceAt(level + 1);
  if (ui) ui->UpdateLevel(level);

  // The counts grow by at most one per level.
  const int farmers = FarmFieldData::GetNumberOfFarmer(level);
  if (currentFarmers_ < farmers) {
    CreateFarmer();
    currentFarmers_ = farmers;
  }
  const int plots = FarmFieldData::GetNumberOfPlot(level);
  if (currentPlotsUnlocked_ < plots) {
    if (currentPlotsUnlocked_ < static_cast<int>(plots_.size())) {
      // The old count is the index of the plot to open. On reaching level 10 the count goes from 1
      // to 2, so plots_[1] opens.
      plots_[static_cast<std::size_t>(currentPlotsUnlocked_)]->Unlock();
    }
    currentPlotsUnlocked_ = plots;
  }
  nextFarmersCount_ = FarmFieldData::GetNumberOfFarmer(level + 1);
  nextPlotsUnlocked_ = FarmFieldData::GetNumberOfPlot(level + 1);

  // The pile is drawn relative to the harvest price, so it shrinks on an upgrade though its money
  // stays the same: a stock of 50 goes from 50/200 to 50/220 when the price rises from 20 to 22.
  SetMaxStockValue(currentResourcePrice_);
  RedrawStockPile();
}

void FarmField::BuyAutomationStep(int) {
  // Set before the farmers are told, so IsAutomatized() is already true for whatever they do in
  // response.
  data_->isAutomatized = true;
  if (automationManager) automationManager->SetActive(true);
  for (Farmer* farmer : farmers_) {
    farmer->SetAutomatized(true);
    farmer->OnAutomatize();
  }
}

double FarmField::ProductionRate() const {
  // Uses the counts from the level tables, not the farmers present. With a harvest worth 10, 3
  // plots and 2 farmers: 10 × 6 × 0.125 = 7.5 per second.
  return RoundHalfEven(currentResourcePrice_ * (currentPlotsUnlocked_ * currentFarmers_) * RateBySecondFactor, 2);
}

double FarmField::GetOfflineProductionBySecond() const { return IsAutomatized() ? ProductionRate() : 0.0; }

UpgradeTrack::Row FarmField::UpgradeRow(UpgradeType type) const {
  const int level = UpgradeLevel();
  switch (type) {
    case UpgradeType::FarmerSpeed:
      return {"2", "+0"};
    case UpgradeType::NumberOfFarmer:
      return {std::to_string(FarmFieldData::GetNumberOfFarmer(level)),
              "+" + std::to_string(FarmFieldData::GetNumberOfFarmer(level + 1) - FarmFieldData::GetNumberOfFarmer(level))};
    case UpgradeType::GrowingTime:
      return {"5s", "-0s"};
    case UpgradeType::TotalHarvest: {
      // The next product takes price, plots and farmers all at the next level, so a plot or farmer
      // gained there is included. With 3 plots, 2 farmers and a price going from 10 to 11, the
      // gain is (66 - 60) × 0.125 = 0.75.
      const double next = nextResourcePrice_ * nextPlotsUnlocked_ * nextFarmersCount_;
      const double current = currentResourcePrice_ * currentFarmers_ * currentPlotsUnlocked_;
      // A rate, in money per second in both columns.
      return {MoneyValue(ProductionRate(), "/s"), Gain(RoundHalfEven((next - current) * RateBySecondFactor, 2), "/s")};
    }
    case UpgradeType::ResourcePrice:
      return {MoneyValue(currentResourcePrice_), Gain(nextResourcePrice_ - currentResourcePrice_)};
    case UpgradeType::NumberOfPlot:
      return {std::to_string(FarmFieldData::GetNumberOfPlot(level)),
              "+" + std::to_string(FarmFieldData::GetNumberOfPlot(level + 1) - FarmFieldData::GetNumberOfPlot(level))};
    default:
      return {};
  }
}

// --- stock and plots --------------------------------------------------------------

void FarmField::AddResources(int numberOfResources) {
  // The record changes before the base call, which refreshes the label and pile from it. Three
  // harvests at 20 add 60, and a later price rise does not revalue them.
  if (data_) data_->currentStock += currentResourcePrice_ * numberOfResources;
  Field::AddResources(numberOfResources);
}

void FarmField::RemoveResource(double value) {
  // Taking 80 from a stock of 50 leaves 0, and the caller is not told of the shortfall.
  if (data_) data_->currentStock = std::max(CurrentStockValue() - value, 0.0);
  Field::RemoveResource(value);
}

void FarmField::RedrawStockPile() {
  // The ratio reaches 1 at ten harvests of the current price. AddResources does not cap the stock,
  // so it can go above 1.
  if (stock) stock->UpdateStockMesh(CurrentStockValue() / (MaxStockValue() * StockMultiplier));
}

Plot* FarmField::GetNearestCollectablePlot(const engine::Transform& from) const {
  const engine::Vec3 origin = from.Position();
  Plot* nearest = nullptr;
  float best = 0.0f;
  for (Plot* plot : plots_) {
    if (!plot->CanCollect()) continue;
    // Squared distance is enough to compare and avoids a square root.
    const float d = glm::length2(plot->transform().Position() - origin);
    // The null test accepts the first collectable plot, so the starting value of best is never
    // compared.
    if (!nearest || d < best) {  // strictly nearer: the first of equals stays
      nearest = plot;
      best = d;
    }
  }
  return nearest;
}

bool FarmField::TryGetNearestCollectablePlot(const engine::Transform& from, Plot*& plot) const {
  plot = GetNearestCollectablePlot(from);
  return plot != nullptr;
}

void FarmField::OnFarmerTap() {
  if (!IsUnlocked()) return;
  // Farmers are told in creation order. While the bought look is still playing the list is empty,
  // so a tap does nothing.
  for (Farmer* farmer : farmers_) farmer->OnTap();
}

void FarmField::OnPlotsTap() {
  for (Plot* plot : plots_) plot->OnTap();
}

// --- what the interface reads -------------------------------------------------------

std::string FarmField::Name() const { return farmFieldData ? farmFieldData->UITextName() : displayName; }

std::string FarmField::Icon() const { return farmFieldData ? farmFieldData->icon : "Field"; }

bool FarmField::Collecting() const {
  return !farmers_.empty() && farmers_.front()->WorkerBehaviour() != Worker::WorkerBehaviourType::Waiting;
}

engine::Transform* FarmField::UpgradeButtonTransform() const { return ui ? ui->UpgradeButtonTransform() : nullptr; }

engine::Transform* FarmField::UnlockButtonTransform() const { return ui ? ui->UnlockButtonTransform() : nullptr; }
