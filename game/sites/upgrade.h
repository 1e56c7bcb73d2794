/*
 * Sets the contract between a site and the code that shows and buys its upgrades. Each UpgradeInfo
 * carries a type, and handing that type to the two value getters gives the texts for its line.
 * Prices and values come out as strings, so the caller needs no number formatting. Levels and
 * automation are two separate purchases, each with its own price, check and action.
 */
#pragma once
#include <string>
#include <vector>

enum class UpgradeType {
  FarmerSpeed = 0,
  NumberOfFarmer = 1,
  GrowingTime = 2,
  TotalHarvest = 3,
  ResourcePrice = 4,
  NumberOfPlot = 5,
  FirstRecipePrice = 6,
  SecondRecipePrice = 7,
  ThirdRecipePrice = 8,
  TruckTotalLoading = 9,
  TruckSpeed = 10,
  TruckLoad = 11,
  TruckLoadingSpeed = 12,
  SellerSpeed = 13,
  SellerMaxLoad = 14,
  SellerLoadingSpeed = 15,
  LoadBySeller = 16,
  NumberOfSeller = 17,
};

// One upgrade line of a site, as the level designer describes it.
struct UpgradeInfo {
  UpgradeType type = UpgradeType::FarmerSpeed;
  std::string upgradeName;
  std::string icon;  // sprite name
  UpgradeType Type() const { return type; }
  const std::string& UpgradeName() const { return upgradeName; }
  const std::string& Icon() const { return icon; }
};

// Everything the upgrade popup can show and buy.
class IUpgradeable {
 public:
  // Virtual, so deleting a site through this interface also runs the site's own destructor.
  virtual ~IUpgradeable() = default;
  virtual std::string Name() const = 0;
  virtual std::string Icon() const = 0;
  virtual const std::vector<UpgradeInfo>& UpgradeInfos() const = 0;
  virtual int UpgradeLevel() const = 0;
  virtual std::string GetUpgradeCurrentValueByType(UpgradeType type) const = 0;
  virtual std::string GetUpgradeAddedValueByType(UpgradeType type) const = 0;
  virtual std::string GetUpgradePrice() const = 0;
  virtual std::string GetAutomationUpgradePrice() const = 0;
  virtual bool CanUpgrade() const = 0;
  virtual bool CanUpgradeAutomation() const = 0;
  virtual void Upgrade() = 0;
  virtual void UpgradeAutomation() = 0;
};
