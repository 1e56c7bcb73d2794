/*
 * Computes prices that grow by a fixed factor per level, so level 1 gives the base price.
 */
#include "game/sites/timed_resources_field_data.h"

#include <cmath>

#include "game/core/rounding.h"

// With unlockCost 100, level 3 gives 100 × 1.44 = 144.0.
double TimedResourcesFieldData::GetCurrentUpgradePrice(int level) const {
  return RoundHalfEven(unlockCost * std::pow(1.2, level - 1), 1);
}

double TimedResourcesFieldData::GetRecipePrice(int index, int level) const {
  if (index < 0 || index >= static_cast<int>(recipes.size())) return 0.0;
  return RoundHalfEven(recipes[static_cast<std::size_t>(index)].basePrice * std::pow(1.1, level - 1), 1);
}
