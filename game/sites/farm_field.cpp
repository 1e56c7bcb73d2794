#include "game/sites/farm_field.h"

#include <algorithm>

#include "engine/input/box_collider.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "game/analytics/studio_analytics.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/core/rounding.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/plot.h"
#include "game/sites/stock.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/farmer.h"

namespace {

constexpr const char* MoneySprite = "<sprite name=\"Money\">";
constexpr double RateBySecondFactor = 0.125;

void TrackDesignEvent(const std::string& name) {
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) analytics->TrackDesignEvent(name, 0.0f);
}

}  // namespace

// --- the farmers' tap area -------------------------------------------------------

void FarmField::FarmerColliderListener::OnPointerDown(const engine::PointerEventData&) {
  InputManager* input = InputManager::Instance();
  if (field_ && input && input->CanTouchObject()) input->SetCurrentTouchedObject(this);
}

void FarmField::FarmerColliderListener::OnTap() {
  if (field_) field_->OnFarmerTap();
}

void FarmField::FarmerColliderListener::OnDestroy() {
  // Whichever of the two goes first unhooks the other.
  if (field_ && field_->listener_ == this) field_->listener_ = nullptr;
  field_ = nullptr;
}

// --- creation and loading ----------------------------------------------------------

void FarmField::Awake() {
  Field::Awake();
  if (navSurface && !navSurface->HasData()) navSurface->Build();
  _plots = gameObject().GetComponentsInChildren<Plot>(true);
  if (farmersCollider) {
    listener_ = farmersCollider->gameObject().AddComponent<FarmerColliderListener>();
    listener_->SetField(this);
  }
  if (automationManager) automationManager->SetActive(false);
}

void FarmField::OnDestroy() {
  if (listener_) listener_->SetField(nullptr);
  listener_ = nullptr;
  moneyChanged_.Reset();
}

void FarmField::LoadData(Data& data) {
  _data = &data;
  const int level = data.upgradeLevel;
  _currentPlotsUnlocked = FarmFieldData::GetNumberOfPlot(level);
  _currentFarmers = FarmFieldData::GetNumberOfFarmer(level);
  _nextPlotsUnlocked = FarmFieldData::GetNumberOfPlot(level + 1);
  _nextFarmersCount = FarmFieldData::GetNumberOfFarmer(level + 1);

  if (data.isUnlocked) {
    InstantUnlock();
  } else {
    Lock();
  }
  if (data.isAutomatized && automationManager) automationManager->SetActive(true);
  SetMaxStockValue(ResourcePriceAt(level));
  RedrawStockPile();

  _automationUpgradePrice = farmFieldData ? farmFieldData->AutomationUpgradePrice() : 0.0;
  _currentUpgradePrice = UpgradePriceAt(level + 1);
  _currentResourcePrice = ResourcePriceAt(level);
  _nextResourcePrice = ResourcePriceAt(level + 1);

  if (GameManager* game = GameManager::Instance()) {
    moneyChanged_ = game->MoneyChanged.Subscribe([this] { OnMoneyChanged(); });
  }
  RefreshUpgradeArrow();
}

void FarmField::InstantUnlock() {
  Field::InstantUnlock();
  unlockButtonShown_ = false;
  if (ui) ui->UpdateLevel(UpgradeLevel());
  for (int i = 0; i < _currentFarmers; ++i) CreateFarmer();
  for (std::size_t i = 0; i < _plots.size(); ++i) {
    _plots[i]->Initialise(static_cast<int>(i) < _currentPlotsUnlocked, false);
  }
}

void FarmField::Lock() {
  Field::Lock();
  if (ui) ui->UpdateCost(BasePrice());
}

void FarmField::ShowUnlockButton() {
  if (IsUnlocked()) return;
  unlockButtonShown_ = true;
  if (ui) ui->ShowLockState();
}

Farmer* FarmField::CreateFarmer() {
  if (!farmerTemplate) return nullptr;
  const engine::Vec3 at = farmerSpawn ? farmerSpawn->Position() : transform().Position();
  // Under the field: the farmers live and die with it.
  engine::GameObject* obj =
      gameObject().GetScene().Instantiate(farmerTemplate, at, engine::QuatIdentity(), &transform());
  Farmer* farmer = obj->GetComponentInChildren<Farmer>(true);
  if (!farmer) return nullptr;
  farmer->Initialise(this);
  farmer->Spawn(IsAutomatized());
  _farmers.push_back(farmer);
  return farmer;
}

