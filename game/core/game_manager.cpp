#include "game/core/game_manager.h"

#include <algorithm>
#include <limits>

#include "engine/app/application.h"
#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/input/event_system.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tween_manager.h"
#include "game/core/farm.h"
#include "game/core/game_resources.h"
#include "game/input/camera_controller.h"
#include "game/input/input_manager.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_transition.h"

void GameManager::Awake() {
  instance_ = this;
  engine::Application::SetTargetFrameRate(60);
  engine::Application::SetVSyncCount(0);
  gameResources_ = GameResources::Instance();
  uiManager_ = UIManager::Instance();
}

void GameManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void GameManager::Start() { LoadData(); }

void GameManager::SetCurrentState(GameState state) {
  if (state == currentState_) return;
  currentState_ = state;
  StateChanged.Invoke(state);
}

bool GameManager::HasEnoughMoney(double value) const { return value <= Money(); }

void GameManager::IncreaseMoney(double amount) {
  const double a = amount > 0.0 ? amount : 0.0;
  // Saturates: money past the largest double stays the largest double, so
  // it is never infinite (which no save could hold).
  data_->money = std::min(data_->money + a, std::numeric_limits<double>::max());
  if (uiManager_ && uiManager_->MoneyItem()) uiManager_->MoneyItem()->SetCount(data_->money);
  MoneyChanged.Invoke();
}

void GameManager::DecreaseMoney(double amount) {
  const double a = amount > 0.0 ? amount : 0.0;
  data_->money -= a;
  if (uiManager_ && uiManager_->MoneyItem()) uiManager_->MoneyItem()->SetCount(data_->money);
  MoneyChanged.Invoke();
  // Every paid purchase comes through here: the purchase is saved at the end of the frame.
  SaveManager::RequestPurchaseSave();
}

void GameManager::EnableInputs() {
  if (InputManager* input = InputManager::Instance()) input->SetEnabled(true);
  if (uiManager_) uiManager_->EventSystem().SetEnabled(true);
}

void GameManager::DisableInput() {
  if (InputManager* input = InputManager::Instance()) input->SetEnabled(false);
  if (uiManager_) uiManager_->EventSystem().SetEnabled(false);
}

void GameManager::LoadData() {
  if (!SaveManager::SaveContainer()) {
    engine::Log::Error("No saved game to play: the scene has no save manager");
    return;
  }
  data_ = &SaveManager::SaveContainer()->progression;
  if (uiManager_ && uiManager_->MoneyItem()) uiManager_->MoneyItem()->SetCount(data_->money);
  const std::size_t farmCount = gameResources_ ? gameResources_->Farms().size() : 0;
  while (data_->farmsData.size() < farmCount) data_->farmsData.emplace_back();

  if (Farm* placed = Farm::Current(); !placed) {
    if (data_->currentFarmIndex < 0 || static_cast<std::size_t>(data_->currentFarmIndex) >= farmCount) {
      // A farm this version does not have (saved by a newer one): no farm
      // loads and nothing is saved over it; the player is told, and can
      // still export it from the settings.
      SaveManager::HoldSaves();
      engine::Log::Warning("The saved farm " + std::to_string(data_->currentFarmIndex) +
                           " is not a farm of this version: no farm loaded, saving is off");
      engine::Engine::Current().Notices().Post(NewerFarmNoticeCause, NewerFarmNotice, engine::NoticeSeverity::Warning);
    }
    SetFarmIndex(data_->currentFarmIndex);
  } else if (placed->Index() >= 0 && static_cast<std::size_t>(placed->Index()) < data_->farmsData.size()) {
    placed->LoadData(data_->farmsData[static_cast<std::size_t>(placed->Index())]);
  }
  isInitialized_ = true;
}

void GameManager::SetFarmIndex(int value) {
  const int farmCount = gameResources_ ? static_cast<int>(gameResources_->Farms().size()) : 0;
  if (value < 0 || value >= farmCount) return;
  if (Farm::Current() && data_->currentFarmIndex == value) return;
  data_->currentFarmIndex = value;
  if (!Farm::Current()) {
    loading_ = StartRoutine(FirstLoad(value));
  } else {
    loading_ = StartRoutine(SwitchLoad(value));
  }
}

void GameManager::PlaceFarm(Farm* farm) {
  if (!farm) return;
  if (levelParent) farm->transform().SetParent(levelParent, true);
  farm->transform().SetLocalPosition({0, 0, 0});
}

engine::Routine GameManager::FirstLoad(int index) {
  UITransition* transition = uiManager_ ? uiManager_->GetUITransition() : nullptr;
  if (transition) transition->InstantShow();
  Farm::Load(index, data_->farmsData[static_cast<std::size_t>(index)]);
  if (Farm* farm = Farm::Current()) farm->KeepOfflineReward();
  if (CameraController* camera = CameraController::Instance()) camera->ResetCamera();
  PlaceFarm(Farm::Current());
  FarmBegin.Invoke(Farm::Current());
  co_await engine::WaitForSeconds(0.5f);
  if (currentState_ != GameState::Gameplay) SetCurrentState(GameState::Gameplay);
  // The farm plays from here: a tap (on what the tutorial's hand shows, say)
  // reaches it through the cover's last moments and its fade.
  if (transition) transition->LetTapsThrough();
  co_await engine::WaitForSeconds(0.35f);
  if (transition) transition->Hide();
  if (CameraController* camera = CameraController::Instance()) camera->ShowInGameCamera();
  if (uiManager_ && uiManager_->UIOfflineReward()) uiManager_->UIOfflineReward()->SetOfflineRewardPopUp(Farm::Current());
}

engine::Routine GameManager::SwitchLoad(int index) {
  FarmEnd.Invoke(Farm::Current());
  engine::Engine::Current().Tweens().KillAll(false);
  UITransition* transition = uiManager_ ? uiManager_->GetUITransition() : nullptr;
  if (transition) transition->Show();
  co_await engine::WaitForSeconds(0.5f);
  Farm::Load(index, data_->farmsData[static_cast<std::size_t>(index)]);
  if (Farm* farm = Farm::Current()) farm->KeepOfflineReward();
  if (CameraController* camera = CameraController::Instance()) camera->ResetCamera();
  PlaceFarm(Farm::Current());
  FarmBegin.Invoke(Farm::Current());
  co_await engine::WaitForSeconds(1.0f);
  if (CameraController* camera = CameraController::Instance()) camera->ShowInGameCamera();
  if (transition) transition->Hide();
  if (currentState_ != GameState::Gameplay) SetCurrentState(GameState::Gameplay);
  EnableInputs();
  if (InputManager* input = InputManager::Instance()) input->Clear();
  if (uiManager_ && uiManager_->UIOfflineReward()) uiManager_->UIOfflineReward()->SetOfflineRewardPopUp(Farm::Current());
}

void GameManager::OnApplicationPause(bool paused) {
  if (!isInitialized_) return;
  if (paused) {
    SaveData();
  } else {
    FastForwardData();
  }
}

void GameManager::OnApplicationQuit() {
  if (isInitialized_) SaveData();
}

void GameManager::SaveData() {
  if (Farm::Current()) SaveManager::ForceSave();
}

void GameManager::FastForwardData() {
  Farm* farm = Farm::Current();
  if (!farm || !data_) return;
  farm->FastForwardData(SaveManager::SecondsSinceLastSave());
}
