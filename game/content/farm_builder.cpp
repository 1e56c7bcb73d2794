// Lays out a farm's scene objects from its design: the line of sites along x,
// the barn with the truck's first stop, the market with its counter and
// customers, and the characters' templates.
//
// Sections:
//   sizes and parts
//   crop plots
//   props, labels and sites
//   barn, truck, market
//   the line's ends
//   the farm
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/input/box_collider.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/text.h"
#include "game/animation/animal_step_animator.h"
#include "game/animation/fruit_animator.h"
#include "game/animation/idle_behaviour.h"
#include "game/animation/prop_animation.h"
#include "game/animation/tree_step_animation.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/animation/vegetable_step_animator.h"
#include "engine/audio/sounds.h"
#include "game/content/build_parts.h"
#include "game/content/farm_design.h"
#include "game/content/timed_builder.h"
#include "game/core/farm.h"
#include "game/input/world_button.h"
#include "game/core/farm_sign.h"
#include "game/sites/farm_field.h"
#include "game/sites/farm_field_data.h"
#include "game/sites/plot.h"
#include "game/sites/stock.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/label_card.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/barn.h"
#include "game/workers/customer.h"
#include "game/workers/farmer.h"
#include "game/workers/item_object.h"
#include "game/workers/seller.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Vec3;
using parts::BuildWorker;
using parts::Child;
using parts::LoadBarChild;
using parts::MeshChild;
using parts::TextChild;
using parts::WorkerController;

// --- sizes and parts -----------------------------------------------------------------------------

// Half the side of a site's square ground.
constexpr float GroundHalf = 4.0f;
// The walkable area shared by the barn, the market and their customers.
constexpr float YardMinX = MarketX - 6.0f;
// The sellers' pickup point lies at BarnX - 3, so the yard has to reach the barn for them to walk
// there. On the market side the 6 units leave half a unit beyond the farthest customer entrance,
// at -5.5.
constexpr float YardMaxX = BarnX + 4.5f;

// A button standing in the world: a pad with a collider that clicks.
WorldButton* ButtonChild(GameObject& parent, const std::string& name, const std::string& mesh, const Vec3& localPosition,
                         const Vec3& size) {
  // The pad keeps scale 1, so `size` is the collider's real size and a text hung on the button is
  // not stretched.
  GameObject* obj = MeshChild(parent, name, mesh, localPosition);
  obj->AddComponent<engine::BoxCollider>(Vec3(0.0f), size);
  return obj->AddComponent<WorldButton>();
}

UpgradeArrowAnimation* ArrowChild(GameObject& parent, const Vec3& localPosition) {
  // The arrow bobs along its holder's z: turned a quarter, that is up the
  // screen on a label card (whose z runs across it).
  GameObject* holder = Child(parent, "UpgradeArrowHolder", localPosition);
  holder->transform().SetLocalRotation(engine::EulerToQuat(Vec3(0.0f, 90.0f, 0.0f)));
  GameObject* obj = MeshChild(*holder, "UpgradeArrow", "arrow");
  UpgradeArrowAnimation* arrow = obj->AddComponent<UpgradeArrowAnimation>();
  obj->SetActive(false);
  return arrow;
}

// A pile shown in five steps, from a handful to a heap.
Stock* StockChild(GameObject& parent, const std::string& name, const std::string& mesh, const Vec3& localPosition) {
  GameObject* obj = Child(parent, name, localPosition);
  Stock* stock = obj->AddComponent<Stock>();
  for (int i = 0; i < 5; ++i) {
    // The scales run 0.4, 0.55, 0.7, 0.85 and 1.0, on top of a separate mesh for each step.
    const float s = 0.4f + 0.15f * static_cast<float>(i);
    GameObject* step = MeshChild(*obj, "Step" + std::to_string(i), mesh + "_" + std::to_string(i), Vec3(0.0f), Vec3(s));
    step->SetActive(false);
    // Pushed from smallest to largest, so the index in stockSteps is also the order of size. All
    // steps start hidden.
    stock->stockSteps.push_back(step);
  }
  return stock;
}

std::vector<UpgradeInfo> Lines(const std::vector<UpgradeLineDesign>& design) {
  std::vector<UpgradeInfo> lines;
  // Keeps the design's order, so an index into the result matches the same index in the design.
  for (const auto& l : design) lines.push_back(UpgradeInfo{l.type, l.name, l.icon});
  return lines;
}

std::shared_ptr<engine::AnimatorController> TriggerController(const std::vector<std::string>& triggers,
                                                              const std::string& clip, float clipLength) {
  // A new controller for each call, unlike the shared worker and animal ones, since triggers and
  // clip differ by owner.
  auto c = std::make_shared<engine::AnimatorController>();
  for (const auto& t : triggers) c->AddTrigger(t);
  const int idle = c->AddState("Idle", "Idle", 1.0f);
  c->SetDefaultState(idle);
  // An empty clip name registers no clip; the market uses this for a controller that has just a
  // trigger.
  if (!clip.empty()) c->AddClip(clip, clipLength);
  return c;
}

