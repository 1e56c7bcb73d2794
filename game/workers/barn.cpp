#include "game/workers/barn.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/analytics/studio_analytics.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/core/game_manager.h"
#include "game/core/rounding.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/world_button.h"
#include "game/sites/stock.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/truck.h"

namespace {

constexpr const char* kMoney = "<sprite name=\"Money\">";

// Nearest whole number, halves to the even neighbour.
double R(double x) { return RoundHalfEven(x, 0); }

std::string FN(double x) { return UtilityValueToText::FormatNumber(x); }

// Shortest text that reads back as the same double ("3.06", "3.3", "3.7199999999999998").
std::string Shortest(double x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// The truck's speed at a barn level, in single precision as the truck uses it.
float TruckSpeed(int level) { return static_cast<float>(level) * 0.03f + 3.0f; }

// The same value in double precision, as the popup shows it.
double TruckSpeedShown(int level) { return static_cast<double>(level) * 0.03 + 3.0; }

// The number of capacity doublings reached at `level`: the boost levels below it.
int LoadBonus(int level) {
  const auto first = std::lower_bound(Barn::boostsLevel.begin(), Barn::boostsLevel.end(), level);
  return static_cast<int>(first - Barn::boostsLevel.begin());
}

}  // namespace

void Barn::Awake() {
  if (automationManager) automationManager->SetActive(false);
}

void Barn::LoadData(Data& data) {
  _data = &data;
  ShowLevel();
  // The capacity first: the pile is measured against it.
  Recalculate();
  if (truck) truck->SetAutomatized(data.isAutomatized);
  RefreshLoad();
  if (data.isAutomatized && automationManager) automationManager->SetActive(true);
  if (GameManager* game = GameManager::Instance()) {
    moneyChanged_ = game->MoneyChanged.Subscribe([this] { MoneyChanged(); });
  }
  MoneyChanged();
}

void Barn::Recalculate() {
  const int level = UpgradeLevel();
  const double loadMultiplier = static_cast<double>(_loadValueMutliplicator);
  const double priceMultiplier = static_cast<double>(_upgradePriceMutliplicator);
  _currentMaxLoad = std::ldexp(R(_initialLoadValue * std::pow(loadMultiplier, level - 1)), LoadBonus(level));
  _nextMaxLoad = std::ldexp(R(_initialLoadValue * std::pow(loadMultiplier, level)), LoadBonus(level + 1));
  _currentUpgradePrice = R(_initialUpgradePrice * std::pow(priceMultiplier, level - 1));
  if (truck) {
    truck->SetMaxCapacity(_currentMaxLoad);
    truck->SetMoveSpeed(TruckSpeed(level));
  }
}

void Barn::AddLoad(double value) {
  if (!_data) return;
  _data->load += value;
  RefreshLoad();
}

void Barn::RemoveLoad(double value) {
  if (!_data) return;
  _data->load = std::max(_data->load - value, 0.0);
  RefreshLoad();
}

void Barn::RefreshLoad() {
  const double load = CurrentLoad();
  if (stockText) stockText->SetText(std::string(kMoney) + " " + FN(load));
  if (stock) stock->UpdateStockMesh(load / (_currentMaxLoad * 3.0));
}

void Barn::ShowLevel() {
  if (levelText) levelText->SetText("Level\n" + std::to_string(UpgradeLevel()));
}

engine::Routine Barn::StartPipe() {
  if (pipeAnimator) pipeAnimator->SetTrigger(startPipeHash_);
  co_await engine::WaitForSeconds(pipeStart.length);
}

void Barn::StopCollecting() {
  if (pipeAnimator) pipeAnimator->SetTrigger(stopPipeHash_);
}

void Barn::SpawnTruck() {
  if (!truck) return;
  engine::Transform& t = truck->transform();
  t.SetLocalScale(engine::Vec3(0.0f));
  truck->gameObject().SetActive(true);
  Truck* shown = truck;
  engine::tween::Scale(t, engine::Vec3(1.0f), 0.15f).SetEase(engine::Ease::OutBack).OnComplete([shown] {
    shown->SetIsInteractable(true);
  });
}

void Barn::HideTruck() {
  if (!truck) return;
  truck->gameObject().SetActive(false);
  truck->SetIsInteractable(false);
}

void Barn::ShowUpgradeButton(bool show) {
  if (show) {
    if (unlockedPart) {
      engine::Transform& t = unlockedPart->transform();
      t.SetLocalScale(engine::Vec3(0.0f));
      unlockedPart->SetActive(true);
      // The button lives under unlockedPart, so the tween dies with it.
      WorldButton* button = upgradeButton;
      engine::tween::Scale(t, engine::Vec3(1.0f), 0.2f).SetEase(engine::Ease::OutBack).OnComplete([button] {
        if (button) button->Interactable(true);
      });
    } else if (upgradeButton) {
      upgradeButton->Interactable(true);
    }
  } else {
    if (unlockedPart) unlockedPart->SetActive(false);
    if (upgradeButton) upgradeButton->Interactable(false);
  }
  MoneyChanged();
}

void Barn::OnClick_ShowUpgradeButton() {
  if (UIManager* ui = UIManager::Instance(); ui && ui->GetUIUpgrade()) ui->GetUIUpgrade()->Show(this);
}

void Barn::ShowUpgradeArrow(bool show) {
  if (!arrow) return;
  arrow->SetEnabled(show);
  arrow->gameObject().SetActive(show);
}

void Barn::MoneyChanged() { ShowUpgradeArrow(CanUpgrade() || CanUpgradeAutomation()); }

int Barn::UpgradeLevel() const { return _data ? _data->upgradeLevel : 1; }

double Barn::CurrentLoad() const { return _data ? _data->load : 0.0; }

bool Barn::IsAutomatized() const { return _data && _data->isAutomatized; }

std::string Barn::GetUpgradeCurrentValueByType(UpgradeType type) const {
  switch (type) {
    case UpgradeType::TruckTotalLoading:
      return kMoney + FN(R(_currentMaxLoad / 15.0)) + "s";
    case UpgradeType::TruckSpeed:
      return Shortest(TruckSpeedShown(UpgradeLevel()));
    case UpgradeType::TruckLoad:
      return kMoney + FN(_currentMaxLoad);
    case UpgradeType::TruckLoadingSpeed:
      return kMoney + FN(R(_currentMaxLoad / 5.0)) + "/s";
    default:
      return {};
  }
}

std::string Barn::GetUpgradeAddedValueByType(UpgradeType type) const {
  const double gain = _nextMaxLoad - _currentMaxLoad;
  switch (type) {
    case UpgradeType::TruckTotalLoading:
      return "+" + FN(R(gain / 15.0));
    case UpgradeType::TruckSpeed:
      return "+" + Shortest(0.03);
    case UpgradeType::TruckLoad:
      return "+" + FN(R(gain));
    case UpgradeType::TruckLoadingSpeed:
      return "+" + FN(R(gain / 5.0));
    default:
      return {};
  }
}

std::string Barn::GetUpgradePrice() const { return FN(_currentUpgradePrice); }

std::string Barn::GetAutomationUpgradePrice() const {
  return IsAutomatized() ? "Max" : FN(_automationUpgradePrice);
}

bool Barn::CanUpgrade() const {
  const GameManager* game = GameManager::Instance();
  return game && game->HasEnoughMoney(_currentUpgradePrice) && UpgradeLevel() < MaxUpgradeLevel;
}

bool Barn::CanUpgradeAutomation() const {
  const GameManager* game = GameManager::Instance();
  return game && game->HasEnoughMoney(_automationUpgradePrice) && !IsAutomatized();
}

void Barn::Upgrade() {
  if (!_data || !CanUpgrade()) return;
  const double price = _currentUpgradePrice;
  const int level = ++_data->upgradeLevel;
  Recalculate();
  ShowLevel();
  if (level <= 10 || level % 10 == 0) {
    if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) {
      analytics->TrackDesignEvent("Upgrade:Truck:" + std::to_string(level), 0.0f);
    }
  }
  GameManager::Instance()->DecreaseMoney(price);
}

void Barn::UpgradeAutomation() {
  if (!_data || !CanUpgradeAutomation()) return;
  _data->isAutomatized = true;
  if (truck) {
    truck->SetAutomatized(true);
    truck->OnAutomatize();
  }
  if (automationManager) automationManager->SetActive(true);
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) {
    analytics->TrackDesignEvent("Upgrade:Truck:Automationbought", 0.0f);
  }
  GameManager::Instance()->DecreaseMoney(_automationUpgradePrice);
}
