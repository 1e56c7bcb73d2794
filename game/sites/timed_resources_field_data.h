#pragma once
#include <string>
#include <vector>

#include "game/sites/recipe_data.h"

// Design data of one timed-resource building: its names and pictures, its
// three recipes, its price and the prices of its three automation steps. It
// also holds the price formulas. Levels count from 1.
struct TimedResourcesFieldData {
  static constexpr int RecipeCount = 3;

  std::string uiTextName;     // the building's display name
  std::string banner;         // the building's picture in the popup
  std::string topBackground;  // header picture of the popup
  std::vector<RecipeData> recipes = std::vector<RecipeData>(RecipeCount);  // slots 0, 1 and 2
  double unlockCost = 0.0;    // price of the building, base of its upgrade prices
  std::vector<double> automationUpgradeCosts = std::vector<double>(RecipeCount, 0.0);

  // Price of reaching `level`: unlockCost × 1.2^(level − 1), to 1 decimal.
  double GetCurrentUpgradePrice(int level) const;
  // Value of one dish of recipe `index` at `level`: its basePrice × 1.1^(level − 1),
  // to 1 decimal; 0 for a recipe the design does not have.
  double GetRecipePrice(int index, int level) const;
};