engine::Template FarmerTemplate() {
  // The builder captures nothing, so the template does not depend on the design that was being
  // read when it was made.
  return engine::Template("Farmer", [](GameObject& root) {
    Farmer* farmer = BuildWorker<Farmer>(root, "farmer", "crate", 3.5f);
    farmer->waitingFX = MeshChild(root, "WaitingFX", "waiting_marker", Vec3(0.0f, 2.4f, 0.0f));
  });
}

engine::Template SellerTemplate() {
  return engine::Template("Seller", [](GameObject& root) { BuildWorker<Seller>(root, "seller", "crate", 3.5f); });
}

// --- crop plots ----------------------------------------------------------------

std::string CropMesh(const FieldKindDesign& kind, int step) { return kind.id + "_step" + std::to_string(step); }

void BuildVegetable(GameObject& crop, const FieldKindDesign& kind) {
  auto* veg = crop.AddComponent<VegetableStepAnimator>();
  // The list index is the growth step. An id of \"corn\" would give corn_step0, corn_step1 and
  // corn_step2, and the animator starts its ripe loop at step 2.
  veg->stepMeshes = {CropMesh(kind, 0), CropMesh(kind, 1), CropMesh(kind, 2)};
  // The holder has its own child, so the pops and shakes leave the crop object's transform alone.
  // It starts without a mesh id; the animator sets one when a step is shown.
  veg->mesh = Child(crop, "Mesh")->AddComponent<engine::MeshHolder>();
}

void BuildTree(GameObject& crop, const FieldKindDesign& kind) {
  // The component's Awake gathers the FruitAnimators among its children, so the branches built
  // below have to exist by the time it runs.
  auto* tree = crop.AddComponent<TreeStepAnimation>();
  GameObject* crown = MeshChild(crop, "Tree", kind.id + "_tree");
  // This is the part that shakes. The fruits hang below it, so they swing with the crown.
  tree->tree = &crown->transform();
  const Vec3 spots[] = {{0.35f, 1.3f, 0.2f}, {-0.3f, 1.5f, -0.25f}, {0.05f, 1.7f, 0.35f}};
  int i = 0;
  for (const Vec3& p : spots) {
    GameObject* branch = Child(*crown, "Fruit" + std::to_string(i++), p);
    auto* fruit = branch->AddComponent<FruitAnimator>();
    fruit->stepMeshes = {CropMesh(kind, 0), CropMesh(kind, 1), CropMesh(kind, 2)};
    // The bud is an object of its own beside the fruit's mesh holder: step 0 shows the bud, and
    // later steps show the holder's mesh.
    fruit->firstStep = MeshChild(*branch, "Bud", kind.id + "_bud");
    fruit->fruitMesh = Child(*branch, "Fruit")->AddComponent<engine::MeshHolder>();
  }
}

std::shared_ptr<engine::AnimatorController> AnimalController() {
  // One controller serves the three step bodies of every animal, and is made when the first animal
  // is built.
  static const std::shared_ptr<engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddTrigger("Tap");
    c->SetDefaultState(c->AddState("Idle", "Idle", 1.0f));
    return c;
  }();
  return controller;
}

void BuildAnimal(GameObject& crop, const FieldKindDesign& kind) {
  auto* animal = crop.AddComponent<AnimalStepAnimator>();
  for (int step = 0; step < 3; ++step) {
    GameObject* go = MeshChild(crop, "Step" + std::to_string(step), CropMesh(kind, step));
    go->AddComponent<engine::Animator>(AnimalController());
    // Animals have a whole object for each step instead of one swapped mesh, so the push order has
    // to follow the steps.
    animal->stepsGo.push_back(go);
  }
  animal->canWalk = true;
  // No coordinate goes beyond 1, which is less than the 2.2 and 1.9 between neighbouring plots.
  animal->walkingTargetVectors = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {-1, 0, 0}};
  animal->walkingSpeed = 0.6f;
}

// One plot: a locked patch, an open patch and the crop growing on it.
void BuildPlot(GameObject& parent, int i, const Vec3& localPosition, const FieldKindDesign& kind) {
  GameObject* obj = Child(parent, "Plot_" + std::to_string(i), localPosition);
  Plot* plot = obj->AddComponent<Plot>();
  plot->lockGo = MeshChild(*obj, "Locked", "plot_locked");
  plot->unlockGo = MeshChild(*obj, "Open", kind.crop == CropKind::Animal ? "pen" : "plot_soil");
  // The crop sits under the open patch, so it is hidden together with the patch while that is
  // inactive.
  GameObject* crop = Child(*plot->unlockGo, "Crop");
  // There is no default case: a new crop kind without a branch here would give a plot with an
  // empty crop object.
  switch (kind.crop) {
    case CropKind::Vegetable:
      BuildVegetable(*crop, kind);
      break;
    case CropKind::Tree:
      BuildTree(*crop, kind);
      break;
    case CropKind::Animal:
      BuildAnimal(*crop, kind);
      break;
  }
  // The effects hang on the plot rather than the crop, so the crop's scaling and shaking do not
  // move them. The ripe one sits higher, at 0.6 against 0.3.
  GameObject* fx = Child(*obj, "TapFX", Vec3(0.0f, 0.3f, 0.0f));
  plot->tapParticlesStep1.push_back(fx->AddComponent<TapParticles>());
  plot->tapParticlesStep2.push_back(Child(*obj, "RipeFX", Vec3(0.0f, 0.6f, 0.0f))->AddComponent<TapParticles>());
}

