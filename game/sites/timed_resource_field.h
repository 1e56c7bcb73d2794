#pragma once
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "game/save/save_records.h"
#include "game/sites/field.h"
#include "game/sites/timed_resources_field_data.h"

namespace engine {
class NavSurface;
}
class Cook;
class Oven;

// A building that cooks recipes on the wall clock. It has three recipe slots,
// each with an oven and, once the slot is open, a cook who carries finished
// dishes to the building's stock. Slot 0 is cooked by hand from the popup;
// every automation purchase automates the next slot (it then restarts by
// itself) and opens the one after it for hand cooking. Upgrading raises the
// value of every dish. Start dates are wall-clock dates kept in the saved
// record, so a recipe keeps cooking while the game is closed.
class TimedResourceField : public Field {
 public:
  using Data = SavedTimedResourceField;
  using RecipeInPreparationData = SavedRecipeInPreparation;

  static constexpr int MaxUpgradeLevel = 800;
  static constexpr int MaxNumberOfAutomation = 3;
  static constexpr int SlotCount = Data::SlotCount;

  TimedResourceField() : Field(MaxUpgradeLevel) {}

  // Hands the building its saved record (kept by reference, changed in place).
  void LoadData(Data& data);
  Data* GetData() const { return data_; }

  // --- what the building shows --------------------------------------------------
  std::string Name() const override;
  std::string Icon() const override;
  std::string TopBackground() const;
  const std::vector<RecipeData>& RecipesData() const;
  // Value of one dish of each slot at the current level.
  const std::array<double, SlotCount>& CurrentRecipePrices() const { return currentRecipePrices_; }
  const std::array<double, SlotCount>& NextRecipePrices() const { return nextRecipePrices_; }
  double UnlockCost() const;
  double CurrentStockValue() const override { return data_ ? data_->currentStock : 0.0; }
  void SetCurrentStockValue(double value) override {
    if (data_) data_->currentStock = value;
  }
  bool IsUnlocked() const override { return data_ && data_->isUnlocked; }
  // At least one slot is automated.
  bool IsAutomatized() const override { return NumberOfRecipeAutomatized() > 0; }
  int NumberOfRecipeAutomatized() const { return data_ ? data_->numberOfRecipeAutomatized : 0; }
  // Slot 0 is cooking (the tutorial waits for it).
  bool IsFirstRecipeLaunched() const { return IsRecipePreparing(0); }
  engine::Transform* UpgradeButtonTransform() const;
  engine::Transform* UnlockButtonTransform() const;
  // The cooks, in spawn order (slot order).
  const std::vector<Cook*>& Cooks() const { return farmers_; }

  // --- recipe slots ---------------------------------------------------------------
  // Slot i is open once i automation steps are bought (slot 0 always).
  bool IsRecipeUnlocked(int index) const;
  bool IsRecipeAutomated(int index) const;
  bool IsRecipePreparing(int index) const;
  // The slot is not cooking.
  bool CanMakeNewRecipe(int index) const;
  // Starts a recipe in the slot now, unless one is cooking there.
  void AddNewRecipeInPreparation(int index);
  // Seconds left: the recipe's time minus the seconds since its start
  // (negative once overdue).
  float GetRemainingTimeForRecipe(int index) const;

  // Raised with the slot index when a recipe finishes / starts cooking.
  engine::Event<int> RecipeCompletedAction;
  engine::Event<int> RecipePreparationAction;

  // --- site operations --------------------------------------------------------------
  // Bound to the label's upgrade button: opens the building's popup once bought.
  void OnClick_ShowUpgradeButton();
  // The building's workers take no taps.
  void OnFarmerTap() override {}
  // The dish value per second of every automated slot but the last one.
  double GetOfflineProductionBySecond() const override;

  // The argument is a slot index: adds one dish of that slot at the current
  // level. A cook calls it when its dish lands on the pile.
  void AddResources(int numberOfResources) override;
  // Takes value from the stock, never below 0.
  void RemoveResource(double value) override;

  // Dish value per second of the open slots, at this level and at the next.
  double CurrentTotalProduction() const;
  double NextTotalProduction() const;

  // Design data.
  std::shared_ptr<const TimedResourcesFieldData> fieldData;
  engine::NavSurface* navSurface = nullptr;  // the cooks' walkable area; built at creation when it has no data
  engine::Template cookTemplate;
  engine::Transform* farmerSpawn = nullptr;  // where cooks appear
  std::vector<Oven*> ovens;                  // one per slot, in slot order
  // The price used while no fieldData is set (builders that only give a price).
  double unlockCost = 1000.0;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  double UnlockPrice() const override { return UnlockCost(); }
  void MarkBought() override { data_->isUnlocked = true; }
  // The ovens, the first cook and the first slot.
  void OnBought() override;

  // The upgrade track's tables: levels raise every dish's value; each
  // automation step automates the next slot (one step per oven, three at most).
  Row UpgradeRow(UpgradeType type) const override;
  int AutomationStepsBought() const override { return NumberOfRecipeAutomatized(); }
  int AutomationStepCount() const override { return std::min(OvenCount(), MaxNumberOfAutomation); }
  void LevelUp(int level) override;
  void BuyAutomationStep(int step) override;
  std::string UpgradeEventName() const override { return "Upgrade:Building_" + Name(); }
  std::string AutomationEventName(int stepsBought) const override {
    return UpgradeEventName() + ":Automation:" + std::to_string(stepsBought);
  }

 private:
  void InstantUnlockedState();
  void InitialiseOvens();
  Cook* SpawnCook(int index);
  void UpdateAllValue();
  void UpdateRecipePrices(int level);
  void RedrawStockPile();
  const RecipeData& RecipeAt(int index) const;
  int OvenCount() const { return static_cast<int>(ovens.size()); }
  double RecipePrice(int index, int level) const { return fieldData ? fieldData->GetRecipePrice(index, level) : 0.0; }
  double UpgradePriceAt(int level) const { return fieldData ? fieldData->GetCurrentUpgradePrice(level) : 0.0; }

  std::vector<Cook*> farmers_;
  std::array<double, SlotCount> currentRecipePrices_{};
  std::array<double, SlotCount> nextRecipePrices_{};
  bool isInitialised_ = false;
  Data* data_ = nullptr;
};
