#pragma once
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "game/save/save_records.h"

class Barn;
class Field;
class FarmField;
class SellerManager;
class TimedResourceField;
class Truck;

// One playable level: a line of sites, a barn, a market and a truck.
class Farm : public engine::Component {
 public:
  using Data = SavedFarm;

  static Farm* Current() { return current_; }

  // Replaces the loaded farm by a new instance of farm template `levelIndex`.
  static void Load(int levelIndex, Data& data);
  void LoadData(Data& data);

  double GetOfflineReward() const;
  // Takes the reward for the time since the last save into the save's offer,
  // once, as the farm loads: a save before the popup opens (a pause, a quit,
  // a purchase) keeps it instead of moving the saved date past it.
  // (A farm left for another farm counts its time away from the moment it was left.)
  void KeepOfflineReward();
  // Whole seconds the farm has been away: since the player left it for another farm when
  // that is how it was left, else since the game was last saved.
  int SecondStrikesLastSavedDateTime() const;
  // Its offline reward has been offered: the time away is counted from the next save on.
  void ClearAwayTime();
  void FastForwardData(int /*elapsedSeconds*/) {}
  void SaveData() {}

  int Index() const { return index; }
  Barn* GetBarn() const { return barn; }
  SellerManager* GetSellerManager() const { return sellerManager; }
  Truck* GetTruck() const { return truck; }
  const std::vector<Field*>& Fields() const { return fields_; }
  const std::vector<FarmField*>& FarmFields() const { return farmFields_; }
  const std::vector<TimedResourceField*>& TimedResourceFields() const { return timedResourceFields_; }
  Data* GetData() const { return data_; }
  int NextFarmFieldToBeUnlocked() const { return nextFarmFieldToBeUnlocked_; }

  // Raised by a site right after it has been bought.
  engine::Event<> FarmLineUnlocked;

  // Design data.
  int index = 0;
  // The in-game view's range along the line (both 0: the scene's own range is kept).
  float cameraMinX = 0.0f;
  float cameraMaxX = 0.0f;
  std::string currentCurrency;
  Barn* barn = nullptr;
  SellerManager* sellerManager = nullptr;
  Truck* truck = nullptr;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnFarmLineUnlocked();

  static inline Farm* current_ = nullptr;
  Data* data_ = nullptr;
  int nextFarmFieldToBeUnlocked_ = 0;
  std::vector<Field*> fields_;
  std::vector<FarmField*> farmFields_;
  std::vector<TimedResourceField*> timedResourceFields_;
  engine::Subscription lineUnlocked_;
};