// --- props, labels and sites ---------------------------------------------------------------------

// A decoration that pops in or out: the animated object keeps scale 1 (the
// pop ends there), its mesh below it carries the shape.
PropAnimation* Prop(GameObject& parent, const std::string& name, const std::string& mesh, const Vec3& localPosition,
                    const Vec3& scale = Vec3(1.0f), engine::Vec2 delay = {0.0f, 0.0f}) {
  GameObject* obj = Child(parent, name, localPosition);
  // The shape's scale goes on the mesh child because Show() ends at scale 1 on the prop itself; a
  // scale of 8 set there would be lost after the first pop.
  MeshChild(*obj, "Mesh", mesh, Vec3(0.0f), scale);
  PropAnimation* prop = obj->AddComponent<PropAnimation>();
  prop->delay = delay;
  return prop;
}

// Decorations that pop in or out when the site is bought. Both roots stay
// active: loading and buying show and hide the props themselves.
void BuildProps(Field& field, GameObject& site, const std::string& forSale, const std::string& bought) {
  GameObject* hide = Child(site, "ToHide");
  Prop(*hide, "Sign", forSale, Vec3(0.0f, 0.0f, -1.0f));
  // The small random delays let the bush and rock leave slightly apart from the sign, which has
  // none.
  Prop(*hide, "Bush", "bush", Vec3(-2.5f, 0.0f, 2.0f), Vec3(1.0f), {0.0f, 0.1f});
  Prop(*hide, "Rock", "rock", Vec3(2.5f, 0.0f, 2.5f), Vec3(1.0f), {0.0f, 0.1f});
  GameObject* show = Child(site, "ToShow");
  // The fence is stretched across the whole site, 2 * 4 = 8 units, and stands 0.2 inside the back
  // edge at z 3.8.
  Prop(*show, "FenceBack", "fence", Vec3(0.0f, 0.0f, GroundHalf - 0.2f), Vec3(2 * GroundHalf, 1.0f, 1.0f));
  Prop(*show, "Decoration", bought, Vec3(-GroundHalf + 0.6f, 0.0f, GroundHalf - 0.8f), Vec3(1.0f), {0.05f, 0.15f});
  field.toHide = &hide->transform();
  field.toShow = &show->transform();
}

// The label cards' texts (world units): the stock and the level stand 14
// points high or more wherever the view is fitted, a phone's or a window's.
constexpr float kCardText = 0.7f;
constexpr float kCardSmallText = 0.68f;
const engine::Color kCardInk = engine::Color::FromBytes(58, 43, 30);

// A flat card on the ground beside a site (or the barn, the market) that
// turns with the view; `attach` is the point of the site's edge it stands
// out from. Everything of the label goes on it, placed with LabelCard::At.
GameObject* CardChild(GameObject& parent, const std::string& name, const Vec3& attach, float width, float height) {
  GameObject* obj = Child(parent, name);
  LabelCard* card = obj->AddComponent<LabelCard>();
  card->width = width;
  card->height = height;
  card->attach = attach;
  card->Turn(false);
  return obj;
}

// The card's face, under whichever look the site shows.
void CardBack(GameObject& parent, float width, float height) {
  MeshChild(parent, "Back", "label_card", Vec3(0.0f), Vec3(height * LabelCard::Depth, 1.0f, width));
}

// The site's number as a small dark badge in the card's top-left corner.
engine::Text* Badge(GameObject& card, float width, float height) {
  const float u = -width * 0.5f + 0.65f, v = height * 0.5f - 0.6f;
  MeshChild(card, "Badge", "label_badge", LabelCard::At(u, v, 0.05f));
  engine::Text* index = TextChild(card, "Index", LabelCard::At(u, v, 0.15f), kCardSmallText);
  return index;
}

// A card text that starts at `u` and reads rightwards, dark on the card.
engine::Text* CardText(GameObject& card, const std::string& name, float u, float v, float size) {
  engine::Text* text = TextChild(card, name, LabelCard::At(u, v, 0.12f), size);
  text->SetAlignment(engine::TextAlignment::Left);
  text->SetColor(kCardInk);
  return text;
}

