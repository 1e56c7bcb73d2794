#include "game/content/timed_builder.h"

#include "game/content/build_parts.h"

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "game/animation/idle_behaviour.h"
#include "game/animation/prop_animation.h"
#include "game/input/world_button.h"
#include "game/sites/oven.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/cook.h"
#include "game/workers/item_object.h"

namespace content {

namespace {

using engine::GameObject;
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

// BuildTimedResourcesPopup lives in popup_builder.cpp: the building's popup is
// the upgrade popup with a header and recipe cards, built from the same parts.

}  // namespace content
