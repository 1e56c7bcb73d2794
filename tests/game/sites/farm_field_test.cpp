// Sections:
//   fixture
//   design data
//   loading and buying
//   upgrades and automation
//   production and plots
//   popup rows and stock
//   arrow, buttons and tap area

#include "game/sites/farm_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/input/box_collider.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "fixtures/workers.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/input_manager.h"
#include "game/input/world_button.h"
#include "game/sites/plot.h"
#include "game/sites/stock.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_load_bar.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/farmer.h"
#include "game/workers/item_object.h"

using engine::GameObject;
using engine::Vec3;
using State = Worker::WorkerBehaviourType;

namespace {

// A std::string rather than a bare literal, so the expected label texts can be joined with +.
const std::string M = UtilityValueToText::MoneySprite;

// Builds a farmer with the child objects its pointers need, so a field can spawn farmers without
// any asset. The controller is captured when the template is made, so farmers from one template
// start from the same captured controller.
engine::Template FarmerTemplate() {
  return engine::Template("Farmer", [controller = fixtures::WorkerController()](GameObject& root) {
    auto* agent = root.AddComponent<engine::NavAgent>();
    agent->SetSpeed(6.0f);
    agent->SetAcceleration(30.0f);
    auto* farmer = root.AddComponent<Farmer>();
    farmer->animator = root.AddComponent<engine::Animator>(controller);
    GameObject* hand = root.CreateChild("Hand");
    farmer->packageHandTarget = &hand->transform();
    // The package hangs under the hand, so it moves along with packageHandTarget.
    farmer->package = hand->CreateChild("Package")->AddComponent<ItemObject>();
    farmer->loadBar = root.CreateChild("LoadBar")->AddComponent<UILoadBar>();
    farmer->loadText = root.CreateChild("LoadText")->AddComponent<engine::Text>();
    farmer->waitingFX = root.CreateChild("WaitingFX");
  });
}

// --- fixture -------------------------------------------------------------------------------------

// The parts of a test field the tests look at.
struct Parts {
  // Both pointers stay null until the field template has run. Each new field overwrites them, so
  // they refer to the field made last.
  UIFarmField* ui = nullptr;
  Stock* pile = nullptr;
};

// The position is local, so it is relative to the parent and not to the world.
GameObject* At(GameObject& parent, const std::string& name, const Vec3& p) {
  GameObject* o = parent.CreateChild(name);
  o->transform().SetLocalPosition(p);
  return o;
}

engine::Text* TextOn(GameObject& parent, const std::string& name) {
  return parent.CreateChild(name)->AddComponent<engine::Text>();
}

// A crop field as the level designer lays one out: nine plots in three rows
// (the front row at z = 0: x = 0, -2, 2), a walkable ground not yet built,
// the farmers' spawn point, tap area, stock corner, automation prop and label.
engine::Template CropFieldTemplate(std::shared_ptr<const FarmFieldData> data, Parts* parts) {
  // The lambda holds its own share of the design data but just a raw pointer to parts, so parts
  // must still exist when the template is instantiated.
  return engine::Template("CropField", [data, parts](GameObject& root) {
    FarmField* field = root.AddComponent<FarmField>();
    field->farmFieldData = data;
    GameObject* plots = root.CreateChild("Plots");
    int i = 0;
    // The outer loop walks the rows and the inner one the places in a row: plot 0 is at (0, 0, 0),
    // plot 1 at (-2, 0, 0), plot 2 at (2, 0, 0) and plot 3 at (0, 0, 2). The tests rely on this
    // order for which plots open first and which wins at equal distance. The plots are not handed
    // to the field, which finds them itself.
    for (float z : {0.0f, 2.0f, 4.0f}) {
      for (float x : {0.0f, -2.0f, 2.0f}) {
        GameObject* p = At(*plots, "Plot_" + std::to_string(i++), Vec3(x, 0.0f, z));
        Plot* plot = p->AddComponent<Plot>();
        plot->lockGo = p->CreateChild("Locked");
        plot->unlockGo = p->CreateChild("Open");
      }
    }
    field->navSurface = root.AddComponent<engine::NavSurface>();
    // The rectangle covers each position set in this template, from the back plots at z = 4 to the
    // stock pile at (4, 0, -3). It is just declared here; the loading test checks that the field
    // builds it.
    field->navSurface->AddRect(-6.0f, -6.0f, 6.0f, 6.0f);
    field->farmerTemplate = FarmerTemplate();
    field->farmerSpawn = &At(root, "FarmerSpawn", Vec3(0.0f, 0.0f, -2.0f))->transform();
    field->farmersCollider = At(root, "FarmersArea", Vec3(0.0f))->AddComponent<engine::BoxCollider>();
    field->automationManager = root.CreateChild("Automation");
    field->stockDeposit = &At(root, "StockDeposit", Vec3(3.0f, 0.0f, -2.0f))->transform();
    GameObject* pileObj = At(root, "StockPile", Vec3(4.0f, 0.0f, -3.0f));
    // The pile is reported through parts because the tests look at its steps directly. A pile at
    // about three tenths of its capacity shows step 1, as with 30 of 98 or 3 of 10.
    parts->pile = pileObj->AddComponent<Stock>();
    for (int s = 0; s < 5; ++s) parts->pile->stockSteps.push_back(pileObj->CreateChild("Step" + std::to_string(s)));
    field->stock = parts->pile;
    field->stockTarget = &pileObj->transform();

    GameObject* label = root.CreateChild("Label");
    UIFarmField* ui = label->AddComponent<UIFarmField>();
    ui->index = TextOn(*label, "Index");
    ui->lockedCanvas = label->CreateChild("Locked");
    ui->unlockButton = ui->lockedCanvas->CreateChild("UnlockButton")->AddComponent<WorldButton>();
    ui->costText = TextOn(*ui->lockedCanvas, "Cost");
    ui->unlockedCanvas = label->CreateChild("Unlocked");
    ui->upgradeButton = ui->unlockedCanvas->CreateChild("UpgradeButton")->AddComponent<WorldButton>();
    // The arrow gets its own object below the button, so it can be hidden while the button stays
    // visible.
    ui->arrow = ui->upgradeButton->gameObject().CreateChild("Arrow")->AddComponent<UpgradeArrowAnimation>();
    ui->levelText = TextOn(*ui->unlockedCanvas, "Level");
    ui->stockValueGo = ui->unlockedCanvas->CreateChild("Stock");
    ui->stockText = ui->stockValueGo->AddComponent<engine::Text>();
    field->ui = ui;
    parts->ui = ui;
  });
}

// Each test sets the money, makes a field through Make or Bought, calls the field's methods and
// then checks the field, its saved record and the label reached through parts. A test that needs
// other prices changes data before it makes the field.
class FarmFieldTest : public ::testing::Test {
 protected:
  FarmFieldTest() {
    // Round base prices keep the expected numbers easy to follow: level 2 costs 116, a harvest
    // brings 1 at level 1 and 1.1 at level 2, and automation costs 500.
    auto d = std::make_shared<FarmFieldData>();
    d->id = "carrot";
    d->uiTextName = "Carrots";
    d->basePrice = 100.0;
    d->baseResourcePrice = 1.0;
    d->automationUpgradePrice = 500.0;
    d->icon = "Carrot";
    data = d;
  }