// A button lying on the card, `w` x `h` on screen, centred at (u, v).
WorldButton* CardButton(GameObject& card, const std::string& name, const std::string& mesh, float u, float v, float w,
                        float h) {
  return ButtonChild(card, name, mesh, LabelCard::At(u, v, 0.1f), Vec3(h * LabelCard::Depth, 0.5f, w));
}

constexpr float kCardWidth = 5.0f;
constexpr float kCardHeight = 4.4f;

// The label beside a site: a card with its number as a badge, the unlock
// button with its price while it is for sale, and once bought the stock with
// the resource's picture and the upgrade button with the level on it.
UIFarmField* BuildLabel(GameObject& site) {
  const float w = kCardWidth, h = kCardHeight;
  GameObject* label = CardChild(site, "Label", Vec3(0.0f, 0.0f, GroundHalf + 0.1f), w, h);
  UIFarmField* ui = label->AddComponent<UIFarmField>();
  ui->index = Badge(*label, w, h);
  GameObject* locked = Child(*label, "Locked");
  ui->lockedCanvas = locked;
  CardBack(*locked, w, h);
  ui->unlockButton = CardButton(*locked, "UnlockButton", "button_unlock", 0.0f, -0.55f, 4.4f, 2.6f);
  ui->costText = TextChild(ui->unlockButton->gameObject(), "Cost", Vec3(0.0f, 0.4f, 0.0f), kCardText);
  ui->unlockButton->gameObject().SetActive(false);
  GameObject* unlocked = Child(*label, "Unlocked");
  ui->unlockedCanvas = unlocked;
  CardBack(*unlocked, w, h);
  ui->upgradeButton = CardButton(*unlocked, "UpgradeButton", "button_upgrade", -0.3f, -1.15f, 3.4f, 1.7f);
  ui->arrow = ArrowChild(*unlocked, LabelCard::At(1.85f, -1.15f, 0.3f));
  ui->levelText = TextChild(ui->upgradeButton->gameObject(), "Level", Vec3(0.0f, 0.4f, 0.0f), kCardSmallText);
  // The badge of a stock piling up past the truck, in the top-right corner.
  GameObject* pile = Child(*unlocked, "PileBadge", LabelCard::At(w * 0.5f - 0.65f, h * 0.5f - 0.6f, 0.0f));
  MeshChild(*pile, "Disc", "label_alert", Vec3(0.0f, 0.05f, 0.0f));
  TextChild(*pile, "Mark", Vec3(0.0f, 0.15f, 0.0f), kCardSmallText)->SetText("!");
  ui->pileBadge = pile;
  // The stock line: the resource's picture, then the value.
  ui->stockValueGo = Child(*unlocked, "Stock", LabelCard::At(-w * 0.5f + 0.25f, 0.5f, 0.12f));
  ui->stockIcon = TextChild(*ui->stockValueGo, "Resource", LabelCard::At(0.35f, 0.0f), kCardText);
  ui->stockText = CardText(*ui->stockValueGo, "Value", 0.85f, 0.0f, kCardText);
  return ui;
}

// What every site has: ground, the stock corner, the truck stop, the label.
void BuildSiteCommon(Field& field, GameObject& site, float x, const std::string& stockMesh) {
  // Height 0.2 centred at -0.1 puts the top of a unit cube at 0, the level on which the site's
  // other parts are placed.
  field.groundHolder = MeshChild(site, "Ground", "ground_light", Vec3(0.0f, -0.1f, 0.0f),
                                 Vec3(2 * GroundHalf, 0.2f, 2 * GroundHalf))
                           ->GetComponent<engine::MeshHolder>();
  // Lies inside the farmers' walkable square, which ends at 3.8, so they can reach it. The pile
  // itself stands a little further out.
  field.stockDeposit = &Child(site, "StockDeposit", Vec3(2.6f, 0.0f, -2.6f))->transform();
  field.stock = StockChild(site, "StockPile", stockMesh, Vec3(3.2f, 0.0f, -3.3f));
  field.stockTarget = &field.stock->transform();
  // The stop sits on the road; its world z is the road's whatever the site's depth.
  field.vanCollectStop = &Child(site, "VanCollectStop", Vec3(0.0f, 0.0f, RoadZ))->transform();
  // Creates the label and its buttons. Callers attach their click listeners through field.ui, so
  // they must do that after this function.
  field.ui = BuildLabel(site);
  (void)x;
}

