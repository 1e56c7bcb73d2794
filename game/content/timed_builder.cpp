#include "game/content/timed_builder.h"

#include "game/content/build_parts.h"

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/animation/idle_behaviour.h"
#include "game/animation/prop_animation.h"
#include "game/input/world_button.h"
#include "game/sites/oven.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_load_bar.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_timed_resource_slot.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/cook.h"
#include "game/workers/item_object.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using parts::Child;
using parts::MeshChild;


// --- the site -------------------------------------------------------------------

// Half the side of a site's square ground, and the margin the cooks keep from its edge.
constexpr float GroundHalf = 4.0f;
constexpr float WalkMargin = 0.2f;
// The ovens stand in a row in front of the building, the cooks wait between
// them and the stock corner.
constexpr float OvenSpacing = 2.4f;
constexpr float OvenZ = -0.2f;
constexpr float CookTargetOffsetZ = -0.9f;
constexpr Vec3 CookSpawn{0.0f, 0.0f, -2.0f};
constexpr float CookSpeed = 3.0f;

// The hand oven's graph: idle, and working while "Work" is on.
std::shared_ptr<engine::AnimatorController> OvenController() {
  static const std::shared_ptr<engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddBool("Work");
    c->SetDefaultState(c->AddState("Idle", "OvenIdle", 1.0f));
    return c;
  }();
  return controller;
}

// One oven: a covered stand while locked; once open, the hand oven or the
// automated one, and the work bench beside it.
Oven* BuildOven(GameObject& site, int index) {
  const float x = OvenSpacing * static_cast<float>(index - 1);
  GameObject* obj = Child(site, "Oven_" + std::to_string(index), Vec3(x, 0.0f, OvenZ));
  Oven* oven = obj->AddComponent<Oven>();
  oven->lockGo = MeshChild(*obj, "Locked", "oven_locked");
  GameObject* open = Child(*obj, "Unlocked");
  oven->unlockGo = open;
  GameObject* manual = MeshChild(*open, "ManualOven", oven->waitingMesh);
  oven->manualOven = manual->AddComponent<PropAnimation>();
  oven->manualOvenMesh = manual->GetComponent<engine::MeshHolder>();
  oven->manualOvenAnimator = manual->AddComponent<engine::Animator>(OvenController());
  GameObject* automated = MeshChild(*open, "AutomatedOven", "oven_auto");
  oven->automatizedOven = automated->AddComponent<PropAnimation>();
  automated->SetActive(false);
  GameObject* bench = MeshChild(*open, "Bench", "bench", Vec3(0.0f, 0.0f, 0.9f), Vec3(0.7f));
  oven->bench = bench->AddComponent<PropAnimation>();
  oven->bench->delay = {0.05f, 0.1f};
  open->SetActive(false);
  oven->cookTarget = &Child(*obj, "CookTarget", Vec3(0.0f, 0.0f, CookTargetOffsetZ))->transform();
  return oven;
}

// A cook, like every walking worker of the farm, carrying a dish.
engine::Template CookTemplate() {
  return engine::Template("Cook", [](GameObject& root) { parts::BuildWorker<Cook>(root, "cook", "dish_pile_0", CookSpeed); });
}

std::shared_ptr<const TimedResourcesFieldData> FieldData(const TimedSiteDesign& design) {
  auto data = std::make_shared<TimedResourcesFieldData>();
  data->uiTextName = design.uiTextName;
  data->banner = design.banner;
  data->topBackground = design.topBackground;
  data->unlockCost = design.unlockCost;
  // Three slots whatever the design lists; a slot it leaves out is worth nothing.
  for (std::size_t i = 0; i < data->recipes.size() && i < design.recipes.size(); ++i) {
    const RecipeDesign& r = design.recipes[i];
    data->recipes[i] = RecipeData{r.nameText, r.productionTime, r.basePrice, r.resourceIcon};
  }
  if (!design.automationUpgradeCosts.empty()) data->automationUpgradeCosts = design.automationUpgradeCosts;
  return data;
}

