/*
 * Works out a field's prices and its plot and farmer counts from the level alone, prices by
 * compound growth and counts from step tables.
 */
#include "game/sites/farm_field_data.h"

#include <array>
#include <cmath>

#include "game/core/rounding.h"

namespace {

constexpr std::array<int, 8> PlotSteps{10, 25, 100, 200, 400, 500, 700, 800};
constexpr std::array<int, 6> FarmerSteps{25, 50, 100, 300, 600, 800};

// One for level 1, plus one for every step already reached.
template <std::size_t N>
int CountFrom(const std::array<int, N>& steps, int level) {
  // Level 100 reaches the plot steps 10, 25 and 100, giving 1 + 3 = 4.
  int count = 1;
  for (int step : steps) count += level >= step ? 1 : 0;
  return count;
}

}  // namespace

double FarmFieldData::GetCurrentUpgradePrice(int level) const {
  // Level 1 costs the base price itself; from 100, level 2 costs 116.
  return RoundHalfEven(basePrice * std::pow(1.16, level - 1), 1);
}

double FarmFieldData::GetCurrentResourcePrice(int level) const {
  return RoundHalfEven(baseResourcePrice * std::pow(1.1, level - 1), 1);
}

int FarmFieldData::GetNumberOfPlot(int level) { return CountFrom(PlotSteps, level); }

int FarmFieldData::GetNumberOfFarmer(int level) { return CountFrom(FarmerSteps, level); }
