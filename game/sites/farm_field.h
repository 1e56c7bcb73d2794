#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "game/input/tap_listener.h"
#include "game/save/save_records.h"
#include "game/sites/farm_field_data.h"
#include "game/sites/field.h"

namespace engine {
class BoxCollider;
class NavSurface;
}  // namespace engine
class Farmer;
class Plot;

// A crop field: up to nine plots worked by up to seven farmers, who pile the
// harvests onto the field's stock. Bought for its base price, then upgraded
// level by level (a harvest is worth 10 % more each level, and some levels
// open a plot or add a farmer); once automated its farmers work without taps
// and the field earns while the game is closed.
class FarmField : public Field, public TapListener::Target {
 public:
  using Data = SavedFarmField;

  static constexpr int MaxUpgradeLevel = 800;

  FarmField() : Field(MaxUpgradeLevel) {}

  // Hands the field its saved record (kept by reference, changed in place).
  void LoadData(Data& data);
  Data* GetData() const { return data_; }

  std::string Name() const override;
  std::string Icon() const override;
  double CurrentStockValue() const override { return data_ ? data_->currentStock : 0.0; }
  void SetCurrentStockValue(double value) override {
    if (data_) data_->currentStock = value;
  }
  bool IsUnlocked() const override { return data_ && data_->isUnlocked; }
  bool IsAutomatized() const override { return data_ && data_->isAutomatized; }
  // Each farmer in turn takes the nearest free ripe plot (bought fields only).
  void OnFarmerTap() override;
  // A tap on the farmers' area.
  void OnAreaTap() override { OnFarmerTap(); }
  // The production rate while automated, else 0.
  double GetOfflineProductionBySecond() const override;
  // Bound to the label's upgrade button: opens the upgrade popup once bought.
  void OnClick_ShowUpgradeButton();

  // Adds harvests, each worth the resource price of this moment.
  void AddResources(int numberOfResources) override;
  // Takes value from the stock, never below 0.
  void RemoveResource(double value) override;

  // The collectable plot nearest to `from` (first of equals in plot order),
  // or nullptr when no plot is collectable.
  Plot* GetNearestCollectablePlot(const engine::Transform& from) const;
  bool TryGetNearestCollectablePlot(const engine::Transform& from, Plot*& plot) const;

  // Money per second of the field's current level: harvest value × plots ×
  // farmers × 0.125, to 2 decimals.
  double ProductionRate() const;

  double CurrentResourcePrice() const { return currentResourcePrice_; }
  // The field has a farmer and its first farmer is not waiting.
  bool Collecting() const;
  const std::vector<Farmer*>& Farmers() const { return farmers_; }
  const std::vector<Plot*>& Plots() const { return plots_; }
  int PlotsUnlocked() const { return currentPlotsUnlocked_; }
  engine::Transform* FarmerTransform() const { return farmerSpawn; }
  engine::Transform* UpgradeButtonTransform() const;
  engine::Transform* UnlockButtonTransform() const;

  // Design data.
  std::shared_ptr<const FarmFieldData> farmFieldData;
  engine::GameObject* automationManager = nullptr;  // shown while automated
  engine::NavSurface* navSurface = nullptr;         // built at creation when it has no data yet
  engine::Template farmerTemplate;
  engine::Transform* farmerSpawn = nullptr;
  engine::BoxCollider* farmersCollider = nullptr;  // the farmers' tap area; may be absent

 protected:
  void Awake() override;
  void OnDestroy() override;
  void InstantUnlock() override;
  void Lock() override;
  double UnlockPrice() const override { return BasePrice(); }
  void MarkBought() override { data_->isUnlocked = true; }
  // The first plot and the first farmer.
  void OnBought() override;

  // The upgrade track's tables: levels add farmers and plots and raise the harvest's price.
  Row UpgradeRow(UpgradeType type) const override;
  int AutomationStepsBought() const override { return IsAutomatized() ? 1 : 0; }
  void LevelUp(int level) override;
  void BuyAutomationStep(int step) override;
  std::string UpgradeEventName() const override { return "Upgrade:Field_" + std::to_string(Index()); }

 private:
  Farmer* CreateFarmer();
  void RedrawStockPile();
  void OnPlotsTap();
  double BasePrice() const { return farmFieldData ? farmFieldData->BasePrice() : 0.0; }
  double UpgradePriceAt(int level) const { return farmFieldData ? farmFieldData->GetCurrentUpgradePrice(level) : 0.0; }
  double ResourcePriceAt(int level) const {
    return farmFieldData ? farmFieldData->GetCurrentResourcePrice(level) : 0.0;
  }

  std::vector<Farmer*> farmers_;
  std::vector<Plot*> plots_;
  Data* data_ = nullptr;
  double currentResourcePrice_ = 0.0;
  double nextResourcePrice_ = 0.0;
  int currentFarmers_ = 0;
  int currentPlotsUnlocked_ = 0;
  int nextFarmersCount_ = 0;
  int nextPlotsUnlocked_ = 0;
  TapLink tapArea_;
};