  // Creates a field, places it in the line at `index` and loads `record`, as the farm does.
  FarmField* Make(const FarmField::Data& record, int index = 0) {
    // The record is copied into the list first, because the field keeps pointing at what it loads
    // and the argument is often a temporary, as in Make({}).
    records.push_back(record);
    // Instantiating runs the template, which refills parts. Checks on an earlier field's label or
    // pile must therefore come before this call.
    GameObject* obj = scene.Scene().Instantiate(CropFieldTemplate(data, &parts), nullptr);
    FarmField* f = obj->GetComponent<FarmField>();
    // The index ends up in the reported event names, so index 3 gives Field_3.
    f->Initialise(index);
    f->LoadData(records.back());
    return f;
  }
  // Loads a record that is already bought instead of clicking the button. Nothing is charged, and
  // plots and farmers are there at once, without the delay that follows a purchase.
  FarmField* Bought(int level, bool automated = false) {
    FarmField::Data r;
    r.isUnlocked = true;
    r.upgradeLevel = level;
    r.isAutomatized = automated;
    return Make(r);
  }
  // The prefix leaves out the purchase event, which starts with Field. Reading does not clear the
  // events, so a later call returns the earlier ones too.
  std::vector<std::string> UpgradeEvents() const { return scene.DesignEvents("Upgrade:"); }
  // Both the object and the component have to be on, since either one alone could hide the arrow.
  bool ArrowShown() const { return parts.ui->arrow->gameObject().ActiveSelf() && parts.ui->arrow->Enabled(); }
  double Now() const { return engine::Time::GameTime(); }

