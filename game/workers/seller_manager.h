#pragma once
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/event/event.h"
#include "engine/scene/scene.h"
#include "game/input/tap_listener.h"
#include "game/save/save_records.h"
#include "game/sites/upgrade_stand.h"

namespace engine {
class BoxCollider;
class GameObject;
class Text;
class Transform;
}  // namespace engine
class Barn;
class Customer;
class Seller;
class UpgradeArrowAnimation;
class WorldButton;

// The market, the end of the production chain: its sellers carry the barn's
// load to the counter and sell it, one money unit per unit of load. Its level
// sets how much a seller carries and how many sellers and customers there are;
// its automation keeps the sellers shuttling without taps. It also sends out
// the decorative customers. In the upgrade popup it is listed as "Market".
class SellerManager : public UpgradeStand, public TapListener::Target {
 public:
  // Design data: the price of level 2, the load at level 1 and the automation's price; set
  // before the record is loaded.
  void SetEconomy(double upgradePrice, double load, double automationPrice) {
    initialUpgradePrice_ = upgradePrice;
    initialLoadValue_ = load;
    automationUpgradePrice_ = automationPrice;
  }
  using Data = SavedSellerManager;

  static constexpr int MaxUpgradeLevel = 2400;
  // At least this long (game seconds) between two customers sent out.
  static constexpr float CustomerSpawnInterval = 2.5f;

  SellerManager() : UpgradeStand(MaxUpgradeLevel, "Market") {}

  // Called once per farm load, after the barn's. The record is kept and changed in place.
  void LoadData(Data& data, Barn* barn);
  Data* GetData() const { return data_; }

  // A seller's sale: adds exactly `load` to the money. Nothing at all for 0 or less.
  void Sell(double load);
  // A tap on the market, passed to every seller.
  void OnTap();
  // The market's area takes taps while the market is interactable.
  bool TakesTaps() const override { return IsInteractable(); }
  void OnAreaTap() override { OnTap(); }

  // Used by the tutorial.
  void SpawnFirstSeller();
  void HideSeller();

  // IUpgradeable.
  std::string Name() const override { return "Market"; }

  double AutomationUpgradePrice() const { return automationUpgradePrice_; }
  bool IsAutomatized() const { return data_ && data_->isAutomatized; }
  // There is a seller and the first one is not waiting (read by the tutorial).
  bool IsCollecting() const;
  engine::Transform* SellerTransform() const { return sellerSpawnTarget; }
  engine::Transform* SellerStock() const { return sellerStockTarget; }
  // Whether taps on the market are taken.
  bool IsInteractable() const { return isInteractable_; }

  // The sellers, in spawn order.
  const std::vector<Seller*>& Sellers() const { return sellers_; }
  // A seller's load at the current and next level.
  double CurrentSellerMaxLoad() const { return currentSellerMaxLoad_; }
  double NextSellerMaxLoad() const { return nextSellerMaxLoad_; }
  // How many of the customer pool may be out at once, and how many are.
  int CurrentNumberOfCustomer() const { return currentNumberOfCustomer_; }
  int CustomersOut() const;

  // The level formulas (pure functions of the level).
  static int GetNumberOfSeller(int level);
  static int GetNumberOfCustomer(int level);
  // The number of load doublings reached one level above `level`.
  static int GetLoadBonus(int level);

  // Design data.
  engine::Template sellerTemplate;
  engine::Transform* sellerSpawnTarget = nullptr;  // where sellers appear
  engine::Transform* sellerStockTarget = nullptr;  // the counter sellers walk to
  engine::BoxCollider* sellerTrigger = nullptr;    // the market's tap area
  std::vector<Customer*> customers;                 // the customer pool, in order
  std::vector<engine::Transform*> customersMarketTarget;   // spots customers walk to
  std::vector<engine::Transform*> customerSpawnTransform;  // where customers appear and leave
  bool canSpawnCustomer = true;                    // customers may appear
  engine::Animator* animator = nullptr;             // trigger "Sell"
  engine::GameObject* moneyFX = nullptr;            // shown at each sale

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The upgrade track's tables: levels raise a seller's load and bring more
  // sellers and customers; automation keeps the sellers shuttling.
  Row UpgradeRow(UpgradeType type) const override;
  int AutomationStepsBought() const override { return IsAutomatized() ? 1 : 0; }
  void LevelUp(int level) override;
  void BuyAutomationStep(int step) override;
  std::string UpgradeEventName() const override { return "Upgrade:Market"; }

 private:
  void Recalculate();
  void SpawnSeller();
  void SpawnCustomers();

  int currentNumberOfCustomer_ = 0;
  float lastCustomerSpawn_ = 0.0f;
  std::vector<Seller*> sellers_;
  Barn* barn_ = nullptr;
  Data* data_ = nullptr;
  double initialUpgradePrice_ = 480.0;
  double initialLoadValue_ = 1000.0;
  double automationUpgradePrice_ = 500.0;
  float upgradePriceMultiplicator_ = 1.2f;
  float loadValueMultiplicator_ = 1.2f;
  double currentSellerMaxLoad_ = 0.0;
  double nextSellerMaxLoad_ = 0.0;
  const int sellAnimationHash_ = engine::Animator::StringToHash("Sell");
  bool isInteractable_ = true;
  TapLink tapArea_;
};