// --- buying -----------------------------------------------------------------------

void FarmField::OnClick_UnlockButton() {
  if (!_data || _data->isUnlocked) return;
  GameManager* game = GameManager::Instance();
  if (!game || !game->HasEnoughMoney(BasePrice())) return;
  game->DecreaseMoney(BasePrice());
  // Runs at once up to its first wait: the field is bought from here on.
  StartRoutine(UnlockRoutine());
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) analytics->TrackFieldBought(Index());
  if (Farm* farm = Farm::Current()) farm->FarmLineUnlocked.Invoke();
}

engine::Routine FarmField::UnlockRoutine() {
  _data->isUnlocked = true;
  unlockButtonShown_ = false;
  if (ui) ui->UpdateLevel(UpgradeLevel());
  RefreshUpgradeArrow();
  co_await StartRoutine(Unlock());
  if (!_plots.empty()) _plots.front()->Unlock();
  CreateFarmer();
}

void FarmField::OnClick_ShowUpgradeButton() {
  if (!IsUnlocked()) return;
  UIManager* manager = UIManager::Instance();
  if (UIUpgrade* popup = manager ? manager->GetUIUpgrade() : nullptr) popup->Show(this);
}

void FarmField::OnMoneyChanged() { RefreshUpgradeArrow(); }

void FarmField::RefreshUpgradeArrow() {
  if (ui) ui->ShowUpgradeArrow(CanUpgrade() || CanUpgradeAutomation());
}

// --- upgrades ---------------------------------------------------------------------

bool FarmField::CanUpgrade() const {
  const GameManager* game = GameManager::Instance();
  return _data && game && game->HasEnoughMoney(_currentUpgradePrice) && _data->upgradeLevel < MaxUpgradeLevel;
}

bool FarmField::CanUpgradeAutomation() const {
  const GameManager* game = GameManager::Instance();
  return _data && game && game->HasEnoughMoney(_automationUpgradePrice) && !_data->isAutomatized;
}

void FarmField::Upgrade() {
  if (!CanUpgrade()) return;
  const double price = _currentUpgradePrice;
  const int level = ++_data->upgradeLevel;
  _currentUpgradePrice = UpgradePriceAt(level + 1);
  _currentResourcePrice = ResourcePriceAt(level);
  _nextResourcePrice = ResourcePriceAt(level + 1);
  if (ui) ui->UpdateLevel(level);

  // The counts grow by at most one per level.
  const int farmers = FarmFieldData::GetNumberOfFarmer(level);
  if (_currentFarmers < farmers) {
    CreateFarmer();
    _currentFarmers = farmers;
  }
  const int plots = FarmFieldData::GetNumberOfPlot(level);
  if (_currentPlotsUnlocked < plots) {
    if (_currentPlotsUnlocked < static_cast<int>(_plots.size())) {
      _plots[static_cast<std::size_t>(_currentPlotsUnlocked)]->Unlock();
    }
    _currentPlotsUnlocked = plots;
  }
  _nextFarmersCount = FarmFieldData::GetNumberOfFarmer(level + 1);
  _nextPlotsUnlocked = FarmFieldData::GetNumberOfPlot(level + 1);

  SetMaxStockValue(_currentResourcePrice);
  RedrawStockPile();
  if (level <= 10 || level % 10 == 0) {
    TrackDesignEvent("Upgrade:Field_" + std::to_string(Index()) + ":" + std::to_string(level));
  }
  GameManager::Instance()->DecreaseMoney(price);
}

void FarmField::UpgradeAutomation() {
  if (!CanUpgradeAutomation()) return;
  _data->isAutomatized = true;
  if (automationManager) automationManager->SetActive(true);
  for (Farmer* farmer : _farmers) {
    farmer->SetAutomatized(true);
    farmer->OnAutomatize();
  }
  TrackDesignEvent("Upgrade:Field_" + std::to_string(Index()) + ":Automationbought");
  GameManager::Instance()->DecreaseMoney(_automationUpgradePrice);
}

std::string FarmField::GetUpgradePrice() const { return UtilityValueToText::FormatNumber(_currentUpgradePrice); }