  fixtures::EconomyScene scene{0.0};
  // Not const here, so a test can change a price; the template receives it as const.
  std::shared_ptr<FarmFieldData> data;
  // A list leaves its elements in place when it grows. A vector could move them, and the pointers
  // held by earlier fields would then dangle.
  std::list<FarmField::Data> records;  // the saved records the fields point into
  Parts parts;
};

// --- design data ---------------------------------------------------------------------------------

TEST(FarmFieldDataTest, WorkedPricesAndCountsAtTheirThresholds) {
  FarmFieldData d;
  d.basePrice = 100.0;
  d.baseResourcePrice = 1.0;
  struct Price {
    int level;
    double nextUpgrade, resource;
  };
  // The upgrade price is asked for the next level, the resource price for the level itself. At
  // level 10 that is 100 × 1.16^10 = 441.14, giving 441.1, and 1.1^9 = 2.358, giving 2.4. Rounding
  // happens once at the end: rounding after each level would reach 441.3 instead.
  for (const Price& c : {Price{1, 116.0, 1.0}, Price{2, 134.6, 1.1}, Price{3, 156.1, 1.2}, Price{10, 441.1, 2.4}}) {
    SCOPED_TRACE(c.level);
    EXPECT_DOUBLE_EQ(d.GetCurrentUpgradePrice(c.level + 1), c.nextUpgrade);
    EXPECT_DOUBLE_EQ(d.GetCurrentResourcePrice(c.level), c.resource);
  }
  // The first level costs the base price itself, as no growth has been applied yet.
  EXPECT_DOUBLE_EQ(d.GetCurrentUpgradePrice(1), 100.0);

  // Plots and farmers follow separate thresholds: level 10 adds just a plot, level 50 just a
  // farmer, and levels 25, 100 and 800 add both. The highest plot count, 9, matches the nine plots
  // of the template.
  struct Count {
    int level, plots, farmers;
  };
  // Each level where a count changes, and the level before it.
  const Count counts[] = {{1, 1, 1},   {9, 1, 1},   {10, 2, 1},  {24, 2, 1},  {25, 3, 2},  {49, 3, 2},
                          {50, 3, 3},  {99, 3, 3},  {100, 4, 4}, {199, 4, 4}, {200, 5, 4}, {299, 5, 4},
                          {300, 5, 5}, {399, 5, 5}, {400, 6, 5}, {499, 6, 5}, {500, 7, 5}, {599, 7, 5},
                          {600, 7, 6}, {699, 7, 6}, {700, 8, 6}, {799, 8, 6}, {800, 9, 7}};
  for (const Count& c : counts) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(FarmFieldData::GetNumberOfPlot(c.level), c.plots);
    EXPECT_EQ(FarmFieldData::GetNumberOfFarmer(c.level), c.farmers);
  }
}

// --- loading and buying --------------------------------------------------------------------------

