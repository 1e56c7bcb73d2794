#pragma once
#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/save/save_container.h"

class Farm;
class GameResources;
class UIManager;

enum class GameState { None = 0, Gameplay = 1 };

// Owns the money, the game state and the choice of farm; loads the farm at
// start and saves the game when the application pauses or quits.
class GameManager : public engine::Component {
 public:
  static GameManager* Instance() { return instance_; }

  // Shown when the saved farm is not one of this version's farms.
  static constexpr const char* NewerFarmNotice = "This farm was saved by a newer Fieldline";
  static constexpr const char* NewerFarmNoticeCause = "farm";  // on the engine's notice board

  GameState CurrentState() const { return currentState_; }
  void SetCurrentState(GameState state);

  bool HasEnoughMoney(double value) const;
  void IncreaseMoney(double amount);
  void DecreaseMoney(double amount);
  double Money() const { return data_ ? data_->money : 0.0; }

  void EnableInputs();
  void DisableInput();
  bool IsInitialized() const { return isInitialized_; }

  // Asks for another farm; the switch runs behind the transition.
  void SwitchFarm(int index) { SetFarmIndex(index); }

  engine::Event<GameState> StateChanged;
  engine::Event<Farm*> FarmBegin;
  engine::Event<Farm*> FarmEnd;
  engine::Event<> MoneyChanged;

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
  engine::Routine FirstLoad(int index);
  engine::Routine SwitchLoad(int index);

  static inline GameManager* instance_ = nullptr;
  GameState currentState_ = GameState::None;
  UIManager* uiManager_ = nullptr;
  GameResources* gameResources_ = nullptr;
  SaveContainer::Progression* data_ = nullptr;
  bool isInitialized_ = false;
  engine::RoutineHandle loading_;
};
