#include "game/workers/seller_manager.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/app/random.h"
#include "engine/input/box_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/core/purse.h"
#include "game/core/rounding.h"
#include "game/core/utility_value_to_text.h"
#include "game/workers/barn.h"
#include "game/workers/customer.h"
#include "game/workers/seller.h"

namespace {

// Levels (counted one above the current) from which a seller carries twice as much again.
constexpr std::array<int, 12> LoadBonusLevels = {20, 50, 200, 400, 600, 800, 1200, 1400, 1600, 1800, 2200, 2400};

// The popup's per-second rows: a full load over 8 s of trip, and over 5 s.
constexpr double MaxLoadRateFactor = 0.125;
constexpr double LoadingSpeedDivisor = 5.0;

double R(double value) { return RoundHalfEven(value, 0); }


}  // namespace

// --- creation and loading ----------------------------------------------------------

void SellerManager::Awake() {
  if (sellerTrigger) TapListener::Attach(sellerTrigger->gameObject(), *this, tapArea_);
  UpgradeStand::Awake();
}

void SellerManager::OnDestroy() {
  tapArea_.Reset();
  UpgradeStand::OnDestroy();
}

void SellerManager::LoadData(Data& data, Barn* barn) {
  data_ = &data;
  SetLevelRecord(&data.upgradeLevel);
  barn_ = barn;
  ShowLevel();
  Recalculate();
  // As many sellers as the level has: a market loaded at a high level keeps
  // the sellers its upgrades brought (an automated one resumes its trips).
  const auto due = static_cast<std::size_t>(GetNumberOfSeller(data.upgradeLevel));
  while (sellers_.size() < due) {
    const std::size_t before = sellers_.size();
    SpawnSeller();
    if (sellers_.size() == before) break;  // no seller template
  }
  currentNumberOfCustomer_ = GetNumberOfCustomer(data.upgradeLevel);
  for (Seller* seller : sellers_) {
    seller->SetAutomatized(data.isAutomatized);
    seller->SetMaxLoad(currentSellerMaxLoad_);
  }
  if (data.isAutomatized && automationManager) automationManager->SetActive(true);
  SetAutomationUpgradePrice(automationUpgradePrice_);
  WatchMoney();
}

void SellerManager::SpawnSeller() {
  if (!sellerTemplate) return;
  // Each seller appears at its own place by the spawn point, apart from the others.
  const int spot = static_cast<int>(sellers_.size());
  const engine::Vec3 at = (sellerSpawnTarget ? sellerSpawnTarget->Position() : transform().Position()) +
                          Worker::SpotOffset(spot, Worker::SpotRows::Front);
  // Under the market, so the sellers go with it.
  engine::GameObject* obj =
      gameObject().GetScene().Instantiate(sellerTemplate, at, engine::QuatIdentity(), &transform());
  Seller* seller = obj->GetComponentInChildren<Seller>(true);
  if (!seller) return;
  seller->Initialise(barn_, this);
  seller->SetSpot(spot);
  seller->Spawn(IsAutomatized());
  sellers_.push_back(seller);
}

// --- level formulas ------------------------------------------------------------------

int SellerManager::GetLoadBonus(int level) {
  return static_cast<int>(
      std::count_if(LoadBonusLevels.begin(), LoadBonusLevels.end(), [level](int t) { return t <= level + 1; }));
}

int SellerManager::GetNumberOfSeller(int level) {
  const int n = level + 1;
  if (n < 100) return 1;
  if (n < 1000) return 2;
  if (n < 2000) return 3;
  return 4;
}

int SellerManager::GetNumberOfCustomer(int level) {
  const int n = level + 1;
  if (n < 50) return 1;
  if (n < 100) return 2;
  if (n < 250) return 3;
  if (n < 500) return 4;
  if (n < 1000) return 5;
  if (n < 1500) return 6;
  return 7;
}

void SellerManager::Recalculate() {
  const int level = UpgradeLevel();
  // The multipliers are single precision: they enter the power widened as they are.
  const double loadGrowth = static_cast<double>(loadValueMultiplicator_);
  const double priceGrowth = static_cast<double>(upgradePriceMultiplicator_);
  currentSellerMaxLoad_ = std::ldexp(R(initialLoadValue_ * std::pow(loadGrowth, level - 1)), GetLoadBonus(level - 1));
  nextSellerMaxLoad_ = std::ldexp(R(initialLoadValue_ * std::pow(loadGrowth, level)), GetLoadBonus(level));
  SetUpgradePrice(R(initialUpgradePrice_ * std::pow(priceGrowth, level - 1)));
}

// --- upgrades ------------------------------------------------------------------------

void SellerManager::LevelUp(int level) {
  Recalculate();
  // At most one new seller per level, even when a high loaded level is short of several.
  if (static_cast<int>(sellers_.size()) < GetNumberOfSeller(level)) SpawnSeller();
  currentNumberOfCustomer_ = GetNumberOfCustomer(level);
  for (Seller* seller : sellers_) seller->SetMaxLoad(currentSellerMaxLoad_);
  ShowLevel();
}