TEST_F(FarmFieldTest, LoadsALockedFieldWithItsPriceAndABoughtOneWithItsWorkers) {
  FarmField* locked = Make({});
  EXPECT_FALSE(locked->IsUnlocked());
  EXPECT_TRUE(locked->Farmers().empty());
  EXPECT_EQ(parts.ui->costText->GetText(), "Unlock\n" + M + " 100");
  EXPECT_TRUE(locked->navSurface->HasData()) << "the ground is built at creation";
  EXPECT_FALSE(locked->automationManager->ActiveSelf());
  for (Plot* p : locked->Plots()) EXPECT_FALSE(p->IsUnlocked());
  // Loading a locked field does not show its price by itself; the canvas stays hidden until
  // ShowUnlockButton is called.
  EXPECT_FALSE(parts.ui->lockedCanvas->ActiveSelf());
  locked->ShowUnlockButton();
  EXPECT_TRUE(locked->UnlockButtonShown());
  EXPECT_TRUE(parts.ui->lockedCanvas->ActiveSelf());

  FarmField::Data r;
  r.isUnlocked = true;
  r.isAutomatized = true;
  r.upgradeLevel = 25;
  r.currentStock = 30.0;
  // From here on parts refers to the bought field, so the label checks for the locked one had to
  // come first.
  FarmField* bought = Make(r);
  EXPECT_EQ(bought->Name(), "Carrots");
  EXPECT_EQ(bought->Icon(), "Carrot");
  EXPECT_EQ(parts.ui->levelText->GetText(), "Level\n25");
  EXPECT_EQ(parts.ui->stockText->GetText(), M + " 30");
  ASSERT_EQ(bought->Farmers().size(), 2u);
  for (const Farmer* f : bought->Farmers()) EXPECT_TRUE(f->Automatized());
  ASSERT_EQ(bought->Plots().size(), 9u);
  // Exactly the first three plots are open and ripe, the count for level 25; the other six must
  // not be collectable.
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(bought->Plots()[i]->CanCollect(), i < 3) << i;
  EXPECT_EQ(bought->PlotsUnlocked(), 3);
  EXPECT_TRUE(bought->automationManager->ActiveSelf());
  EXPECT_EQ(bought->GetAutomationUpgradePrice(), "Max");
  // The pile is full at ten harvests of level 25 (9.8 each): 30 is step 1.
  EXPECT_TRUE(parts.pile->stockSteps[1]->ActiveSelf());
  // On a bought field the call has no effect, so the unlock button cannot return after the
  // purchase.
  bought->ShowUnlockButton();
  EXPECT_FALSE(bought->UnlockButtonShown());
  EXPECT_FALSE(parts.ui->lockedCanvas->ActiveSelf());

  // Without design data the field falls back to its own name.
  FarmField* bare = scene.Scene().CreateObject("Bare")->AddComponent<FarmField>();
  bare->displayName = "Meadow";
  EXPECT_EQ(bare->Name(), "Meadow");
  // Unlike the name, the icon does not come from displayName but falls back to a fixed text.
  EXPECT_EQ(bare->Icon(), "Field");
}

TEST_F(FarmFieldTest, BuyingTakesExactlyTheBasePriceAndOpensThePlotAndFarmerAfterTheUnlock) {
  struct Case {
    double money;
    bool buys;
  };
  // The refused purchase has to run first. Both fields report as Field_0 and events add up over
  // the test, so in the other order the refused case would find the event of the successful one.
  for (const Case& c : {Case{99.9, false}, Case{100.0, true}}) {
    SCOPED_TRACE(c.money);
    FarmField* f = Make({});
    scene.SetMoney(c.money);
    f->OnClick_UnlockButton();
    EXPECT_EQ(f->IsUnlocked(), c.buys);
    // The saved record changes at the click, although the plot and farmer follow later, so a save
    // made in between already holds the purchase.
    EXPECT_EQ(f->GetData()->isUnlocked, c.buys);
    EXPECT_EQ(scene.Money(), c.buys ? 0.0 : c.money);
    const auto events = scene.DesignEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Field:Field_0:Bought"), c.buys ? 1 : 0);
    if (!c.buys) {
      // At 1/60 s a frame this is about one second, well past the 0.45 s after which a real
      // purchase opens its plot.
      scene.Frames(60);
      EXPECT_TRUE(f->Farmers().empty());
      EXPECT_FALSE(f->Plots()[0]->IsUnlocked());
      continue;
    }
    EXPECT_EQ(parts.ui->levelText->GetText(), "Level\n1");
    EXPECT_FALSE(parts.ui->lockedCanvas->ActiveSelf());
    EXPECT_TRUE(parts.ui->unlockedCanvas->ActiveSelf());

    const double start = Now();
    // Stops shortly before the opening is due, to show that neither plot nor farmer comes early.
    scene.RunUntil([&] { return Now() - start >= 0.4; });
    EXPECT_TRUE(f->Farmers().empty());
    EXPECT_FALSE(f->Plots()[0]->IsUnlocked());
    ASSERT_TRUE(scene.RunUntil([&] { return !f->Farmers().empty(); }));
    // The tolerance of two and a half frames, about 0.042 s, allows for the opening being noticed
    // on a whole frame.
    EXPECT_NEAR(Now() - start, 0.45, 2.5 / 60);
    EXPECT_EQ(f->Farmers().size(), 1u);
    EXPECT_TRUE(f->Plots()[0]->CanCollect());
    EXPECT_FALSE(f->Plots()[1]->IsUnlocked());
    const Farmer* farmer = f->Farmers().front();
    // Without automation a new farmer does not set off but waits for a tap, with its waiting
    // effect showing.
    EXPECT_EQ(farmer->WorkerBehaviour(), State::Waiting);
    EXPECT_TRUE(farmer->waitingFX->ActiveSelf());
    EXPECT_LT(glm::distance(farmer->transform().Position(), f->FarmerTransform()->Position()), 1e-5f);

    scene.SetMoney(1000.0);
    f->OnClick_UnlockButton();  // bought already: nothing is charged
    EXPECT_EQ(scene.Money(), 1000.0);
  }
}