void BuildCropSite(GameObject& site, const FarmDesign& design, const SiteDesign& s, float x) {
  const FieldKindDesign kind = design.KindOf(s);
  FarmField* field = site.AddComponent<FarmField>();
  auto data = std::make_shared<FarmFieldData>();
  data->id = kind.id;
  data->uiTextName = kind.uiTextName;
  data->basePrice = kind.basePrice;
  data->baseResourcePrice = kind.baseResourcePrice;
  data->automationUpgradePrice = kind.automationUpgradePrice;
  data->icon = kind.icon;
  // The move leaves `data` empty, so any further design value has to be copied before this line.
  field->farmFieldData = std::move(data);
  field->displayName = kind.uiTextName;
  field->stockSprite = kind.icon;
  field->upgradeInfos = Lines(design.cropLines);
  BuildSiteCommon(*field, site, x, kind.id + "_pile");

  // Nine plots, filled from the front row (nearest the farmers) outwards.
  GameObject* plots = Child(site, "Plots");
  // Runs on across rows, so a plot's number is row * 3 + col: the middle of the back row is
  // Plot_6.
  int i = 0;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The centre column comes first, so a row fills from the middle out: plot 0 at x 0, plot 1
      // at -2.2, plot 2 at 2.2.
      static constexpr float kCols[] = {0.0f, -2.2f, 2.2f};
      // Rows stand at z -0.6, 1.3 and 3.2. The strip in front of them stays free for the farmers'
      // spawn and the stock corner.
      BuildPlot(*plots, i++, Vec3(kCols[col], 0.0f, -0.6f + 1.9f * static_cast<float>(row)), kind);
    }
  }

  field->navSurface = site.AddComponent<engine::NavSurface>();
  // 3.8, which keeps walkers 0.2 away from the edge of the ground.
  const float edge = GroundHalf - 0.2f;
  // The rectangle takes world coordinates, hence the site's x; z needs no offset because sites
  // stand at z 0. A site at x 20 would get 16.2 to 23.8.
  field->navSurface->AddRect(x - edge, -edge, x + edge, edge);
  field->farmerTemplate = FarmerTemplate();
  field->farmerSpawn = &Child(site, "FarmerSpawn", Vec3(0.0f, 0.0f, -2.4f))->transform();
  // The whole patch takes taps on the farmers; buttons stand above it and win.
  GameObject* tapArea = Child(site, "FarmersArea", Vec3(0.0f, 0.0f, 0.0f));
  // This box reaches from height 0 to 0.5, while the unlock button's reaches 0.6. The two overlap
  // at the front edge, where the button's box extends back to z -3.9, so the difference in height
  // matters there.
  field->farmersCollider = tapArea->AddComponent<engine::BoxCollider>(Vec3(0.0f, 0.25f, 0.0f),
                                                                      Vec3(2 * GroundHalf, 0.5f, 2 * GroundHalf));
  field->automationManager = MeshChild(site, "Automation", "sprinkler", Vec3(-GroundHalf + 0.5f, 0.0f, -2.6f));
  BuildProps(*field, site, "sign_for_sale", kind.crop == CropKind::Animal ? "trough" : "scarecrow");

  // The field is captured as a plain pointer. The button belongs to the same site object, so the
  // two share a lifetime as long as the label stays under its site.
  field->ui->unlockButton->onClick.AddListener([field] { field->OnClick_UnlockButton(); });
  field->ui->upgradeButton->onClick.AddListener([field] { field->OnClick_ShowUpgradeButton(); });
}

void BuildTimedSite(GameObject& site, const FarmDesign& design, const SiteDesign& s, float x) {
  TimedResourceField* field = site.AddComponent<TimedResourceField>();
  field->displayName = s.name;
  field->stockSprite = s.name;
  field->upgradeInfos = Lines(design.timedLines);
  BuildSiteCommon(*field, site, x, "dish_pile");
  field->ui->stockSound = engine::audio::Effect::RecipeDone;
  field->ui->unlockButton->onClick.AddListener([field] { field->OnClick_UnlockButton(); });
  // Low and shallow enough that its roof stays clear of the card beside it upright and above it
  // turned.
  MeshChild(site, "Building", s.timed.look, Vec3(0.0f, 0.0f, 2.2f));
  BuildTimedSiteParts(*field, site, x, s.timed);
  BuildProps(*field, site, "sign_for_sale", "bench");
}

// --- barn, truck, market ----------------------------------------------------------

