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
  int Index() const { return index_; }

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
  // Shows the label's unlock state while the site is not bought.
  virtual void ShowUnlockButton();
  // Bound to the label's unlock button: buys the site when the money covers
  // its price. The site is bought at once; its bought look plays (0.45 s),
  // then the kind brings its first workers (OnBought).
  void OnClick_UnlockButton();
  bool UnlockButtonShown() const { return unlockButtonShown_; }
  // What it costs to buy (the goal strip names it).
  double BuyPrice() const { return UnlockPrice(); }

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
  // What each kind gives to be bought: its price, the mark in its record,
  // and what comes once the bought look has played.
  virtual double UnlockPrice() const = 0;
  virtual void MarkBought() = 0;
  virtual void OnBought() = 0;
  // The bought look, played: label, props out, props in (0.45 s).
  engine::Routine Unlock();
  virtual void InstantUnlock();
  virtual void Lock();
  void RefreshStock();
  engine::Routine BuyRoutine();
  // The label's arrow.
  void ShowUpgradeArrow(bool show) override;

  std::vector<PropAnimation*> propsToHide_;
  std::vector<PropAnimation*> propsToShow_;

  static constexpr int StockMultiplier = 10;
  int index_ = 0;
  bool unlockButtonShown_ = false;
  double maxStockValue_ = 1.0;
};
