#pragma once
#include <string>

#include "engine/event/event.h"
#include "game/sites/upgrade.h"

// The level and automation purchases every upgradeable site shares (crop
// field, timed-resource building, barn, market), written once: the level in
// the site's saved record, the two prices, whether each purchase is open and
// affordable, the purchase itself (pay after the site has changed), the
// analytics events, the price texts, the popup's rows and the upgrade arrow
// that follows the money. A site gives only its tables and formulas through
// the hooks below.
class UpgradeTrack : public IUpgradeable {
 public:
  // One row of the upgrade popup: the line's value now and what the next
  // level adds, both ready to show.
  struct Row {
    std::string current;
    std::string added;
  };

  // Level 1 until the site has its record.
  int UpgradeLevel() const final { return level_ ? *level_ : 1; }
  int MaxLevel() const { return maxLevel_; }
  // The site has its saved record.
  bool HasRecord() const { return level_ != nullptr; }
  double CurrentUpgradePrice() const { return upgradePrice_; }
  double AutomationUpgradePrice() const { return automationPrice_; }
  // Every automation step is bought.
  bool AutomationComplete() const { return AutomationStepsBought() >= AutomationStepCount(); }

  std::string GetUpgradeCurrentValueByType(UpgradeType type) const final { return UpgradeRow(type).current; }
  std::string GetUpgradeAddedValueByType(UpgradeType type) const final { return UpgradeRow(type).added; }
  std::string GetUpgradePrice() const final;
  // "Max" once every automation step is bought.
  std::string GetAutomationUpgradePrice() const final;
  // The site has its record, is below its highest level and the money covers the price.
  bool CanUpgrade() const final;
  // The site has its record, a step is left and the money covers its price.
  bool CanUpgradeAutomation() const final;
  // One level up: the site recomputes (LevelUp), then the price is paid.
  void Upgrade() final;
  // The next automation step: the site buys it (BuyAutomationStep), then it is paid.
  void UpgradeAutomation() final;

 protected:
  explicit UpgradeTrack(int maxLevel) : maxLevel_(maxLevel) {}
  ~UpgradeTrack() override = default;

  // The level field of the site's saved record; nullptr before the record.
  void SetLevelRecord(int* level) { level_ = level; }
  void SetUpgradePrice(double price) { upgradePrice_ = price; }
  void SetAutomationUpgradePrice(double price) { automationPrice_ = price; }

  // Follows the money from now on: the upgrade arrow shows while either
  // purchase is affordable. Shows it once at once.
  void WatchMoney();
  void StopWatchingMoney() { moneyChanged_.Reset(); }
  void RefreshUpgradeArrow() { ShowUpgradeArrow(CanUpgrade() || CanUpgradeAutomation()); }

  // --- what each site gives ------------------------------------------------------
  // The popup row of a line; a line the site does not answer has empty texts.
  virtual Row UpgradeRow(UpgradeType type) const = 0;
  // How many automation steps are bought, and how many there are (one by default).
  virtual int AutomationStepsBought() const = 0;
  virtual int AutomationStepCount() const { return 1; }
  // The level has just become `level`: recompute prices, values and looks.
  virtual void LevelUp(int level) = 0;
  // Buys automation step `step` (counted from 0): mark it in the record,
  // start the automation, set the next step's price.
  virtual void BuyAutomationStep(int step) = 0;
  // The analytics name of the site's purchases, e.g. "Upgrade:Market"; a level
  // up sends "<name>:<level>" (levels up to 10 and every tenth), automation
  // sends AutomationEventName.
  virtual std::string UpgradeEventName() const = 0;
  // "<name>:Automationbought" unless the site names its steps.
  virtual std::string AutomationEventName(int stepsBought) const;
  virtual void ShowUpgradeArrow(bool show) = 0;

  // Row texts in the game's amount style.
  static std::string MoneyValue(double value, const char* suffix = "");
  static std::string Gain(double value, const char* suffix = "");

 private:
  int* level_ = nullptr;
  int maxLevel_;
  double upgradePrice_ = 0.0;
  double automationPrice_ = 0.0;
  engine::Subscription moneyChanged_;
};