void BuildBarn(Farm& farm, GameObject& root, const FarmDesign& design) {
  GameObject* obj = Child(root, "Barn", Vec3(BarnX, 0.0f, 0.0f));
  Barn* barn = obj->AddComponent<Barn>();
  farm.barn = barn;
  barn->SetEconomy(design.barn.upgradePrice, design.barn.load, design.barn.automationPrice);
  MeshChild(*obj, "Building", "barn", Vec3(0.0f, 0.0f, 1.0f));
  barn->icon = "Truck";
  barn->upgradesInfo = Lines(design.barnLines);
  barn->startTruckPath = &Child(*obj, "TruckStop", Vec3(0.0f, 0.0f, RoadZ))->transform();
  barn->sellerCollectTransform = &Child(*obj, "SellerCollect", Vec3(-3.0f, 0.0f, -2.2f))->transform();
  barn->automationManager = MeshChild(*obj, "Automation", "barn_automation", Vec3(2.5f, 0.0f, 2.5f));
  // Its card: the name over the barn's load, and the upgrade button (hidden
  // while the tutorial has not shown it yet). The barn's roof reaches higher up
  // a turned screen than any site does: there the card is a little shorter and
  // stands further out, its top in line with the sites' cards, its foot clear
  // of the roof.
  const float barnCardHeight = 3.8f;
  GameObject* card = CardChild(*obj, "Card", Vec3(0.0f, 0.0f, GroundHalf + 0.1f), kCardWidth, barnCardHeight);
  LabelCard* barnCard = card->GetComponent<LabelCard>();
  barnCard->acrossAttach.z += (kCardHeight - barnCardHeight) * LabelCard::Depth;
  CardBack(*card, kCardWidth, barnCardHeight);
  CardText(*card, "Name", -kCardWidth * 0.5f + 0.3f, barnCardHeight * 0.5f - 0.6f, kCardText)->SetText(barn->Name());
  barn->stockText = CardText(*card, "StockText", -kCardWidth * 0.5f + 0.3f, 0.4f, kCardText);
  barn->unlockedPart = Child(*card, "Unlocked");
  barn->upgradeButton = CardButton(*barn->unlockedPart, "UpgradeButton", "button_upgrade", -0.3f, -1.0f, 3.4f, 1.6f);
  barn->upgradeButton->onClick.AddListener([barn] { barn->OnClick_ShowUpgradeButton(); });
  barn->arrow = ArrowChild(*barn->unlockedPart, LabelCard::At(1.85f, -1.0f, 0.3f));
  barn->levelText = TextChild(barn->upgradeButton->gameObject(), "Level", Vec3(0.0f, 0.4f, 0.0f), kCardSmallText);
  GameObject* pipe = MeshChild(*obj, "Pipe", "pipe", Vec3(1.5f, 1.8f, -2.5f));
  barn->pipeAnimator = pipe->AddComponent<engine::Animator>(TriggerController({"StartPipe", "StopPipe"}, "PipeStart", 0.5f));
  barn->pipeStart = {"PipeStart", 0.5f};
  barn->stock = StockChild(*obj, "StockPile", "barn_pile", Vec3(-1.5f, 0.0f, -2.0f));
}

void BuildTruck(Farm& farm, GameObject& root) {
  GameObject* obj = Child(root, "Truck", Vec3(BarnX, 0.0f, RoadZ));
  Truck* truck = obj->AddComponent<Truck>();
  farm.truck = truck;
  farm.barn->truck = truck;
  GameObject* body = MeshChild(*obj, "Body", "truck");
  body->AddComponent<engine::BoxCollider>(Vec3(0.0f, 0.8f, 0.0f), Vec3(3.2f, 1.6f, 1.8f));
  truck->visualTransform = &body->transform();
  truck->animator = obj->AddComponent<engine::Animator>(TriggerController({"JumpBack", "JumpFront"}, "Jump", 0.4f));
  truck->jump = {"Jump", 0.4f};
  truck->stock = StockChild(*body, "Load", "truck_pile", Vec3(-0.6f, 1.0f, 0.0f));
  truck->loadBar = LoadBarChild(*obj, Vec3(0.0f, 2.6f, 0.0f));
  truck->loadText = TextChild(*obj, "LoadText", Vec3(0.0f, 3.0f, 0.0f), kCardText);
}

engine::Template CustomerTemplate(int i) {
  // The index is captured by value because the builder can run after this function has returned.
  return engine::Template("Customer_" + std::to_string(i), [i](GameObject& root) {
    auto* agent = root.AddComponent<engine::NavAgent>();
    agent->SetStoppingDistance(0.05f);
    agent->SetAcceleration(10.0f);
    Customer* customer = root.AddComponent<Customer>();
    customer->moveSpeed = 3.0f;
    customer->rotationSpeed = 8.0f;
    // Four bodies are reused in turn: customer 5 gets customer_1, the same as customer 1.
    MeshChild(root, "Body", "customer_" + std::to_string(i % 4), Vec3(0.0f, 0.6f, 0.0f));
    root.AddComponent<engine::Animator>(WorkerController());
    // Customers are built inactive, so the whole pool can be created up front without anyone
    // standing in the yard.
    root.SetActive(false);
  });
}