// --- upgrades and automation ---------------------------------------------------------------------

TEST_F(FarmFieldTest, UpgradesOpenPlotsRipeAndAddFarmersAtTheirLevels) {
  struct Case {
    int from;
    int plots;
    int farmers;
  };
  // Level 10 brings a second plot but no farmer, while level 25 brings both a third plot and a
  // second farmer.
  for (const Case& c : {Case{9, 2, 1}, Case{24, 3, 2}}) {
    SCOPED_TRACE(c.from);
    FarmField* f = Bought(c.from);
    scene.SetMoney(1e6);
    // Read before the upgrade, because afterwards the same call gives the price of the following
    // level.
    const double price = f->CurrentUpgradePrice();
    EXPECT_DOUBLE_EQ(price, data->GetCurrentUpgradePrice(c.from + 1));
    f->Upgrade();
    EXPECT_EQ(f->UpgradeLevel(), c.from + 1);
    EXPECT_EQ(f->GetData()->upgradeLevel, c.from + 1);
    EXPECT_EQ(scene.Money(), 1e6 - price);
    EXPECT_EQ(parts.ui->levelText->GetText(), "Level\n" + std::to_string(c.from + 1));
    // No frames are run after Upgrade: unlike the first purchase, an upgrade opens its plot and
    // adds its farmer at once.
    EXPECT_EQ(f->PlotsUnlocked(), c.plots);
    EXPECT_TRUE(f->Plots()[static_cast<std::size_t>(c.plots - 1)]->CanCollect()) << "the new plot opens ripe";
    // Plot indices start at 0, so the index equal to the count is the next plot, which must still
    // be closed.
    EXPECT_FALSE(f->Plots()[static_cast<std::size_t>(c.plots)]->IsUnlocked());
    EXPECT_EQ(f->Farmers().size(), static_cast<std::size_t>(c.farmers));
    EXPECT_DOUBLE_EQ(f->CurrentUpgradePrice(), data->GetCurrentUpgradePrice(c.from + 2));
    EXPECT_DOUBLE_EQ(f->CurrentResourcePrice(), data->GetCurrentResourcePrice(c.from + 1));
  }
}

TEST_F(FarmFieldTest, AddedHarvestRateAtLevelNineCountsTheSecondPlotOfLevelTen) {
  // Set before the field is made. The large price makes the difference between one and two plots
  // plain in the rounded text.
  data->baseResourcePrice = 1000.0;  // harvests of 2143.6 at level 9 and 2357.9 at level 10
  FarmField* f = Bought(8);
  scene.SetMoney(1e6);
  f->Upgrade();
  ASSERT_EQ(f->UpgradeLevel(), 9);
  // (2357.9 × 2 plots − 2143.6) × 0.125; with one plot it would read +26.8/s.
  EXPECT_EQ(f->GetUpgradeAddedValueByType(UpgradeType::TotalHarvest), "+321.5/s");
  EXPECT_EQ(f->GetUpgradeAddedValueByType(UpgradeType::NumberOfPlot), "+1");
}

