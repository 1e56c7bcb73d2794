#include "game/content/game_scene.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/analytics/studio_analytics.h"
#include "game/content/notice_builder.h"
#include "game/content/popup_builder.h"
#include "game/content/timed_builder.h"
#include "game/core/game_manager.h"
#include "game/core/game_resources.h"
#include "game/input/camera_controller.h"
#include "game/input/input_manager.h"
#include "game/input/layer.h"
#include "game/onboarding/onboarding_hand.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_icon_animator.h"
#include "game/ui/ui_farm_switcher.h"
#include "game/ui/ui_feedback.h"
#include "game/ui/ui_hud_bar.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_panel_layout.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_settings_panel.h"
#include "game/ui/ui_transition.h"
#include "game/ui/ui_upgrade.h"

namespace content {

namespace {

// Returns the rect transform rather than the object, because callers position it first; they reach
// the object through gameObject() to add components or children.
engine::RectTransform* UiObject(engine::GameObject& parent, const std::string& name) {
  engine::GameObject* obj = parent.CreateChild(name);
  obj->SetLayer(Layer::UI);
  return obj->AddComponent<engine::RectTransform>();
}

// The screen interface on a portrait reference canvas.
void BuildInterface(engine::GameObject& root) {
  engine::GameObject* ui = root.CreateChild("UI");
  ui->SetLayer(Layer::UI);
  ui->AddComponent<engine::RectTransform>();
  ui->AddComponent<engine::Canvas>();
  UIManager* uiManager = ui->AddComponent<UIManager>();
  // Upright or turned: the canvas's reference and the popups' wide layouts.
  uiManager->panelLayout = ui->AddComponent<UIPanelLayout>();
  uiManager->panelLayout->canvas = ui->GetComponent<engine::Canvas>();

  // The popups first: the bar is drawn over their dimmed backdrops, so the
  // money stays bright and readable while the player buys.
  BuildUpgradePopup(*ui, *uiManager);
  BuildTimedResourcesPopup(*ui, *uiManager);
  BuildOfflineRewardPopup(*ui, *uiManager);
  BuildSettingsPanel(*ui, *uiManager);

  // The bar along the top, sized in points (UIHudBar lays it out): the money
  // counter in the middle and the settings gear at the right end. It catches
  // taps, so nothing of the world under it is touched, but a drag that starts
  // on it still slides the view.
  engine::RectTransform* bar = UiObject(*ui, "HudBar");
  engine::Image* barBack = bar->gameObject().AddComponent<engine::Image>("Box");
  barBack->SetColor(engine::Color::FromBytes(58, 43, 30));
  barBack->SetPassesDrags(true);
  UIHudBar* hud = bar->gameObject().AddComponent<UIHudBar>();
  hud->bar = bar;
  hud->canvas = ui->GetComponent<engine::Canvas>();
  uiManager->hudBar = hud;

  engine::RectTransform* money = UiObject(bar->gameObject(), "Money");
  money->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  money->SetPivot({0.5f, 0.5f});
  money->SetSizeDelta({220.0f, 52.0f});
  UIItem* item = money->gameObject().AddComponent<UIItem>();
  engine::RectTransform* icon = UiObject(money->gameObject(), "Icon");
  icon->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  icon->SetPivot({0.0f, 0.5f});
  icon->SetSizeDelta({44.0f, 44.0f});
  item->icon = icon->gameObject().AddComponent<engine::Image>();
  item->icon->SetSprite("Money");
  item->icon->SetRaycastTarget(false);
  engine::RectTransform* count = UiObject(money->gameObject(), "Count");
  count->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  count->SetPivot({0.5f, 0.5f});
  count->SetAnchoredPosition({26.0f, 0.0f});
  count->SetSizeDelta({-52.0f, 0.0f});
  item->countText = count->gameObject().AddComponent<engine::Text>();
  item->countText->SetFontSize(40.0f);
  item->countText->SetRaycastTarget(false);
  item->iconAnimator = money->gameObject().AddComponent<UIIconAnimator>();
  item->iconAnimator->icon = item->icon;
  uiManager->moneyItem = item;

  // The farm switcher at the left end: hidden until a second farm is bought.
  engine::RectTransform* switcher = UiObject(bar->gameObject(), "FarmSwitcher");
  switcher->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
  switcher->SetPivot({0.0f, 0.5f});
  switcher->SetAnchoredPosition({8.0f, 0.0f});
  switcher->SetSizeDelta({136.0f, 52.0f});  // clear of the money counter, centred in the bar
  engine::Image* switcherBack = switcher->gameObject().AddComponent<engine::Image>("Box");
  switcherBack->SetColor(engine::Color::FromBytes(96, 140, 60));
  engine::RectTransform* switcherText = UiObject(switcher->gameObject(), "Label");
  switcherText->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  switcherText->SetPivot({0.5f, 0.5f});
  switcherText->SetSizeDelta({0.0f, 0.0f});
  UIFarmSwitcher* farmSwitcher = bar->gameObject().AddComponent<UIFarmSwitcher>();
  farmSwitcher->button = &switcher->gameObject();
  farmSwitcher->label = switcherText->gameObject().AddComponent<engine::Text>();
  farmSwitcher->label->SetFontSize(26.0f);
  farmSwitcher->label->SetAlignment(engine::TextAlignment::Center);
  farmSwitcher->label->SetRaycastTarget(false);
  engine::Button* switchButton = switcher->gameObject().AddComponent<engine::Button>();
  switchButton->onClick.AddListener([uiManager, farmSwitcher] {
    // Not while the offline reward waits to be collected: it belongs to the farm on screen.
    const UIOfflineRewardPopup* reward = uiManager->UIOfflineReward();
    if (reward && reward->IsShown()) return;
    if (GameManager* game = GameManager::Instance()) game->TravelTo(farmSwitcher->Target());
  });
  switcher->gameObject().SetActive(false);
  uiManager->farmSwitcher = farmSwitcher;

  engine::RectTransform* gear = UiObject(bar->gameObject(), "Settings");
  gear->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
  gear->SetPivot({1.0f, 0.5f});
  gear->SetAnchoredPosition({-8.0f, 0.0f});
  gear->SetSizeDelta({52.0f, 52.0f});
  gear->gameObject().AddComponent<engine::Image>("Settings");
  engine::Button* gearButton = gear->gameObject().AddComponent<engine::Button>();
  gearButton->onClick.AddListener([uiManager] {
    if (uiManager->settingsPanel) uiManager->settingsPanel->Show();
  });

  BuildGoalStrip(*bar, *uiManager);
  BuildNotice(*bar, *uiManager);

  // Coins and amounts on the move, over the bar and the popups.
  engine::RectTransform* feedback = UiObject(*ui, "Feedback");
  feedback->Stretch();
  feedback->gameObject().AddComponent<UIFeedback>();

  // The full-screen cover, last so that it draws over everything.
  engine::RectTransform* cover = UiObject(*ui, "Transition");
  cover->Stretch();
  engine::Image* black = cover->gameObject().AddComponent<engine::Image>();
  black->SetColor(engine::Color{0.07f, 0.09f, 0.07f, 1.0f});
  UITransition* transition = cover->gameObject().AddComponent<UITransition>();
  transition->group = cover->gameObject().AddComponent<engine::CanvasGroup>();
  uiManager->uiTransition = transition;
  cover->gameObject().SetActive(false);
}

// The main camera, driven by a rig whose in-game view follows the camera
// target along the farm; the controller slides the target within bounds.
void BuildCameras(engine::GameObject& root, const GameSetup& setup) {
  engine::GameObject* cameras = root.CreateChild("Cameras");
  engine::GameObject* target = cameras->CreateChild("CameraTarget");
  engine::GameObject* main = cameras->CreateChild("MainCamera");
  engine::Camera* camera = main->AddComponent<engine::Camera>();
  camera->SetTaggedMain(true);
  camera->SetOrthographicSize(16.0f);
  engine::CameraRig* rig = main->AddComponent<engine::CameraRig>();
  engine::VirtualCamera* inGame = cameras->CreateChild("InGameCamera")->AddComponent<engine::VirtualCamera>();
  inGame->SetFollow(&target->transform());
  inGame->SetOrbit(40.0f, 90.0f, 30.0f);
  inGame->SetOrthographicSize(16.0f);
  engine::VirtualCamera* aerial = cameras->CreateChild("AerialCamera")->AddComponent<engine::VirtualCamera>();
  aerial->SetFollow(&target->transform());
  aerial->SetOrbit(60.0f, 90.0f, 40.0f);
  aerial->SetOrthographicSize(30.0f);
  engine::VirtualCamera* expansion = cameras->CreateChild("ExpansionCamera")->AddComponent<engine::VirtualCamera>();
  expansion->SetOrbit(40.0f, 90.0f, 30.0f);
  expansion->SetOrthographicSize(12.0f);
  rig->SetTriggerCamera("InGame", inGame);
  rig->SetTriggerCamera("Aerial", aerial);
  rig->SetTriggerCamera("ShowExpansion", expansion);
  rig->SetTrigger("InGame");

  CameraController* controller = cameras->AddComponent<CameraController>();
  controller->cameraRig = rig;
  controller->inGameCamera = inGame;
  controller->expansionCamera = expansion;
  controller->mainCamera = camera;
  controller->cameraTarget = &target->transform();
  controller->movSpeed = setup.cameraMoveSpeed;
  controller->swipeResistance = setup.cameraSwipeResistance;
  controller->cameraMinBounds = {setup.cameraMinX, 0.0f};
  controller->cameraMaxBounds = {setup.cameraMaxX, 0.0f};
  controller->aerialCamera = aerial;
  controller->fitScreen = true;
}

// The tutorial's pointing hand, hidden until a step shows it.
OnboardingHand* BuildOnboardingHand(engine::GameObject& root) {
  engine::GameObject* obj = root.CreateChild("OnboardingHand");
  OnboardingHand* hand = obj->AddComponent<OnboardingHand>();
  // Just below what it points at on screen, the finger up at it, clear of
  // the button and the price on it; on a turned screen to its left (below
  // the truck there is no room above the screen's bottom edge).
  hand->staticOffset = engine::Vec3(-2.7f, 0.0f, 0.0f);
  hand->acrossOffset = engine::Vec3(-2.2f, 0.0f, 0.6f);
  hand->hand = obj->CreateChild("Hand");
  engine::Text* glyph = hand->hand->AddComponent<engine::Text>("<sprite name=\"Hand\">");
  glyph->SetFontSize(2.0f);
  glyph->SetAlignment(engine::TextAlignment::Top);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Tap");
  controller->SetDefaultState(controller->AddState("Idle", "Idle", 1.0f));
  hand->animator = obj->AddComponent<engine::Animator>(controller);
  hand->hand->SetActive(false);
  return hand;
}

}  // namespace

// Lets a DesignDataError from the loader pass to the caller. The camera range comes from the first
// farm alone: with five sites there it runs from -26 to 40. Without farms, GameSetup's own
// defaults for the range stay in place.
GameSetup ShippedSetup() {
  const GameDesign design = LoadShippedGame();
  GameSetup setup;
  setup.skipOnboarding = design.skipOnboarding;
  for (const auto& farm : design.farms) setup.farms.push_back(MakeFarmTemplate(farm));
  if (!design.farms.empty()) {
    setup.cameraMinX = design.farms.front().CameraMinX();
    setup.cameraMaxX = design.farms.front().CameraMaxX();
  }
  return setup;
}

engine::GameObject* CreateGame(engine::Scene& scene, const GameSetup& setup) {
  // Comes before the instantiation, whose objects are put on Layer::UI.
  Layer::RegisterNames();
  // setup is captured by reference, so this template must not be kept beyond the call. It is a
  // local that is instantiated below, while the caller's setup is still alive.
  engine::Template game("Game", [&setup](engine::GameObject& root) {
    root.CreateChild("Analytics")->AddComponent<KT::Studio::Analytics::StudioAnalytics>()->publisherInitDelaySeconds =
        setup.analyticsInitDelay;
    root.CreateChild("SaveManager")->AddComponent<SaveManager>();
    root.CreateChild("GameResources")->AddComponent<GameResources>()->farms = setup.farms;

    BuildInterface(root);
    BuildCameras(root, setup);

    root.CreateChild("Input")->AddComponent<InputManager>();
    OnboardingManager* onboarding = root.CreateChild("Onboarding")->AddComponent<OnboardingManager>();
    onboarding->skipOnboarding = setup.skipOnboarding;
    onboarding->hand = BuildOnboardingHand(root);

    // Starts without children; GameManager gets its transform as the parent for levels, which
    // keeps them apart from the managers and the interface.
    engine::GameObject* level = root.CreateChild("Level");
    GameManager* gm = root.CreateChild("GameManager")->AddComponent<GameManager>();
    gm->levelParent = &level->transform();
  });
  return scene.Instantiate(game);
}

}  // namespace content
