#pragma once
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/sites/upgrade_track.h"

namespace engine {
class MeshHolder;
}
class PropAnimation;
class Stock;
class UIFarmField;

// A production site of the farm line: a crop field or a timed-resource
// building. It knows its place in the line, its stock and its upgrades.
class Field : public engine::Component, public UpgradeTrack {
 public:
  explicit Field(int maxUpgradeLevel) : UpgradeTrack(maxUpgradeLevel) {}

  // Called by the farm for every site, in line order, before its record.
  void Initialise(int index);
  int Index() const { return Index_; }

  void ForceHideUI();
  void ForceShowUI();
  engine::Transform* StockTarget() const { return stockTarget; }
  engine::Transform* StockDeposit() const { return stockDeposit; }
  engine::Transform* VanCollectStop() const { return vanCollectStop; }

  // Stock refresh: each kind changes its stock first, then calls these.
  virtual void AddResources(int numberOfResources);
  virtual void RemoveResource(double value);

  const std::vector<UpgradeInfo>& UpgradeInfos() const override { return upgradeInfos; }

  virtual double CurrentStockValue() const = 0;
  virtual void SetCurrentStockValue(double value) = 0;
  double MaxStockValue() const { return maxStockValue_; }
  void SetMaxStockValue(double v) { maxStockValue_ = v; }

  virtual bool IsUnlocked() const = 0;
  virtual bool IsAutomatized() const = 0;
  virtual void OnFarmerTap() = 0;
  // Money per second earned while the game is closed; 0 unless automated.
  virtual double GetOfflineProductionBySecond() const = 0;
  // Shows the label's unlock state when the site is not bought.
  virtual void ShowUnlockButton() = 0;
  bool UnlockButtonShown() const { return unlockButtonShown_; }

  // Design data.
  std::vector<UpgradeInfo> upgradeInfos;
  std::string displayName;
  std::string stockSprite;
  engine::Transform* stockTarget = nullptr;
  engine::Transform* stockDeposit = nullptr;
  engine::Transform* vanCollectStop = nullptr;
  Stock* stock = nullptr;
  engine::MeshHolder* groundHolder = nullptr;
  std::string lightGround = "ground_light";
  std::string darkGround = "ground_dark";
  engine::Transform* toHide = nullptr;
  engine::Transform* toShow = nullptr;
  UIFarmField* ui = nullptr;

 protected:
  // The creation step: finds the props under toHide and toShow.
  void Awake() override;
  // The bought look, played: label, props out, props in (0.45 s).
  engine::Routine Unlock();
  virtual void InstantUnlock();
  virtual void Lock();
  void RefreshStock();
  // The label's arrow.
  void ShowUpgradeArrow(bool show) override;

  std::vector<PropAnimation*> propsToHide_;
  std::vector<PropAnimation*> propsToShow_;

  static constexpr int StockMultiplier = 10;
  int Index_ = 0;
  bool unlockButtonShown_ = false;
  double maxStockValue_ = 1.0;
};
