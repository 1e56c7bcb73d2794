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
  using Data = SavedSellerManager;

  static constexpr int MaxUpgradeLevel = 2400;
  // At least this long (game seconds) between two customers sent out.
  static constexpr float CustomerSpawnInterval = 2.5f;

  SellerManager() : UpgradeStand(MaxUpgradeLevel, "Market") {}

  // Called once per farm load, after the barn's. The record is kept and changed in place.
  void LoadData(Data& data, Barn* barn);
  Data* GetData() const { return _data; }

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

  bool IsAutomatized() const { return _data && _data->isAutomatized; }
  // There is a seller and the first one is not waiting (read by the tutorial).
  bool IsCollecting() const;
  engine::Transform* SellerTransform() const { return sellerSpawnTarget; }
  engine::Transform* SellerStock() const { return sellerStockTarget; }
  // Whether taps on the market are taken.
  bool IsInteractable() const { return _isInteractable; }

  // The sellers, in spawn order.
  const std::vector<Seller*>& Sellers() const { return _sellers; }
  // A seller's load at the current and next level.
  double CurrentSellerMaxLoad() const { return _currentSellerMaxLoad; }
  double NextSellerMaxLoad() const { return _nextSellerMaxLoad; }
  // How many of the customer pool may be out at once, and how many are.
  int CurrentNumberOfCustomer() const { return _currentNumberOfCustomer; }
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
  bool _canSpawnCustomer = true;                    // customers may appear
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

  int _currentNumberOfCustomer = 0;
  float _lastCustomerSpawn = 0.0f;
  std::vector<Seller*> _sellers;
  Barn* _barn = nullptr;
  Data* _data = nullptr;
  double _initialUpgradePrice = 480.0;
  double _initialLoadValue = 1000.0;
  double _automationUpgradePrice = 500.0;
  float _upgradePriceMutliplicator = 1.2f;
  float _loadValueMutliplicator = 1.2f;
  double _currentSellerMaxLoad = 0.0;
  double _nextSellerMaxLoad = 0.0;
  const int _sellAnimationHash = engine::Animator::StringToHash("Sell");
  bool _isInteractable = true;
  TapLink tapArea_;
};