TEST_F(FarmFieldTest, AtTheHighestLevelNothingIsSoldAndThePriceShowsTheNextLevel) {
  FarmField* f = Bought(FarmField::MaxUpgradeLevel);
  // More than the next level would cost, about 3.7e53, so the refusal comes from the level limit
  // and not from a lack of money.
  scene.SetMoney(1e60);
  EXPECT_FALSE(f->CanUpgrade());
  f->Upgrade();
  EXPECT_EQ(f->UpgradeLevel(), 800);
  EXPECT_EQ(scene.Money(), 1e60);
  // The price is still worked out for level 801, one past the limit, and shown as 368.5 with the
  // suffix for 10^51.
  EXPECT_EQ(f->GetUpgradePrice(), "368.5am");  // 100 × 1.16^800
}

TEST_F(FarmFieldTest, UpgradesToTenAndEveryTenthLevelAndTheAutomationAreReported) {
  FarmField::Data r;
  r.isUnlocked = true;
  FarmField* f = Make(r, 3);
  scene.SetMoney(1e9);
  // A default record starts at level 1, so twenty upgrades end at level 21. That passes level 20,
  // which is reported, and levels 11 to 19 and 21, which are not.
  for (int i = 0; i < 20; ++i) f->Upgrade();
  ASSERT_EQ(f->UpgradeLevel(), 21);
  std::vector<std::string> expected;
  for (int level = 2; level <= 10; ++level) expected.push_back("Upgrade:Field_3:" + std::to_string(level));
  expected.push_back("Upgrade:Field_3:20");
  EXPECT_EQ(UpgradeEvents(), expected);

  f->UpgradeAutomation();
  expected.push_back("Upgrade:Field_3:Automationbought");
  EXPECT_EQ(UpgradeEvents(), expected);
}

TEST_F(FarmFieldTest, AutomationIsBoughtOnceAndSetsTheFarmersWorking) {
  FarmField* f = Bought(1);
  // Just below the price of 500, so the attempt must leave both the money and the field unchanged.
  scene.SetMoney(499.9);
  EXPECT_EQ(f->GetAutomationUpgradePrice(), "500");
  EXPECT_FALSE(f->CanUpgradeAutomation());
  f->UpgradeAutomation();
  EXPECT_FALSE(f->IsAutomatized());
  EXPECT_EQ(scene.Money(), 499.9);

  scene.SetMoney(1000.0);
  f->UpgradeAutomation();
  EXPECT_TRUE(f->IsAutomatized());
  EXPECT_TRUE(f->GetData()->isAutomatized);
  EXPECT_EQ(scene.Money(), 500.0);
  EXPECT_TRUE(f->automationManager->ActiveSelf());
  const Farmer* farmer = f->Farmers().front();
  EXPECT_TRUE(farmer->Automatized());
  EXPECT_EQ(farmer->WorkerBehaviour(), State::Moving) << "a waiting farmer sets off at once";
  EXPECT_EQ(f->GetAutomationUpgradePrice(), "Max");
  EXPECT_FALSE(f->CanUpgradeAutomation());
  // A second purchase is ignored even though the remaining 500 would pay for it.
  f->UpgradeAutomation();
  EXPECT_EQ(scene.Money(), 500.0);
}

// --- production and plots ------------------------------------------------------------------------

TEST_F(FarmFieldTest, OfflineProductionIsTheRateOnlyWhenAutomated) {
  // 0.2 × 1.1^24 = 1.97, which rounds to 2 a harvest.
  data->baseResourcePrice = 0.2;  // 2 a harvest at level 25, with 3 plots and 2 farmers
  struct Case {
    bool bought, automated;
    double expected;
  };
  for (const Case& c : {Case{false, false, 0.0}, Case{true, false, 0.0}, Case{true, true, 1.5}}) {
    SCOPED_TRACE(testing::Message() << c.bought << c.automated);
    FarmField::Data r;
    r.isUnlocked = c.bought;
    r.isAutomatized = c.automated;
    r.upgradeLevel = 25;
    FarmField* f = Make(r);
    // The plain rate depends on the level and not on whether the field is bought or automated: 2 ×
    // 3 plots × 2 farmers × 0.125 = 1.5 in each case. GetOfflineProductionBySecond is what turns
    // it into 0 for a field that does not work by itself.
    EXPECT_DOUBLE_EQ(f->ProductionRate(), 1.5);
    EXPECT_DOUBLE_EQ(f->GetOfflineProductionBySecond(), c.expected);
  }
}

