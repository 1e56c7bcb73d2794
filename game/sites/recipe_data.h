#pragma once
#include <string>

// One recipe of a timed-resource building, as the level designer describes it.
struct RecipeData {
  std::string nameText;          // shown on the recipe's card
  float productionTime = 60.0f;  // seconds of wall-clock time
  double basePrice = 0.0;        // value of one dish at building level 1
  std::string resourceIcon;      // sprite name

  const std::string& NameText() const { return nameText; }
  float ProductionTime() const { return productionTime; }
  double BasePrice() const { return basePrice; }
  const std::string& ResourceIcon() const { return resourceIcon; }
};