void SellerManager::BuyAutomationStep(int) {
  data_->isAutomatized = true;
  if (automationManager) automationManager->SetActive(true);
  for (Seller* seller : sellers_) {
    seller->SetAutomatized(true);
    seller->OnAutomatize();
  }
}

UpgradeTrack::Row SellerManager::UpgradeRow(UpgradeType type) const {
  const double gain = nextSellerMaxLoad_ - currentSellerMaxLoad_;
  switch (type) {
    case UpgradeType::SellerSpeed:
      return {"2", "+0"};
    case UpgradeType::SellerMaxLoad:
      return {MoneyValue(R(currentSellerMaxLoad_ * MaxLoadRateFactor), "/s"), Gain(R(gain * MaxLoadRateFactor), "/s")};
    case UpgradeType::SellerLoadingSpeed:
      return {MoneyValue(R(currentSellerMaxLoad_ / LoadingSpeedDivisor), "/s"), Gain(R(gain / LoadingSpeedDivisor), "/s")};
    case UpgradeType::LoadBySeller:
      return {MoneyValue(currentSellerMaxLoad_), Gain(R(gain))};
    case UpgradeType::NumberOfSeller:
      // The next level's whole shortfall, with no plus sign.
      return {std::to_string(sellers_.size()),
              std::to_string(GetNumberOfSeller(UpgradeLevel() + 1) - static_cast<int>(sellers_.size()))};
    default:
      return {};
  }
}

// --- selling and taps ------------------------------------------------------------------

void SellerManager::Sell(double load) {
  if (!(load > 0.0)) return;
  Purse::Current()->IncreaseMoney(load);
  if (animator) animator->SetTrigger(sellAnimationHash_);
  if (moneyFX) moneyFX->SetActive(true);
}

void SellerManager::OnTap() {
  for (Seller* seller : sellers_) seller->OnTap();
}

bool SellerManager::IsCollecting() const {
  return !sellers_.empty() && sellers_.front()->WorkerBehaviour() != Worker::WorkerBehaviourType::Waiting;
}

// --- tutorial -----------------------------------------------------------------------

void SellerManager::SpawnFirstSeller() {
  if (!sellers_.empty()) {
    const engine::Vec3 at = sellerSpawnTarget ? sellerSpawnTarget->Position() : transform().Position();
    sellers_.front()->AnimatedSpawn(at, false);
  }
  isInteractable_ = true;
  canSpawnCustomer = true;
}

void SellerManager::HideSeller() {
  canSpawnCustomer = false;
  for (Seller* seller : sellers_) seller->gameObject().SetActive(false);
  isInteractable_ = false;
}

// --- customers -------------------------------------------------------------------------

int SellerManager::CustomersOut() const {
  return static_cast<int>(
      std::count_if(customers.begin(), customers.end(), [](const Customer* c) { return c && c->Spawned(); }));
}

void SellerManager::Update() { SpawnCustomers(); }

void SellerManager::SpawnCustomers() {
  if (!canSpawnCustomer) return;
  const float now = static_cast<float>(engine::Time::GameTime());
  if (now - lastCustomerSpawn_ < CustomerSpawnInterval) return;
  // Without places there is nowhere to put a customer.
  if (customerSpawnTransform.empty() || customersMarketTarget.empty()) return;

  const std::size_t allowed =
      std::min(customers.size(), static_cast<std::size_t>(std::max(currentNumberOfCustomer_, 0)));
  for (std::size_t i = 0; i < allowed; ++i) {
    Customer* customer = customers[i];
    if (!customer || customer->Spawned()) continue;
    // The last entry of each list is never drawn (a list of one gives its only entry).
    const int spawnCount = static_cast<int>(customerSpawnTransform.size());
    const int targetCount = static_cast<int>(customersMarketTarget.size());
    engine::Transform* spawn = customerSpawnTransform[static_cast<std::size_t>(engine::Random::Range(0, spawnCount - 1))];
    engine::Transform* target = customersMarketTarget[static_cast<std::size_t>(engine::Random::Range(0, targetCount - 1))];
    engine::Transform* leave = customerSpawnTransform[static_cast<std::size_t>(engine::Random::Range(0, spawnCount - 1))];
    if (!spawn || !target || !leave) return;
    // The first place in the spot's line that no one at (or on the way to) it holds.
    int place = 0;
    const auto taken = [&](int p) {
      return std::any_of(customers.begin(), customers.end(), [&](const Customer* c) {
        return c && c->Spawned() && c->CurrentTarget() == target && c->Place() == p;
      });
    };
    while (taken(place)) ++place;
    customer->Spawn(*spawn, *target, *leave, place);
    lastCustomerSpawn_ = now;
    return;
  }
}