// --- the popup ----------------------------------------------------------------------

const int kUiLayer = engine::LayerMask::NameToLayer("UI");

constexpr engine::Color kPanel{0.98f, 0.94f, 0.84f, 1.0f};
constexpr engine::Color kHeader{0.55f, 0.33f, 0.18f, 1.0f};
constexpr engine::Color kCard{0.93f, 0.80f, 0.60f, 1.0f};
constexpr engine::Color kLocked{0.45f, 0.42f, 0.40f, 1.0f};
constexpr engine::Color kCook{0.30f, 0.68f, 0.30f, 1.0f};
constexpr engine::Color kFill{0.95f, 0.62f, 0.18f, 1.0f};
constexpr engine::Color kRow{0.90f, 0.85f, 0.74f, 1.0f};
constexpr engine::Color kText{0.25f, 0.16f, 0.10f, 1.0f};
constexpr engine::Color kGain{0.16f, 0.55f, 0.20f, 1.0f};
constexpr engine::Color kBuy{0.20f, 0.55f, 0.85f, 1.0f};
constexpr engine::Color kClose{0.80f, 0.25f, 0.20f, 1.0f};

// A box centred at `position` (pixels from the parent's centre, y up) on the
// 1080 x 1920 reference canvas.
engine::RectTransform* Box(GameObject& parent, const std::string& name, Vec2 position, Vec2 size) {
  GameObject* obj = parent.CreateChild(name);
  obj->SetLayer(kUiLayer);
  auto* rect = obj->AddComponent<engine::RectTransform>();
  rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

engine::RectTransform* Filling(GameObject& parent, const std::string& name) {
  engine::RectTransform* rect = Box(parent, name, Vec2(0.0f), Vec2(0.0f));
  rect->Stretch();
  return rect;
}

engine::Image* AddImage(engine::RectTransform& rect, const engine::Color& color, const std::string& sprite = "",
                        bool raycast = false) {
  engine::Image* image = rect.gameObject().AddComponent<engine::Image>(sprite);
  image->SetColor(color);
  image->SetRaycastTarget(raycast);
  return image;
}

engine::Text* AddText(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, float fontSize,
                      const engine::Color& color = kText,
                      engine::TextAlignment alignment = engine::TextAlignment::Center) {
  engine::RectTransform* rect = Box(parent, name, position, size);
  engine::Text* text = rect->gameObject().AddComponent<engine::Text>();
  text->SetFontSize(fontSize);
  text->SetColor(color);
  text->SetAlignment(alignment);
  text->SetRaycastTarget(false);
  return text;
}

engine::Button* AddButton(engine::RectTransform& rect, const engine::Color& color) {
  AddImage(rect, color, "", true);
  return rect.gameObject().AddComponent<engine::Button>();
}

// Card geometry, in pixels of the panel.
constexpr Vec2 kCardSize{300.0f, 450.0f};
constexpr float kCardsY = 290.0f;
constexpr float kCardSpacing = 320.0f;

UITimedResourceSlot* BuildCard(GameObject& cards, int index) {
  const float x = kCardSpacing * static_cast<float>(index - 1);
  engine::RectTransform* root = Box(cards, "Recipe_" + std::to_string(index), Vec2(x, 0.0f), kCardSize);
  UITimedResourceSlot* card = root->gameObject().AddComponent<UITimedResourceSlot>();
  card->index = index;

  engine::RectTransform* open = Filling(root->gameObject(), "Unlocked");
  AddImage(*open, kCard);
  card->unlockedGo = &open->gameObject();
  card->resourceIcon = AddImage(*Box(open->gameObject(), "Icon", Vec2(0.0f, 125.0f), Vec2(150.0f)), engine::Color::White());
  card->recipeNameText = AddText(open->gameObject(), "Name", Vec2(0.0f, 15.0f), Vec2(280.0f, 70.0f), 38.0f);
  engine::RectTransform* cook = Box(open->gameObject(), "CookButton", Vec2(0.0f, -135.0f), Vec2(260.0f, 150.0f));
  card->button = AddButton(*cook, kHeader);
  card->button->onClick.AddListener([card] { card->OnClick(); });
  engine::RectTransform* waiting = Filling(cook->gameObject(), "WaitToCook");
  AddImage(*waiting, kCook);
  card->waitToCookBackground = &waiting->gameObject();
  engine::RectTransform* fill = Filling(cook->gameObject(), "Fill");
  card->fill = AddImage(*fill, kFill);
  card->fill->SetType(engine::ImageType::Filled);
  card->fill->SetFillMethod(engine::FillMethod::Horizontal);
  card->fill->SetFillOrigin(0);
  card->fill->SetFillAmount(0.0f);
  fill->gameObject().SetActive(false);
  card->topText = AddText(cook->gameObject(), "Top", Vec2(0.0f, 28.0f), Vec2(250.0f, 70.0f), 50.0f, engine::Color::White());
  card->botText = AddText(cook->gameObject(), "Bottom", Vec2(0.0f, -38.0f), Vec2(250.0f, 50.0f), 34.0f, engine::Color::White());
  card->topText->SetText("COOK");

  engine::RectTransform* locked = Filling(root->gameObject(), "Locked");
  AddImage(*locked, kLocked);
  card->lockGo = &locked->gameObject();
  card->resourceIconLock =
      AddImage(*Box(locked->gameObject(), "Icon", Vec2(0.0f, 125.0f), Vec2(150.0f)), engine::Color(0.6f, 0.6f, 0.6f, 1.0f));
  card->recipeNameTextLock =
      AddText(locked->gameObject(), "Name", Vec2(0.0f, 15.0f), Vec2(280.0f, 70.0f), 38.0f, engine::Color::Grey());
  AddText(locked->gameObject(), "Caption", Vec2(0.0f, -135.0f), Vec2(260.0f, 80.0f), 44.0f, engine::Color::White())
      ->SetText("LOCKED");
  locked->gameObject().SetActive(false);
  return card;
}

constexpr int kRowCount = 4;
constexpr float kRowsTopY = 0.0f;
constexpr float kRowSpacing = 118.0f;

UITimedUpgradeRow* BuildRow(GameObject& rows, int i) {
  engine::RectTransform* rect =
      Box(rows, "Row_" + std::to_string(i), Vec2(0.0f, kRowsTopY - kRowSpacing * static_cast<float>(i)), Vec2(900.0f, 104.0f));
  AddImage(*rect, kRow);
  UITimedUpgradeRow* row = rect->gameObject().AddComponent<UITimedUpgradeRow>();
  row->icon = AddImage(*Box(rect->gameObject(), "Icon", Vec2(-395.0f, 0.0f), Vec2(84.0f)), engine::Color::White());
  row->upgradeText = AddText(rect->gameObject(), "Name", Vec2(-180.0f, 0.0f), Vec2(330.0f, 90.0f), 38.0f, kText,
                             engine::TextAlignment::Left);
  row->currentValueText = AddText(rect->gameObject(), "Current", Vec2(120.0f, 0.0f), Vec2(250.0f, 90.0f), 40.0f);
  row->addedValueText = AddText(rect->gameObject(), "Added", Vec2(335.0f, 0.0f), Vec2(200.0f, 90.0f), 40.0f, kGain);
  return row;
}

// A buy button: caption above, price below.
engine::Button* BuildBuyButton(GameObject& panel, const std::string& name, const std::string& caption, float x,
                               engine::Text*& price) {
  engine::RectTransform* rect = Box(panel, name, Vec2(x, -620.0f), Vec2(430.0f, 180.0f));
  engine::Button* button = AddButton(*rect, kBuy);
  AddText(rect->gameObject(), "Caption", Vec2(0.0f, 45.0f), Vec2(400.0f, 60.0f), 40.0f, engine::Color::White())
      ->SetText(caption);
  price = AddText(rect->gameObject(), "Price", Vec2(0.0f, -30.0f), Vec2(400.0f, 80.0f), 52.0f, engine::Color::White());
  return button;
}

}  // namespace

