#pragma once
#include "game/save/save_records.h"
#include "game/sites/field.h"

// A crop field: plots that grow a crop, farmers who harvest them.
class FarmField : public Field {
 public:
  using Data = SavedFarmField;

  void LoadData(Data& data);
  Data* GetData() const { return data_; }

  std::string Name() const override { return displayName; }
  std::string Icon() const override { return "Field"; }
  int UpgradeLevel() const override { return data_ ? data_->upgradeLevel : 1; }
  double CurrentStockValue() const override { return data_ ? data_->currentStock : 0.0; }
  void SetCurrentStockValue(double value) override {
    if (data_) data_->currentStock = value;
  }
  bool IsUnlocked() const override { return data_ && data_->isUnlocked; }
  bool IsAutomatized() const override { return data_ && data_->isAutomatized; }
  void OnFarmerTap() override {}
  double GetOfflineProductionBySecond() const override;
  void ShowUnlockButton() override { unlockButtonShown_ = true; }

  std::string GetUpgradeCurrentValueByType(UpgradeType) const override { return {}; }
  std::string GetUpgradeAddedValueByType(UpgradeType) const override { return {}; }
  std::string GetUpgradePrice() const override { return {}; }
  std::string GetAutomationUpgradePrice() const override { return {}; }
  bool CanUpgrade() const override { return false; }
  bool CanUpgradeAutomation() const override { return false; }
  void Upgrade() override {}
  void UpgradeAutomation() override {}

  // Test and design hook until production lands: money per second when automated.
  double offlineProductionBySecond = 0.0;

 private:
  Data* data_ = nullptr;
};
