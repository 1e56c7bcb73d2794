#include "game/core/game_manager.h"

#include <algorithm>
#include <limits>

#include "engine/app/application.h"
#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tween_manager.h"
#include "game/core/farm.h"
#include "game/core/farm_screen.h"
#include "game/core/game_resources.h"
#include "game/input/camera_controller.h"
#include "game/input/input_manager.h"
#include "game/save/save_manager.h"

void GameManager::Awake() {
  instance_ = this;
  RegisterPurse();
  // The counter shows the money before anyone else hears of the change; every paid purchase
  // is saved at the end of its frame.
  moneyShown_ = MoneyChanged.Subscribe([this] { FarmScreen::MoneyShown.Invoke(Money()); });
  paid_ = Paid.Subscribe([] { SaveManager::RequestPurchaseSave(); });
  engine::Application::SetTargetFrameRate(60);
  engine::Application::SetVSyncCount(0);
  gameResources_ = GameResources::Instance();
}

void GameManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
  UnregisterPurse();
}

void GameManager::Start() { LoadData(); }

void GameManager::SetCurrentState(GameState state) {
  if (state == currentState_) return;
  // The state is stored before the event goes out, so a listener that reads CurrentState sees the
  // new value.
  currentState_ = state;
  StateChanged.Invoke(state);
}

void GameManager::EnableInputs() {
  if (InputManager* input = InputManager::Instance()) input->SetEnabled(true);
  FarmScreen::TapsEnabled.Invoke(true);
}

void GameManager::DisableInput() {
  if (InputManager* input = InputManager::Instance()) input->SetEnabled(false);
  FarmScreen::TapsEnabled.Invoke(false);
}

void GameManager::LoadData() {
  if (!SaveManager::SaveContainer()) {
    engine::Log::Error("No saved game to play: the scene has no save manager");
    return;
  }
  data_ = &SaveManager::SaveContainer()->progression;
  BindMoney(&data_->money);
  FarmScreen::MoneyShown.Invoke(data_->money);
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

int GameManager::FarmCount() const { return gameResources_ ? static_cast<int>(gameResources_->Farms().size()) : 0; }

bool GameManager::FarmOpen(int index) const {
  if (index == 0) return true;
  if (!data_ || index < 0 || index >= FarmCount() || static_cast<std::size_t>(index) >= data_->farmsData.size()) {
    return false;
  }
  return data_->farmsData[static_cast<std::size_t>(index)].isUnlocked;
}

bool GameManager::BuyFarm(int index, double price) {
  if (!data_ || index <= 0 || index >= FarmCount() || FarmOpen(index) || !HasEnoughMoney(price)) return false;
  if (loading_.IsRunning()) return false;
  DecreaseMoney(price);
  data_->farmsData[static_cast<std::size_t>(index)].isUnlocked = true;
  // The purchase and the journey are saved together by the switch.
  SetFarmIndex(index);
  return true;
}

void GameManager::TravelTo(int index) {
  if (!FarmOpen(index) || loading_.IsRunning()) return;
  SetFarmIndex(index);
}

void GameManager::SetFarmIndex(int value) {
  const int farmCount = FarmCount();
  if (value < 0 || value >= farmCount) return;
  if (Farm::Current() && data_->currentFarmIndex == value) return;
  if (Farm::Current()) {
    // The farm left keeps working: it earns its offline reward from now until the player comes
    // back. Saved at once with the new farm's index, so a kill from here on starts on the new
    // farm and loses nothing of the old one.
    const int left = data_->currentFarmIndex;
    if (left >= 0 && static_cast<std::size_t>(left) < data_->farmsData.size()) {
      data_->farmsData[static_cast<std::size_t>(left)].leftDateTime = engine::Clock::Now();
    }
  }
  data_->currentFarmIndex = value;
  if (!Farm::Current()) {
    loading_ = StartRoutine(FirstLoad(value));
  } else {
    SaveManager::ForceSave();
    loading_ = StartRoutine(SwitchLoad(value));
  }
}

void GameManager::FitCamera(const Farm* farm) {
  // Each farm's line has its own length: the view goes from its market to its end.
  CameraController* camera = CameraController::Instance();
  if (!farm || !camera || !(farm->cameraMaxX > farm->cameraMinX)) return;
  camera->cameraMinBounds.x = farm->cameraMinX;
  camera->cameraMaxBounds.x = farm->cameraMaxX;
}

void GameManager::PlaceFarm(Farm* farm) {
  if (!farm) return;
  if (levelParent) farm->transform().SetParent(levelParent, true);
  // Zeroed after the parenting, so the farm ends up at the origin of levelParent wherever it was
  // created.
  farm->transform().SetLocalPosition({0, 0, 0});
}

engine::Routine GameManager::FirstLoad(int index) {
  FarmScreen::CoverStep.Invoke(FarmScreen::Cover::AtOnce);
  Farm::Load(index, data_->farmsData[static_cast<std::size_t>(index)]);
  if (Farm* farm = Farm::Current()) farm->KeepOfflineReward();
  FitCamera(Farm::Current());
  if (CameraController* camera = CameraController::Instance()) camera->ResetCamera();
  PlaceFarm(Farm::Current());
  FarmScreen::FarmBegin.Invoke(Farm::Current());
  co_await engine::WaitForSeconds(0.5f);
  if (currentState_ != GameState::Gameplay) SetCurrentState(GameState::Gameplay);
  // The farm plays from here: a tap (on what the tutorial's hand shows, say)
  // reaches it through the cover's last moments and its fade.
  FarmScreen::CoverStep.Invoke(FarmScreen::Cover::LetTapsThrough);
  co_await engine::WaitForSeconds(0.35f);
  FarmScreen::CoverStep.Invoke(FarmScreen::Cover::Lift);
  if (CameraController* camera = CameraController::Instance()) camera->ShowInGameCamera();
  FarmScreen::FarmShown.Invoke(Farm::Current());
}

engine::Routine GameManager::SwitchLoad(int index) {
  FarmScreen::FarmEnd.Invoke(Farm::Current());
  engine::Engine::Current().Tweens().KillAll(false);
  FarmScreen::CoverStep.Invoke(FarmScreen::Cover::FadeIn);
  co_await engine::WaitForSeconds(0.5f);
  Farm::Load(index, data_->farmsData[static_cast<std::size_t>(index)]);
  if (Farm* farm = Farm::Current()) farm->KeepOfflineReward();
  FitCamera(Farm::Current());
  if (CameraController* camera = CameraController::Instance()) {
    camera->ResetCamera();
    camera->ShowLineStart();  // the new farm is first seen from its first site
  }
  PlaceFarm(Farm::Current());
  FarmScreen::FarmBegin.Invoke(Farm::Current());
  co_await engine::WaitForSeconds(1.0f);
  if (CameraController* camera = CameraController::Instance()) camera->ShowInGameCamera();
  FarmScreen::CoverStep.Invoke(FarmScreen::Cover::Lift);
  if (currentState_ != GameState::Gameplay) SetCurrentState(GameState::Gameplay);
  EnableInputs();
  if (InputManager* input = InputManager::Instance()) input->Clear();
  FarmScreen::FarmShown.Invoke(Farm::Current());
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
  // Without a current farm there is no level in play, and nothing is written.
  if (Farm::Current()) SaveManager::ForceSave();
}

void GameManager::FastForwardData() {
  Farm* farm = Farm::Current();
  if (!farm || !data_) return;
  farm->FastForwardData(SaveManager::SecondsSinceLastSave());
}
