#pragma once
#include <string>
#include <vector>

// Design data of one kind of crop field (names and prices), shared by every
// field of that kind. It also holds the price formulas and the levels at
// which a field gains a plot or a farmer. Levels count from 1.
struct FarmFieldData {
  // Levels at which a plot or a farmer is added. Kept for the designer's
  // reference: the counting rules below use the same levels as fixed steps.
  std::vector<int> boostsLevel{10, 25, 50, 100, 200, 300, 400, 500, 600, 700, 800};
  std::string id;
  std::string uiTextName;              // the field's display name
  double basePrice = 0.0;              // price of the field, base of the upgrade prices
  double baseResourcePrice = 0.0;      // value of one harvest at level 1
  double automationUpgradePrice = 0.0;
  std::string icon;                    // sprite name

  const std::string& ID() const { return id; }
  const std::string& UITextName() const { return uiTextName; }
  double BasePrice() const { return basePrice; }
  double BaseResourcePrice() const { return baseResourcePrice; }
  double AutomationUpgradePrice() const { return automationUpgradePrice; }

  // Price of reaching `level`: basePrice × 1.16^(level − 1), to 1 decimal.
  double GetCurrentUpgradePrice(int level) const;
  // Value of one harvest at `level`: baseResourcePrice × 1.1^(level − 1), to 1 decimal.
  double GetCurrentResourcePrice(int level) const;
  // Open plots at `level`: 1, then one more at 10, 25, 100, 200, 400, 500, 700 and 800.
  static int GetNumberOfPlot(int level);
  // Farmers at `level`: 1, then one more at 25, 50, 100, 300, 600 and 800.
  static int GetNumberOfFarmer(int level);
};