std::string FarmField::GetAutomationUpgradePrice() const {
  return IsAutomatized() ? "Max" : UtilityValueToText::FormatNumber(_automationUpgradePrice);
}

double FarmField::ProductionRate() const {
  return RoundHalfEven(_currentResourcePrice * (_currentPlotsUnlocked * _currentFarmers) * RateBySecondFactor, 2);
}

double FarmField::GetOfflineProductionBySecond() const { return IsAutomatized() ? ProductionRate() : 0.0; }

std::string FarmField::GetUpgradeCurrentValueByType(UpgradeType type) const {
  const int level = UpgradeLevel();
  switch (type) {
    case UpgradeType::FarmerSpeed:
      return "2";
    case UpgradeType::NumberOfFarmer:
      return std::to_string(FarmFieldData::GetNumberOfFarmer(level));
    case UpgradeType::GrowingTime:
      return "5s";
    case UpgradeType::TotalHarvest:
      return MoneySprite + UtilityValueToText::FormatNumber(ProductionRate()) + "s";
    case UpgradeType::ResourcePrice:
      return MoneySprite + UtilityValueToText::FormatNumber(_currentResourcePrice);
    case UpgradeType::NumberOfPlot:
      return std::to_string(FarmFieldData::GetNumberOfPlot(level));
    default:
      return {};
  }
}

std::string FarmField::GetUpgradeAddedValueByType(UpgradeType type) const {
  const int level = UpgradeLevel();
  switch (type) {
    case UpgradeType::FarmerSpeed:
      return "+0";
    case UpgradeType::NumberOfFarmer:
      return "+" +
             std::to_string(FarmFieldData::GetNumberOfFarmer(level + 1) - FarmFieldData::GetNumberOfFarmer(level));
    case UpgradeType::GrowingTime:
      return "-0s";
    case UpgradeType::TotalHarvest: {
      const double next = _nextResourcePrice * _nextPlotsUnlocked * _nextFarmersCount;
      const double current = _currentResourcePrice * _currentFarmers * _currentPlotsUnlocked;
      return "+" + UtilityValueToText::FormatNumber(RoundHalfEven((next - current) * RateBySecondFactor, 2)) + "/s";
    }
    case UpgradeType::ResourcePrice:
      return "+" + UtilityValueToText::FormatNumber(_nextResourcePrice - _currentResourcePrice);
    case UpgradeType::NumberOfPlot:
      return "+" + std::to_string(FarmFieldData::GetNumberOfPlot(level + 1) - FarmFieldData::GetNumberOfPlot(level));
    default:
      return {};
  }
}

// --- stock and plots --------------------------------------------------------------

void FarmField::AddResources(int numberOfResources) {
  if (_data) _data->currentStock += _currentResourcePrice * numberOfResources;
  Field::AddResources(numberOfResources);
}

void FarmField::RemoveResource(double value) {
  if (_data) _data->currentStock = std::max(CurrentStockValue() - value, 0.0);
  Field::RemoveResource(value);
}

void FarmField::RedrawStockPile() {
  if (stock) stock->UpdateStockMesh(CurrentStockValue() / (MaxStockValue() * StockMultiplier));
}

Plot* FarmField::GetNearestCollectablePlot(const engine::Transform& from) const {
  const engine::Vec3 origin = from.Position();
  Plot* nearest = nullptr;
  float best = 0.0f;
  for (Plot* plot : _plots) {
    if (!plot->CanCollect()) continue;
    const float d = glm::length2(plot->transform().Position() - origin);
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
  for (Farmer* farmer : _farmers) farmer->OnTap();
}

void FarmField::OnPlotsTap() {
  for (Plot* plot : _plots) plot->OnTap();
}

// --- what the interface reads -------------------------------------------------------

std::string FarmField::Name() const { return farmFieldData ? farmFieldData->UITextName() : displayName; }

std::string FarmField::Icon() const { return farmFieldData ? farmFieldData->icon : "Field"; }

bool FarmField::Collecting() const {
  return !_farmers.empty() && _farmers.front()->WorkerBehaviour() != Worker::WorkerBehaviourType::Waiting;
}

engine::Transform* FarmField::UpgradeButtonTransform() const { return ui ? ui->UpgradeButtonTransform() : nullptr; }

engine::Transform* FarmField::UnlockButtonTransform() const { return ui ? ui->UnlockButtonTransform() : nullptr; }