void BuildMarket(Farm& farm, GameObject& root, const FarmDesign& design) {
  GameObject* obj = Child(root, "Market", Vec3(MarketX, 0.0f, 0.0f));
  SellerManager* market = obj->AddComponent<SellerManager>();
  farm.sellerManager = market;
  market->SetEconomy(design.market.upgradePrice, design.market.load, design.market.automationPrice);
  MeshChild(*obj, "Building", "market", Vec3(0.0f, 0.0f, 1.2f));
  market->icon = "Market";
  market->upgradesInfo = Lines(design.marketLines);
  market->sellerTemplate = SellerTemplate();
  market->sellerSpawnTarget = &Child(*obj, "SellerSpawn", Vec3(3.0f, 0.0f, -1.8f))->transform();
  market->sellerStockTarget = &Child(*obj, "Counter", Vec3(0.0f, 0.0f, -1.0f))->transform();
  GameObject* trigger = Child(*obj, "TapArea");
  market->sellerTrigger = trigger->AddComponent<engine::BoxCollider>(Vec3(0.0f, 1.0f, 0.5f), Vec3(8.0f, 2.0f, 6.0f));
  market->animator = obj->AddComponent<engine::Animator>(TriggerController({"Sell"}, "", 0.0f));
  market->moneyFX = MeshChild(*obj, "MoneyFX", "coins_burst", Vec3(0.0f, 2.5f, -1.0f));
  market->moneyFX->SetActive(false);
  market->automationManager = MeshChild(*obj, "Automation", "market_automation", Vec3(-3.0f, 0.0f, 2.5f));
  // Its card: the name and the upgrade button (hidden while the tutorial has
  // not shown it yet).
  const float marketCardHeight = 3.4f;
  GameObject* card = CardChild(*obj, "Card", Vec3(0.0f, 0.0f, GroundHalf + 0.1f), kCardWidth, marketCardHeight);
  CardBack(*card, kCardWidth, marketCardHeight);
  CardText(*card, "Name", -kCardWidth * 0.5f + 0.3f, marketCardHeight * 0.5f - 0.6f, kCardText)->SetText(market->Name());
  market->unlockedPart = Child(*card, "Unlocked");
  market->upgradeButton =
      CardButton(*market->unlockedPart, "UpgradeButton", "button_upgrade", -0.3f, -0.65f, 3.4f, 1.7f);
  market->upgradeButton->onClick.AddListener([market] { market->OnClick_ShowUpgradeButton(); });
  market->arrow = ArrowChild(*market->unlockedPart, LabelCard::At(1.85f, -0.65f, 0.3f));
  market->levelText = TextChild(market->upgradeButton->gameObject(), "Level", Vec3(0.0f, 0.4f, 0.0f), kCardSmallText);

  // Customers come from the back and the side of the yard and stop along the
  // counter. The last entry of each list is never drawn: it stays a spare.
  GameObject* places = Child(*obj, "CustomerPlaces");
  for (const Vec3& p : {Vec3(-5.0f, 0.0f, 5.0f), Vec3(5.0f, 0.0f, 5.5f), Vec3(-5.5f, 0.0f, -3.5f), Vec3(0.0f, 0.0f, 5.8f)}) {
    market->customerSpawnTransform.push_back(&Child(*places, "Entrance", p)->transform());
  }
  for (const Vec3& p : {Vec3(-1.8f, 0.0f, -2.0f), Vec3(-0.6f, 0.0f, -2.3f), Vec3(0.6f, 0.0f, -2.3f),
                        Vec3(1.8f, 0.0f, -2.0f), Vec3(0.0f, 0.0f, -3.0f)}) {
    market->customersMarketTarget.push_back(&Child(*places, "Spot", p)->transform());
  }
  GameObject* pool = Child(*obj, "Customers");
  for (int i = 0; i < design.customerCount; ++i) {
    market->customers.push_back(root.GetScene().Instantiate(CustomerTemplate(i), &pool->transform())->GetComponent<Customer>());
  }

  // One walkable yard for sellers and customers, from the market to the barn.
  auto* yard = root.CreateChild("Yard")->AddComponent<engine::NavSurface>();
  yard->AddRect(YardMinX, -4.5f, YardMaxX, 6.5f);
  yard->Build();
}

// --- the line's ends ------------------------------------------------------------------------------

// Scenery past one end of the line (`outward` +1 beyond the last site, -1
// before the market): a fence across the meadow, a barrier where the road
// ends, and a wood, so that the view never shows bare ground there. Fixed
// pseudo-random placement: every farm looks the same at every start.
// The sign past the last site that offers the next farm once the line is bought.
void BuildNextFarmSign(Farm& farm, GameObject& root, const FarmDesign& design) {
  GameObject* obj = Child(root, "NextFarmSign", Vec3(design.SignX(), 0.0f, -0.5f));
  FarmSign* sign = obj->AddComponent<FarmSign>();
  sign->farm = &farm;
  sign->nextFarm = design.nextFarm;
  sign->price = design.nextFarmPrice;
  GameObject* board = Child(*obj, "Board");
  sign->board = board;
  MeshChild(*board, "Post", "sign_for_sale", Vec3(0.0f, 0.0f, 3.2f));
  // The board turns with the view as the cards do, so its title stands above its price on a
  // turned screen too; turned, it stands a little further from the road.
  LabelCard* turn = board->AddComponent<LabelCard>();
  turn->width = 0.0f;
  turn->height = 0.0f;
  turn->acrossAttach = Vec3(0.0f, 0.0f, 1.0f);
  turn->Turn(false);
  sign->titleText = TextChild(*board, "Title", Vec3(0.9f, 0.1f, 0.0f), kCardText);
  sign->button = ButtonChild(*board, "Button", "button_unlock", Vec3(-0.8f, 0.3f, 0.0f), Vec3(3.0f, 0.6f, 1.4f));
  sign->priceText = TextChild(sign->button->gameObject(), "Cost", Vec3(0.0f, 0.4f, 0.0f), kCardText);
  board->SetActive(false);
}

