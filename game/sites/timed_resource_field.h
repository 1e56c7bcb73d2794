#pragma once
#include "game/save/save_records.h"
#include "game/sites/field.h"

// A building that cooks recipes on the wall clock.
class TimedResourceField : public Field {
 public:
  using Data = SavedTimedResourceField;
  using RecipeInPreparationData = SavedRecipeInPreparation;

  void LoadData(Data& data);
  Data* GetData() const { return data_; }

  std::string Name() const override { return displayName; }
  std::string Icon() const override { return "Building"; }
  int UpgradeLevel() const override { return data_ ? data_->upgradeLevel : 1; }
  double CurrentStockValue() const override { return data_ ? data_->currentStock : 0.0; }
  void SetCurrentStockValue(double value) override {
    if (data_) data_->currentStock = value;
  }
  bool IsUnlocked() const override { return data_ && data_->isUnlocked; }
  bool IsAutomatized() const override { return data_ && data_->numberOfRecipeAutomatized > 0; }
  void OnFarmerTap() override {}
  double GetOfflineProductionBySecond() const override { return 0.0; }
  void ShowUnlockButton() override { unlockButtonShown_ = true; }

  std::string GetUpgradeCurrentValueByType(UpgradeType) const override { return {}; }
  std::string GetUpgradeAddedValueByType(UpgradeType) const override { return {}; }
  std::string GetUpgradePrice() const override { return {}; }
  std::string GetAutomationUpgradePrice() const override { return {}; }
  bool CanUpgrade() const override { return false; }
  bool CanUpgradeAutomation() const override { return false; }
  void Upgrade() override {}
  void UpgradeAutomation() override {}

 private:
  Data* data_ = nullptr;
};
