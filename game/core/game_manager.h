#pragma once
#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/core/purse.h"
#include "game/save/save_container.h"

class Farm;
class GameResources;

enum class GameState { None = 0, Gameplay = 1 };

// Owns the money (the game's one `Purse`), the game state and the choice of
// farm; loads the farm at start and saves the game when the application pauses
// or quits. The screen hears of a farm's entry and exit through `FarmScreen`.
class GameManager : public engine::Component, public Purse {
 public:
  static GameManager* Instance() { return instance_; }

  // Shown when the saved farm is not one of this version's farms.
  static constexpr const char* NewerFarmNotice = "This farm was saved by a newer Fieldline";
  static constexpr const char* NewerFarmNoticeCause = "farm";  // on the engine's notice board

  GameState CurrentState() const { return currentState_; }
  void SetCurrentState(GameState state);

  void EnableInputs();
  void DisableInput();
  bool IsInitialized() const { return isInitialized_; }

  // Asks for another farm; the switch runs behind the transition.
  void SwitchFarm(int index) { SetFarmIndex(index); }
  int FarmCount() const;
  // Whether farm `index` can be played: the first always, another once it is bought.
  bool FarmOpen(int index) const;
  // Buys farm `index` for `price` when the money covers it, and goes there; true when bought.
  bool BuyFarm(int index, double price);
  // Goes to another farm that is open; nothing while a farm loads or for the farm played.
  void TravelTo(int index);
  bool IsSwitching() const { return loading_.IsRunning(); }

  engine::Event<GameState> StateChanged;

  engine::Transform* levelParent = nullptr;  // design data

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void LoadData();
  int FarmIndex() const { return data_->currentFarmIndex; }
  void SetFarmIndex(int value);
  void SaveData();
  void FastForwardData();
  void PlaceFarm(Farm* farm);
  static void FitCamera(const Farm* farm);
  engine::Routine FirstLoad(int index);
  engine::Routine SwitchLoad(int index);

  static inline GameManager* instance_ = nullptr;
  GameState currentState_ = GameState::None;
  GameResources* gameResources_ = nullptr;
  SaveContainer::Progression* data_ = nullptr;
  bool isInitialized_ = false;
  engine::RoutineHandle loading_;
  engine::Subscription moneyShown_;
  engine::Subscription paid_;
};
