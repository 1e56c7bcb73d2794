#include "game/workers/barn.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/animation/pop_in.h"
#include "game/core/rounding.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/stock.h"
#include "game/workers/truck.h"

namespace {

// Nearest whole number, halves to the even neighbour.
double R(double x) { return RoundHalfEven(x, 0); }

std::string FN(double x) { return UtilityValueToText::FormatNumber(x); }

// The general format with 15 significant digits: "3.06", "3.3", and "3.72" at
// level 24, where the double sum 24 x 0.03 + 3.0 is 3.7199999999999998. Rounded
// to 15 digits first, then written as the shortest text of that double (free of
// the locale's decimal mark, and within the browser library's to_chars).
std::string General(double x) {
  if (x != 0.0 && std::isfinite(x)) {
    const int decimals = 14 - static_cast<int>(std::floor(std::log10(std::fabs(x))));
    const double scale = std::pow(10.0, decimals);
    if (decimals > 0) x = std::round(x * scale) / scale;
  }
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
  // lower_bound stops at the first boost level not below `level`, so level 15 still gives 0 and
  // level 16 gives 1.
  const auto first = std::lower_bound(Barn::boostsLevel.begin(), Barn::boostsLevel.end(), level);
  return static_cast<int>(first - Barn::boostsLevel.begin());
}

}  // namespace


void Barn::LoadData(Data& data) {
  // Kept by pointer, not copied: the record must outlive the barn's use of it.
  data_ = &data;
  SetLevelRecord(&data.upgradeLevel);
  ShowLevel();
  // The capacity first: the pile is measured against it.
  Recalculate();
  if (truck) truck->SetAutomatized(data.isAutomatized);
  RefreshLoad();
  if (data.isAutomatized && automationManager) automationManager->SetActive(true);
  SetAutomationUpgradePrice(automationUpgradePrice_);
  WatchMoney();
}

void Barn::Recalculate() {
  const int level = UpgradeLevel();
  const double loadMultiplier = static_cast<double>(loadValueMultiplicator_);
  const double priceMultiplier = static_cast<double>(upgradePriceMultiplicator_);
  // Rounded before doubling, so the result stays whole. Level 1 gives 600 and level 2 gives 720;
  // level 16 gives 9244 doubled once, 18488, which is also what the next line yields at level 15.
  currentMaxLoad_ = std::ldexp(R(initialLoadValue_ * std::pow(loadMultiplier, level - 1)), LoadBonus(level));
  nextMaxLoad_ = std::ldexp(R(initialLoadValue_ * std::pow(loadMultiplier, level)), LoadBonus(level + 1));
  SetUpgradePrice(R(initialUpgradePrice_ * std::pow(priceMultiplier, level - 1)));
  if (truck) {
    truck->SetMaxCapacity(currentMaxLoad_);
    truck->SetMoveSpeed(TruckSpeed(level));
  }
}

void Barn::AddLoad(double value) {
  if (!data_) return;
  data_->load += value;
  RefreshLoad();
}

void Barn::RemoveLoad(double value) {
  if (!data_) return;
  // Taking 150 from a load of 100 leaves 0, not -50.
  data_->load = std::max(data_->load - value, 0.0);
  RefreshLoad();
}

void Barn::RefreshLoad() {
  const double load = CurrentLoad();
  static const std::string coin = std::string(UtilityValueToText::MoneySprite) + " ";
  if (stockText) stockText->SetText(coin, FN(load));
  if (stock) stock->UpdateStockMesh(load / (currentMaxLoad_ * 3.0));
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
  // The callback captures this copy of the pointer, so it does not depend on the barn or on
  // `truck` staying the same.
  Truck* shown = truck;
  PopIn(truck->gameObject(), 0.15f, truck->gameObject(), [shown] { shown->SetIsInteractable(true); });
}

void Barn::HideTruck() {
  if (!truck) return;
  truck->gameObject().SetActive(false);
  truck->SetIsInteractable(false);
}

double Barn::CurrentLoad() const { return data_ ? data_->load : 0.0; }

bool Barn::IsAutomatized() const { return data_ && data_->isAutomatized; }

UpgradeTrack::Row Barn::UpgradeRow(UpgradeType type) const {
  const double gain = nextMaxLoad_ - currentMaxLoad_;
  switch (type) {
    case UpgradeType::TruckTotalLoading:
      // The money a full truck moves per second: a rate, so "/s" in both columns.
      return {MoneyValue(R(currentMaxLoad_ / 15.0), "/s"), Gain(R(gain / 15.0), "/s")};
    case UpgradeType::TruckSpeed:
      return {General(TruckSpeedShown(UpgradeLevel())), "+" + General(0.03)};
    case UpgradeType::TruckLoad:
      return {MoneyValue(currentMaxLoad_), Gain(R(gain))};
    case UpgradeType::TruckLoadingSpeed:
      return {MoneyValue(R(currentMaxLoad_ / 5.0), "/s"), Gain(R(gain / 5.0), "/s")};
    default:
      return {};
  }
}

void Barn::LevelUp(int) {
  // Ignores the parameter and reads UpgradeLevel(), so the new level must be stored before this
  // runs.
  Recalculate();
  ShowLevel();
}

void Barn::BuyAutomationStep(int) {
  data_->isAutomatized = true;
  if (truck) {
    truck->SetAutomatized(true);
    truck->OnAutomatize();
  }
  if (automationManager) automationManager->SetActive(true);
}
