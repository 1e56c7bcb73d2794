#include "game/content/game_scene.h"

#include "engine/scene/game_object.h"
#include "game/analytics/studio_analytics.h"
#include "game/core/game_manager.h"
#include "game/core/game_resources.h"
#include "game/input/camera_controller.h"
#include "game/input/input_manager.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_transition.h"

namespace content {

GameSetup ShippedSetup() {
  const GameDesign design = LoadShippedGame();
  GameSetup setup;
  setup.skipOnboarding = design.skipOnboarding;
  for (const auto& farm : design.farms) setup.farms.push_back(MakeFarmTemplate(farm));
  return setup;
}

engine::GameObject* CreateGame(engine::Scene& scene, const GameSetup& setup) {
  engine::Template game("Game", [&setup](engine::GameObject& root) {
    root.CreateChild("Analytics")->AddComponent<KT::Studio::Analytics::StudioAnalytics>();
    root.CreateChild("SaveManager")->AddComponent<SaveManager>();
    root.CreateChild("GameResources")->AddComponent<GameResources>()->farms = setup.farms;

    engine::GameObject* ui = root.CreateChild("UI");
    UIManager* uiManager = ui->AddComponent<UIManager>();
    uiManager->moneyItem = ui->CreateChild("Money")->AddComponent<UIItem>();
    uiManager->uiOfflineRewardPopup = ui->CreateChild("OfflineReward")->AddComponent<UIOfflineRewardPopup>();
    engine::GameObject* transition = ui->CreateChild("Transition");
    uiManager->uiTransition = transition->AddComponent<UITransition>();
    transition->SetActive(false);

    root.CreateChild("Input")->AddComponent<InputManager>();
    root.CreateChild("Camera")->AddComponent<CameraController>();
    root.CreateChild("Onboarding")->AddComponent<OnboardingManager>();

    engine::GameObject* level = root.CreateChild("Level");
    GameManager* gm = root.CreateChild("GameManager")->AddComponent<GameManager>();
    gm->levelParent = &level->transform();
  });
  return scene.Instantiate(game);
}

}  // namespace content