// Scenery past one end of the line (`outward` +1 beyond the last site, -1
// before the market): a fence across the meadow, a barrier where the road
// ends, and a wood, so that the view never shows bare ground there. Fixed
// pseudo-random placement: every farm looks the same at every start.
void BuildLineEnd(GameObject& root, const std::string& name, float edgeX, float outward) {
  GameObject* end = Child(root, name, Vec3(edgeX, 0.0f, 0.0f));
  // Ten panels stand at z -18, -14 and so on to 18. The step equals the panels' length scale of 4,
  // so they form one line; change the two together.
  for (float z = -18.0f; z <= 18.0f; z += 4.0f) {
    // Drops a panel centred less than 2 from the road, half a panel's length. For a road at z -6,
    // the panel at -6 goes and those at -10 and -2 stay.
    if (std::abs(z - RoadZ) < 2.0f) continue;  // the road passes to its barrier
    GameObject* fence = MeshChild(*end, "Fence", "fence", Vec3(outward * 1.0f, 0.0f, z), Vec3(4.0f, 1.0f, 1.0f));
    // The panel is stretched along its own x, so a quarter turn lays it along z, across the line
    // of sites.
    fence->transform().SetLocalEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  }
  MeshChild(*end, "RoadEnd", "road_end", Vec3(outward * 0.4f, 0.0f, RoadZ));
  // Each end has its own seed, so the two woods are not mirror images of each other.
  std::uint32_t seed = outward > 0.0f ? 0x2545F491u : 0x9E3779B9u;
  const auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
    // platform.
    seed = seed * 1664525u + 1013904223u;
    // Dropping 8 bits leaves 24, which a float holds exactly. Dividing by 2 to the 24th then gives
    // values from 0 up to but not including 1.
    return static_cast<float>(seed >> 8) / 16777216.0f;  // 0 .. 1
  };
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 10; ++col) {
      // Rows are 4.2 apart and the jitter stays under 2, so neighbouring rows keep at least 2.2
      // between trunks. Row 0 lies 3.5 to 5.5 past the edge, behind the fence at 1.
      const float x = outward * (3.5f + 4.2f * static_cast<float>(row) + 2.0f * next());
      const float z = -19.0f + 4.2f * static_cast<float>(col) + 2.0f * next();
      const bool pine = next() < 0.5f;
      const float size = 0.8f + 0.5f * next();
      // The test comes after the other four draws, so each spot uses five numbers whether it is
      // planted or not. Changing 0.15 therefore leaves the remaining trees where they were; adding
      // or reordering draws would reshuffle the wood.
      if (next() < 0.15f) continue;  // a clearing here and there
      MeshChild(*end, "Tree", pine ? "tree_pine" : "tree_round", Vec3(x, 0.0f, z), Vec3(size));
    }
  }
}

}  // namespace

// --- the farm ------------------------------------------------------------------------------------

engine::Template MakeFarmTemplate(const FarmDesign& design) {
  return engine::Template(design.name, [design](GameObject& root) {
    Farm* farm = root.AddComponent<Farm>();
    farm->index = design.index;
    farm->currentCurrency = design.currency;
    farm->cameraMinX = design.CameraMinX();
    farm->cameraMaxX = design.CameraMaxX();
    // A farm that leads on keeps room past its last site for the sign.
    const float lineEndX = design.CameraMaxX() + GroundHalf + (design.nextFarm >= 0 ? 5.0f : 0.0f);
    const float roadEnd = design.CameraMaxX() + GroundHalf + (design.nextFarm >= 0 ? 5.0f : 0.0f);
    MeshChild(root, "Road", "road", Vec3((YardMinX + roadEnd) / 2, -0.15f, RoadZ), Vec3(roadEnd - YardMinX, 0.1f, 2.2f));
    GameObject* line = root.CreateChild("Sites");
    for (std::size_t i = 0; i < design.sites.size(); ++i) {
      const SiteDesign& s = design.sites[i];
      const float x = static_cast<float>(i) * SiteSpacing;
      GameObject* obj = Child(*line, "Site_" + std::to_string(i), Vec3(x, 0.0f, 0.0f));
      if (s.kind == SiteKind::Crop) {
        BuildCropSite(*obj, design, s, x);
      } else {
        BuildTimedSite(*obj, design, s, x);
      }
    }
    BuildBarn(*farm, root, design);
    BuildTruck(*farm, root);
    BuildMarket(*farm, root, design);
    if (design.nextFarm >= 0) BuildNextFarmSign(*farm, root, design);
    BuildLineEnd(root, "LineStart", YardMinX, -1.0f);
    BuildLineEnd(root, "LineEnd", lineEndX, 1.0f);
  });
}

}  // namespace content
