#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "game/save/save_records.h"
#include "game/sites/upgrade_stand.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine
class Stock;
class Truck;
class UpgradeArrowAnimation;
class WorldButton;

// The store between the truck and the market. Its level sets the truck's
// capacity and speed; its automation makes the truck tour on its own. In the
// upgrade popup it is listed as "Truck".
class Barn : public UpgradeStand {
 public:
  // Design data: the price of level 2, the load at level 1 and the automation's price; set
  // before the record is loaded.
  void SetEconomy(double upgradePrice, double load, double automationPrice) {
    initialUpgradePrice_ = upgradePrice;
    initialLoadValue_ = load;
    automationUpgradePrice_ = automationPrice;
  }
  using Data = SavedBarn;

  static constexpr int MaxUpgradeLevel = 2400;
  // The truck's capacity doubles one level after each of these.
  static constexpr std::array<int, 19> boostsLevel = {15,  40,   80,   150,  300,  450,  600,  750,  900, 1050,
                                                      1200, 1350, 1500, 1650, 1800, 1950, 2100, 2250, 2400};

  Barn() : UpgradeStand(MaxUpgradeLevel, "Truck") {}

  // Called once per farm load, before the market's and before the truck's Initialise.
  void LoadData(Data& data);
  Data* GetData() const { return data_; }

  // From the truck's unload and the sellers' collects; the load never goes below 0.
  void AddLoad(double value);
  void RemoveLoad(double value);
  // The unloading pipe: the truck runs this and waits for it, then calls StopCollecting.
  engine::Routine StartPipe();
  void StopCollecting();

  // Used by the tutorial.
  void SpawnTruck();
  void HideTruck();

  // IUpgradeable.
  std::string Name() const override { return "Truck"; }

  Truck* GetTruck() const { return truck; }
  engine::Transform* StartTruckPath() const { return startTruckPath; }
  engine::Transform* SellerCollectTransform() const { return sellerCollectTransform; }
  double CurrentLoad() const;
  double AutomationUpgradePrice() const { return automationUpgradePrice_; }
  bool IsAutomatized() const;
  // The truck's capacity at the current and next level.
  double CurrentMaxLoad() const { return currentMaxLoad_; }
  double NextMaxLoad() const { return nextMaxLoad_; }

  // Design data.
  Truck* truck = nullptr;
  engine::Transform* startTruckPath = nullptr;          // the truck's barn stop
  engine::Transform* sellerCollectTransform = nullptr;  // where sellers collect
  engine::Text* stockText = nullptr;
  engine::Animator* pipeAnimator = nullptr;  // triggers "StartPipe" and "StopPipe"
  engine::AnimatorClip pipeStart{"PipeStart", 0.5f};
  Stock* stock = nullptr;  // full at three truck loads

 protected:

  // The upgrade track's tables: levels raise the truck's capacity and speed;
  // automation sends the truck touring by itself.
  Row UpgradeRow(UpgradeType type) const override;
  int AutomationStepsBought() const override { return IsAutomatized() ? 1 : 0; }
  void LevelUp(int level) override;
  void BuyAutomationStep(int step) override;
  std::string UpgradeEventName() const override { return "Upgrade:Truck"; }

 private:
  void Recalculate();
  void RefreshLoad();

  Data* data_ = nullptr;
  double initialUpgradePrice_ = 480.0;
  double initialLoadValue_ = 600.0;
  float upgradePriceMultiplicator_ = 1.2f;
  float loadValueMultiplicator_ = 1.2f;
  double automationUpgradePrice_ = 500.0;
  double currentMaxLoad_ = 0.0;
  double nextMaxLoad_ = 0.0;
  const int startPipeHash_ = engine::Animator::StringToHash("StartPipe");
  const int stopPipeHash_ = engine::Animator::StringToHash("StopPipe");
};