void BuildTimedSiteParts(TimedResourceField& field, GameObject& site, float siteX, const TimedSiteDesign& design) {
  field.fieldData = FieldData(design);
  for (int i = 0; i < TimedResourceField::MaxNumberOfAutomation; ++i) field.ovens.push_back(BuildOven(site, i));

  auto* surface = Child(site, "CookArea")->AddComponent<engine::NavSurface>();
  const float edge = GroundHalf - WalkMargin;
  surface->AddRect(siteX - edge, -edge, siteX + edge, edge);
  surface->Build();
  field.navSurface = surface;
  field.cookTemplate = CookTemplate();
  field.farmerSpawn = &Child(site, "CookSpawn", CookSpawn)->transform();

  if (field.ui && field.ui->upgradeButton) {
    TimedResourceField* building = &field;
    field.ui->upgradeButton->onClick.AddListener([building] { building->OnClick_ShowUpgradeButton(); });
  }
}

void BuildTimedResourcesPopup(GameObject& uiRoot, UIManager& ui) {
  engine::RectTransform* root = Filling(uiRoot, "TimedResourcesPopup");
  UIUpgradeTimedResources* popup = root->gameObject().AddComponent<UIUpgradeTimedResources>();
  // The backdrop dims the farm and takes every touch while the popup is up.
  AddImage(*Filling(root->gameObject(), "Backdrop"), engine::Color(0.0f, 0.0f, 0.0f, 0.6f), "", true);

  engine::RectTransform* panel = Box(root->gameObject(), "Panel", Vec2(0.0f, -20.0f), Vec2(980.0f, 1560.0f));
  AddImage(*panel, kPanel, "", true);
  popup->layout = panel;
  GameObject& body = panel->gameObject();

  engine::RectTransform* header = Box(body, "Header", Vec2(0.0f, 630.0f), Vec2(980.0f, 300.0f));
  popup->topBackground = AddImage(*header, kHeader);
  popup->icon = AddImage(*Box(body, "Icon", Vec2(-355.0f, 600.0f), Vec2(170.0f)), engine::Color::White());
  popup->nameText = AddText(body, "Title", Vec2(60.0f, 600.0f), Vec2(640.0f, 110.0f), 60.0f, engine::Color::White());

  engine::RectTransform* close = Box(body, "CloseButton", Vec2(420.0f, 720.0f), Vec2(120.0f));
  popup->closeButton = AddButton(*close, kClose);
  AddText(close->gameObject(), "X", Vec2(0.0f), Vec2(120.0f), 64.0f, engine::Color::White())->SetText("X");
  popup->closeButton->onClick.AddListener([popup] { popup->Hide(); });

  GameObject& cards = Box(body, "Recipes", Vec2(0.0f, kCardsY), Vec2(960.0f, kCardSize.y))->gameObject();
  for (int i = 0; i < TimedResourceField::SlotCount; ++i) popup->slots.push_back(BuildCard(cards, i));

  GameObject& rows = Box(body, "Upgrades", Vec2(0.0f, -20.0f), Vec2(920.0f, 480.0f))->gameObject();
  for (int i = 0; i < kRowCount; ++i) popup->items.push_back(BuildRow(rows, i));

  popup->upgradeButton = BuildBuyButton(body, "UpgradeButton", "UPGRADE", -235.0f, popup->upgradeText);
  popup->automationUpgradeButton =
      BuildBuyButton(body, "AutomationButton", "AUTOMATE", 235.0f, popup->automationUpgradeText);

  // The tutorial's hand, pointing at the first card's button.
  engine::RectTransform* hand = Box(body, "OnBoardingHand", Vec2(-kCardSpacing + 70.0f, kCardsY - 200.0f), Vec2(130.0f));
  AddImage(*hand, engine::Color::White(), "Hand");
  popup->onBoardingHand = &hand->gameObject();
  popup->onBoardingHand->SetActive(false);

  ui.uiUpgradeTimedResource = popup;
  popup->SetEnabled(false);
  root->gameObject().SetActive(false);
}

}  // namespace content
