#pragma once
#include <array>
#include <optional>
#include <vector>

#include "engine/time/date_time.h"

// The saved records of the sites, the barn, the market and the farm. Each is
// reached through the class that owns it (FarmField::Data, Barn::Data …);
// they are declared here so the save code needs none of those classes.

struct SavedRecipeInPreparation {  // TimedResourceField::RecipeInPreparationData
  engine::DateTime startDate{};    // the zero date until a recipe starts
  bool isWorking = false;
};

struct SavedFarmField {  // FarmField::Data
  bool isUnlocked = false;
  bool isAutomatized = false;
  int upgradeLevel = 1;
  double currentStock = 0.0;
  int numberOfPlotUnlocked = 1;
};

struct SavedTimedResourceField {  // TimedResourceField::Data
  static constexpr int SlotCount = 3;
  bool isUnlocked = false;
  int numberOfRecipeAutomatized = 0;
  // Empty slots until the building first loads the record.
  std::array<std::optional<SavedRecipeInPreparation>, SlotCount> recipesInPreparationData{};
  int upgradeLevel = 1;
  double currentStock = 0.0;
};

struct SavedBarn {  // Barn::Data
  int upgradeLevel = 1;
  bool isAutomatized = false;
  double load = 0.0;
};

struct SavedSellerManager {  // SellerManager::Data
  int upgradeLevel = 1;
  bool isAutomatized = false;
};

struct SavedFarm {  // Farm::Data
  SavedBarn barnData;
  SavedSellerManager sellersData;
  std::vector<SavedFarmField> farmFieldsData;
  std::vector<SavedTimedResourceField> timedResourceFieldsData;
  // A farm after the first is played once bought (the first is always open). Both keys are
  // written only when they say something, so a save of the first farm alone reads as before.
  bool isUnlocked = false;
  // When the player left this farm for another: it earns its offline reward from then until
  // the player comes back. None while it is played (or never left).
  std::optional<engine::DateTime> leftDateTime;
};