TEST_F(FarmFieldTest, NearestCollectablePlotPrefersTheEarlierOfEqualDistances) {
  FarmField* f = Bought(25);  // plots 0 (0, 0, 0), 1 (-2, 0, 0) and 2 (2, 0, 0) open
  const auto& plots = f->Plots();
  Worker* other = f->Farmers().front();
  // The return type is spelled out because a lambda would otherwise return the transform by value
  // instead of a reference to the one in the scene.
  auto from = [&](const Vec3& p) -> engine::Transform& {
    GameObject* o = scene.Scene().CreateObject("From");
    o->transform().SetPosition(p);
    return o->transform();
  };
  EXPECT_EQ(f->GetNearestCollectablePlot(from({0.5f, 0.0f, -1.0f})), plots[0]);
  // Plot 2 and the plot behind it at (2, 0, 2) are equally near, about 1.12 away. The one behind
  // is still closed at level 25, so plot 2 is expected.
  EXPECT_EQ(f->GetNearestCollectablePlot(from({1.5f, 0.0f, 1.0f})), plots[2]);
  // A plot that has a worker is passed over. From (0, 0, -1) plots 1 and 2 are then both √5 away,
  // and the lower index wins.
  plots[0]->SetCurrentWorker(other);
  EXPECT_EQ(f->GetNearestCollectablePlot(from({0.0f, 0.0f, -1.0f})), plots[1]) << "equal distances";

  plots[1]->SetCurrentWorker(other);
  plots[2]->SetCurrentWorker(other);
  // Starts with a real plot, to show that a failed search resets the result to null instead of
  // leaving the old value.
  Plot* found = plots[0];
  EXPECT_FALSE(f->TryGetNearestCollectablePlot(from({0.0f, 0.0f, 0.0f}), found));
  EXPECT_EQ(found, nullptr);
  plots[2]->SetCurrentWorker(nullptr);
  // The start point lies right on plot 1, but that plot is taken, so plot 2 is found four units
  // away.
  EXPECT_TRUE(f->TryGetNearestCollectablePlot(from({-2.0f, 0.0f, 0.0f}), found));
  EXPECT_EQ(found, plots[2]);
}

// --- popup rows and stock ------------------------------------------------------------------------

TEST_F(FarmFieldTest, PopupRowsShowEachLineAndNothingForLinesOfOtherSites) {
  data->baseResourcePrice = 10.0;  // 89.5 a harvest at level 24, 98.5 at level 25
  FarmField* f = Bought(24);
  struct Row {
    UpgradeType type;
    std::string current, added;
  };
  // Current money values carry the sprite, added ones do not. The growing time shows its change
  // with a minus sign, even at zero. The farmer speed of 2 is not the speed of 6 set on the nav
  // agent.
  const Row rows[] = {
      {UpgradeType::FarmerSpeed, "2", "+0"},
      {UpgradeType::NumberOfFarmer, "1", "+1"},
      {UpgradeType::GrowingTime, "5s", "-0s"},
      // 89.5 × 2 plots × 1 farmer × 0.125 = 22.375, to 2 decimals 22.38;
      // next level: (98.5 × 3 × 2 − 179) × 0.125 = 51.5.
      {UpgradeType::TotalHarvest, M + "22.4/s", "+51.5/s"},
      {UpgradeType::ResourcePrice, M + "89.5", "+9"},
      {UpgradeType::NumberOfPlot, "2", "+1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    EXPECT_EQ(f->GetUpgradeCurrentValueByType(r.type), r.current);
    EXPECT_EQ(f->GetUpgradeAddedValueByType(r.type), r.added);
  }
  const int first = static_cast<int>(UpgradeType::FirstRecipePrice);
  // Walks the enum by number, both ends included, so it depends on the declaration order. A field
  // row added between these two values would make this loop fail.
  for (int t = first; t <= static_cast<int>(UpgradeType::NumberOfSeller); ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(f->GetUpgradeCurrentValueByType(static_cast<UpgradeType>(t)), "");
    EXPECT_EQ(f->GetUpgradeAddedValueByType(static_cast<UpgradeType>(t)), "");
  }
}

TEST_F(FarmFieldTest, StockIsValuedAtTheCurrentPriceAndNeverGoesNegative) {
  FarmField* f = Bought(1);  // the pile is full at 10
  // The argument counts harvests, and their value is fixed when they are added: 3 × 1 = 3.
  f->AddResources(3);
  EXPECT_DOUBLE_EQ(f->CurrentStockValue(), 3.0);
  EXPECT_EQ(parts.ui->stockText->GetText(), M + " 3");
  EXPECT_TRUE(parts.pile->stockSteps[1]->ActiveSelf());

  scene.SetMoney(1e6);
  f->Upgrade();  // 1.1 a harvest
  // Adds 2 × 1.1 = 2.2 to the 3 already there. The old harvests keep their value; at the new price
  // the total would be 5.5.
  f->AddResources(2);
  EXPECT_DOUBLE_EQ(f->CurrentStockValue(), 5.2);
  // Takes an amount of value, not a number of harvests. The next check needs a tolerance because
  // 5.2 - 5.0 is not exactly 0.2 in floating point.
  f->RemoveResource(5.0);
  EXPECT_NEAR(f->CurrentStockValue(), 0.2, 1e-12);
  // Asking for more than is left empties the stock at exactly 0, in the record as well.
  f->RemoveResource(10.0);
  EXPECT_EQ(f->CurrentStockValue(), 0.0);
  EXPECT_EQ(f->GetData()->currentStock, 0.0);
  EXPECT_EQ(parts.ui->stockText->GetText(), M + " 0");
  for (const GameObject* step : parts.pile->stockSteps) EXPECT_FALSE(step->ActiveSelf());
}

// --- arrow, buttons and tap area -----------------------------------------------------------------

TEST_F(FarmFieldTest, UpgradeArrowFollowsTheMoney) {
  Bought(1);  // the next level costs 116, the automation 500
  struct Case {
    double money;
    bool shown;
  };
  // The money goes up, down and up again, so the arrow has to disappear as well as appear. The
  // test runs no frames in between: the change of money alone must update it.
  for (const Case& c : {Case{0.0, false}, Case{116.0, true}, Case{115.9, false}, Case{500.0, true}}) {
    SCOPED_TRACE(c.money);
    scene.SetMoney(c.money);
    EXPECT_EQ(ArrowShown(), c.shown);
  }
}

TEST_F(FarmFieldTest, UpgradeButtonOpensThePopupOnlyOnABoughtField) {
  UIUpgrade* popup = UIManager::Instance()->GetUIUpgrade();
  FarmField* locked = Make({});
  // The locked field is tried first, while the popup is still closed, so IsShown can prove that
  // nothing opened.
  locked->OnClick_ShowUpgradeButton();
  EXPECT_FALSE(popup->IsShown());
  FarmField* bought = Bought(1);
  bought->OnClick_ShowUpgradeButton();
  EXPECT_EQ(popup->Current(), bought);
}

TEST_F(FarmFieldTest, TapAreaRegistersOnPointerDownAndSendsTheFarmers) {
  FarmField* f = Bought(1);
  // The template adds just the collider; the field itself puts the listener on that object and
  // makes itself the target.
  auto* listener = f->farmersCollider->gameObject().GetComponent<TapListener>();
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->GetTarget(), f);
  EXPECT_FALSE(f->Collecting());

  // Pressing only registers the listener as the touched object; the farmers are sent by the tap
  // that follows.
  listener->OnPointerDown(engine::PointerEventData{});
  EXPECT_EQ(InputManager::Instance()->CurrentTouchedObject(), listener);
  listener->OnTap();
  EXPECT_EQ(f->Farmers().front()->WorkerBehaviour(), State::Moving);
  EXPECT_TRUE(f->Collecting());
}

}  // namespace
