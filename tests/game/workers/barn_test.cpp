// Sections:
//   fixture
//   level formulas and rows
//   upgrades and automation
//   load, arrow and buttons
//   truck and pipe

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/world_button.h"
#include "game/sites/stock.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/barn.h"
#include "game/workers/truck.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Drives one barn and its truck through their public calls and compares loads, prices, texts,
// pile, arrow and pipe with worked numbers. BarnScene builds the objects, notes the state of the
// automation marker, loads the record and then initialises the truck, so the truck of a saved
// automated barn is already driving when a test body begins. Money belongs to the economy scene:
// setting it refreshes the arrow, and purchases draw on it. The barn writes its progress back into
// the record it was loaded with, so tests can compare saved and live state.
const std::string kMoney = UtilityValueToText::MoneySprite;

// The controller has triggers but no transitions, so a trigger the barn sets is not used up by a
// state change and the pipe test can still read it afterwards.
std::shared_ptr<engine::AnimatorController> PipeController() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->AddTrigger("StartPipe");
  c->AddTrigger("StopPipe");
  c->AddState("Idle", "Idle", 1.0f);
  return c;
}

// --- fixture -------------------------------------------------------------------------------------

// A barn with every design reference, its truck parked at the barn stop, on
// an economy scene with the given money.
class BarnScene {
 public:
  // The defaults give a barn at level 1 with no load, no automation and no money. Instantiate runs
  // the lambda before it returns, which is why barn and its truck can be used on the lines after
  // it.
  explicit BarnScene(double money = 0.0, Barn::Data saved = {}) : scene(money), data(saved) {
    scene.Scene().Instantiate(engine::Template("Barn", [this](GameObject& root) {
      barn = root.AddComponent<Barn>();
      barn->startTruckPath = &root.CreateChild("TruckStop")->transform();
      barn->automationManager = root.CreateChild("Automation");
      barn->unlockedPart = root.CreateChild("Unlocked");
      // The button and its arrow sit under unlockedPart, so hiding that part hides them too while
      // their own active flags stay as they are.
      GameObject* button = barn->unlockedPart->CreateChild("UpgradeButton");
      barn->upgradeButton = button->AddComponent<WorldButton>();
      barn->arrow = button->CreateChild("Arrow")->AddComponent<UpgradeArrowAnimation>();
      barn->levelText = barn->unlockedPart->CreateChild("Level")->AddComponent<engine::Text>();
      barn->stockText = root.CreateChild("StockText")->AddComponent<engine::Text>();
      barn->pipeAnimator = root.CreateChild("Pipe")->AddComponent<engine::Animator>(PipeController());
      GameObject* pile = root.CreateChild("Pile");
      barn->stock = pile->AddComponent<Stock>();
      // The rows expected below fit a step of floor(4 × load / full load): 450 of 1800 gives step
      // 1, 1799 gives 3, and step 4 is reached at exactly 1800.
      for (int i = 0; i < 5; ++i) barn->stock->stockSteps.push_back(pile->CreateChild("Step" + std::to_string(i)));
      barn->truck = root.CreateChild("Truck")->AddComponent<Truck>();
    }));
    truck = barn->truck;
    // Read before LoadData, because loading a record sets the marker to the saved automation and
    // would hide the state it had after creation.
    automationActiveAtCreation = barn->automationManager->ActiveSelf();
    barn->LoadData(data);
    truck->Initialise(barn, {});
  }

  // The pile step shown, or -1 for none.
  int PileStep() const {
    const auto& steps = barn->stock->stockSteps;
    // The lowest active step wins, so a lower step left on beside the right one shows up as a
    // wrong index.
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i]->ActiveSelf()) return static_cast<int>(i);
    }
    return -1;
  }
  // ActiveSelf is the arrow's own flag and not that of its parents, so the arrow counts as shown
  // even while unlockedPart is hidden. The button test relies on this.
  bool ArrowShown() const { return barn->arrow->gameObject().ActiveSelf() && barn->arrow->Enabled(); }
  std::vector<std::string> TruckEvents() const { return scene.DesignEvents("Upgrade:Truck:"); }

  fixtures::EconomyScene scene;
  Barn::Data data;
  Barn* barn = nullptr;
  Truck* truck = nullptr;
  // Starts with the value the test does not expect, so the check depends on the reading made in
  // the constructor.
  bool automationActiveAtCreation = true;
};

// 1.2f widened to double, the multiplier of every barn formula.
const double kM = static_cast<double>(1.2f);

// --- level formulas and rows ---------------------------------------------------------------------

TEST(BarnTest, WorkedValuesByLevel) {
  // Loads are 600 × 1.2^(level − 1) with the widened 1.2f, rounded to a whole number and then
  // doubled once per boost level. At level 41 that is 881864.3, rounded to 881864 and doubled
  // twice to 3527456; doubling before rounding would give 3527457. Prices are 480 × 1.2^(level −
  // 1) with no doubling.
  struct Row {
    int level;
    double currentMaxLoad, nextMaxLoad, upgradePrice;
    // The speed is 3.0 + 0.03 × level, so level 15 gives 3.45 and level 800 gives 27.
    float truckSpeed;
  };
  // The two highest rows use ldexp, which multiplies by a power of two exactly. Doubles of that
  // size are whole numbers already, so they need no rounding here.
  const Row rows[] = {
      {1, 600, 720, 480, 3.03f},
      {2, 720, 864, 576, 3.06f},
      {3, 864, 1037, 691, 3.09f},
      {15, 7704, 18488, 6163, 3.45f},  // the first doubling comes one level after 15
      {16, 18488, 22186, 7395, 3.48f},
      {41, 3527456, 4232948, 705491, 4.23f},
      // Eight boost levels lie below 800 and 801.
      {800, std::ldexp(600 * std::pow(kM, 799), 8), std::ldexp(600 * std::pow(kM, 800), 8),
       480 * std::pow(kM, 799), 27.0f},
      // Eighteen below 2400; the next level counts all nineteen.
      {2400, std::ldexp(600 * std::pow(kM, 2399), 18), std::ldexp(600 * std::pow(kM, 2400), 19),
       480 * std::pow(kM, 2399), 75.0f},
  };
  BarnScene s;
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    Barn::Data data;
    data.upgradeLevel = row.level;
    // The same barn is loaded again for each row, so the truck's capacity and speed must be
    // replaced by the load and not just set once.
    s.barn->LoadData(data);
    EXPECT_DOUBLE_EQ(s.barn->CurrentMaxLoad(), row.currentMaxLoad);
    EXPECT_DOUBLE_EQ(s.barn->NextMaxLoad(), row.nextMaxLoad);
    EXPECT_DOUBLE_EQ(s.barn->CurrentUpgradePrice(), row.upgradePrice);
    EXPECT_EQ(s.truck->MaxCapacity(), row.currentMaxLoad);
    EXPECT_FLOAT_EQ(s.truck->MoveSpeed(), row.truckSpeed);
  }
  EXPECT_EQ(s.barn->AutomationUpgradePrice(), 500.0);
}

// Starting one level below the top lets the last allowed upgrade go through first. The price there
// is below 1e193, so with 1e300 in hand the second attempt can fail on the level alone.
TEST(BarnTest, TopLevelCannotBeUpgradedWhateverTheMoney) {
  BarnScene s(1e300, Barn::Data{2399, false, 0.0});
  EXPECT_TRUE(s.barn->CanUpgrade());
  s.barn->Upgrade();
  EXPECT_EQ(s.barn->UpgradeLevel(), 2400);
  // Read after the accepted upgrade, so the comparison below covers the refused one by itself.
  const double money = s.scene.Money();
  EXPECT_FALSE(s.barn->CanUpgrade());
  s.barn->Upgrade();
  EXPECT_EQ(s.barn->UpgradeLevel(), 2400);
  EXPECT_EQ(s.scene.Money(), money);
}

// Total loading is the load divided by 15 and loading speed the load divided by 5; the gains
// divide the step to the next level in the same way. At level 15 the load goes from 7704 to 18488,
// a gain of 10784, which gives +719/s and +2.2K/s.
TEST(BarnTest, PopupRowTexts) {
  struct Row {
    int level;
    std::string totalLoading, totalLoadingAdded, speed, load, loadAdded, loadingSpeed, loadingSpeedAdded;
  };
  const Row rows[] = {
      {1, kMoney + "40/s", "+8/s", "3.03", kMoney + "600", "+120", kMoney + "120/s", "+24/s"},
      {15, kMoney + "514/s", "+719/s", "3.45", kMoney + "7.7K", "+10.8K", kMoney + "1.5K/s", "+2.2K/s"},
      {41, kMoney + "235.2K/s", "+47K/s", "4.23", kMoney + "3.5M", "+705.5K", kMoney + "705.5K/s", "+141.1K/s"},
      {99, kMoney + "18.4B/s", "+3.7B/s", "5.97", kMoney + "276.1B", "+55.2B", kMoney + "55.2B/s", "+11B/s"},
  };
  BarnScene s;
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    Barn::Data data;
    data.upgradeLevel = row.level;
    s.barn->LoadData(data);
    EXPECT_EQ(s.barn->GetUpgradeCurrentValueByType(UpgradeType::TruckTotalLoading), row.totalLoading);
    EXPECT_EQ(s.barn->GetUpgradeAddedValueByType(UpgradeType::TruckTotalLoading), row.totalLoadingAdded);
    EXPECT_EQ(s.barn->GetUpgradeCurrentValueByType(UpgradeType::TruckSpeed), row.speed);
    // The speed grows by the same 0.03 at every level, so this gain needs no column in the rows.
    EXPECT_EQ(s.barn->GetUpgradeAddedValueByType(UpgradeType::TruckSpeed), "+0.03");
    EXPECT_EQ(s.barn->GetUpgradeCurrentValueByType(UpgradeType::TruckLoad), row.load);
    EXPECT_EQ(s.barn->GetUpgradeAddedValueByType(UpgradeType::TruckLoad), row.loadAdded);
    EXPECT_EQ(s.barn->GetUpgradeCurrentValueByType(UpgradeType::TruckLoadingSpeed), row.loadingSpeed);
    EXPECT_EQ(s.barn->GetUpgradeAddedValueByType(UpgradeType::TruckLoadingSpeed), row.loadingSpeedAdded);
    // Types that the barn has no value for give an empty text, not a zero.
    for (UpgradeType other : {UpgradeType::FarmerSpeed, UpgradeType::TotalHarvest, UpgradeType::SellerSpeed}) {
      EXPECT_EQ(s.barn->GetUpgradeCurrentValueByType(other), "");
      EXPECT_EQ(s.barn->GetUpgradeAddedValueByType(other), "");
    }
  }
}

TEST(BarnTest, TruckSpeedTextHasFifteenSignificantDigits) {
  // Computed in double precision, 24 × 0.03 + 3.0 is 3.7199999999999998 and
  // 90 × 0.03 + 3.0 is 5.699999999999999: 15 digits show 3.72 and 5.7.
  const std::pair<int, std::string> rows[] = {
      {2, "3.06"}, {10, "3.3"}, {24, "3.72"}, {90, "5.7"}, {91, "5.73"}, {800, "27"}, {2400, "75"}};
  BarnScene s;
  for (const auto& [level, text] : rows) {
    Barn::Data data;
    data.upgradeLevel = level;
    s.barn->LoadData(data);
    // Trailing zeros and a bare decimal point are dropped too: level 10 gives 3.3 and level 800
    // gives 27.
    EXPECT_EQ(s.barn->GetUpgradeCurrentValueByType(UpgradeType::TruckSpeed), text) << "level " << level;
  }
}

// --- upgrades and automation ---------------------------------------------------------------------

TEST(BarnTest, UpgradePaysTheLevelPriceAndRaisesTheTruck) {
  BarnScene s(479.0);
  EXPECT_EQ(s.barn->GetUpgradePrice(), "480");
  s.barn->Upgrade();  // short by one: nothing happens
  EXPECT_EQ(s.barn->UpgradeLevel(), 1);
  EXPECT_EQ(s.scene.Money(), 479.0);

  s.scene.SetMoney(1000.0);
  s.barn->Upgrade();
  EXPECT_EQ(s.barn->UpgradeLevel(), 2);
  EXPECT_EQ(s.data.upgradeLevel, 2);
  EXPECT_EQ(s.scene.Money(), 520.0);
  EXPECT_EQ(s.barn->levelText->GetText(), "Level\n2");
  EXPECT_EQ(s.barn->GetUpgradePrice(), "576");
  // No reload happens in between, so the upgrade itself has to pass the new capacity and speed on
  // to the truck.
  EXPECT_EQ(s.truck->MaxCapacity(), 720.0);
  EXPECT_FLOAT_EQ(s.truck->MoveSpeed(), 3.06f);
}

TEST(BarnTest, UpgradeEventsForLevelsUpToTenAndEveryTenth) {
  // The twenty upgrades cost about 90 thousand together, so money is not the limit. Ending at 21
  // shows that the level after 20 is silent again.
  BarnScene s(1e12);
  for (int i = 0; i < 20; ++i) s.barn->Upgrade();  // level 1 to 21
  ASSERT_EQ(s.barn->UpgradeLevel(), 21);
  std::vector<std::string> expected;
  for (int level = 2; level <= 10; ++level) expected.push_back("Upgrade:Truck:" + std::to_string(level));
  expected.push_back("Upgrade:Truck:20");
  EXPECT_EQ(s.TruckEvents(), expected);
}

TEST(BarnTest, AutomationIsBoughtOnceAndStartsTheTruck) {
  BarnScene s(600.0);
  EXPECT_EQ(s.barn->GetAutomationUpgradePrice(), "500");
  EXPECT_FALSE(s.automationActiveAtCreation);
  EXPECT_FALSE(s.barn->automationManager->ActiveSelf());
  ASSERT_TRUE(s.barn->CanUpgradeAutomation());

  s.barn->UpgradeAutomation();
  EXPECT_EQ(s.scene.Money(), 100.0);
  EXPECT_TRUE(s.barn->IsAutomatized());
  EXPECT_TRUE(s.data.isAutomatized);
  EXPECT_TRUE(s.truck->Automatized());
  EXPECT_TRUE(s.truck->IsDriving());
  EXPECT_TRUE(s.barn->automationManager->ActiveSelf());
  EXPECT_EQ(s.barn->GetAutomationUpgradePrice(), "Max");

  // With this much money the refusal can come only from the automation being owned already.
  s.scene.SetMoney(1e9);
  EXPECT_FALSE(s.barn->CanUpgradeAutomation());
  s.barn->UpgradeAutomation();
  EXPECT_EQ(s.scene.Money(), 1e9);
  EXPECT_EQ(s.TruckEvents(), std::vector<std::string>{"Upgrade:Truck:Automationbought"});
}

// --- load, arrow and buttons ---------------------------------------------------------------------

TEST(BarnTest, LoadDataShowsTheSavedBarn) {
  BarnScene s(0.0, Barn::Data{3, true, 1200.0});
  EXPECT_EQ(s.barn->levelText->GetText(), "Level\n3");
  // The stock text has a space after the sprite, unlike the popup texts.
  EXPECT_EQ(s.barn->stockText->GetText(), kMoney + " 1.2K");
  // The fill is 1200 / 2592, about 0.46, and four times that is 1.85, which rounds down to step 1.
  EXPECT_EQ(s.PileStep(), 1);  // 1200 of 3 × 864
  EXPECT_TRUE(s.barn->automationManager->ActiveSelf());
  EXPECT_TRUE(s.truck->Automatized());
  EXPECT_TRUE(s.truck->IsDriving());  // the truck's Initialise set it off
}

TEST(BarnTest, LoadTextAndPileFollowTheLoad) {
  // The pile is full at three truck loads (3 × 600 at level 1).
  struct Row {
    double add, remove, load;
    std::string text;
    int step;
  };
  const Row rows[] = {
      {30, 50, 0, kMoney + " 0", -1},  // never below 0
      {450, 0, 450, kMoney + " 450", 1},
      {1799, 0, 1799, kMoney + " 1.8K", 3},
      {1800, 0, 1800, kMoney + " 1.8K", 4},
      {2000, 1500, 500, kMoney + " 500", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("add " + std::to_string(row.add) + " remove " + std::to_string(row.remove));
    // A new barn for each row keeps the loads of earlier rows from adding up.
    BarnScene s;
    s.barn->AddLoad(row.add);
    if (row.remove > 0) s.barn->RemoveLoad(row.remove);
    EXPECT_EQ(s.barn->CurrentLoad(), row.load);
    EXPECT_EQ(s.data.load, row.load);
    EXPECT_EQ(s.barn->stockText->GetText(), row.text);
    EXPECT_EQ(s.PileStep(), row.step);
  }
}

TEST(BarnTest, ArrowFollowsTheMoney) {
  BarnScene s(0.0);
  EXPECT_FALSE(s.ArrowShown());
  s.scene.SetMoney(480.0);  // the upgrade, not yet the automation
  EXPECT_TRUE(s.ArrowShown());
  s.scene.SetMoney(479.0);
  EXPECT_FALSE(s.ArrowShown());
  // This pays for the automation exactly. The barn stays at level 1, so the upgrade still costs
  // 480 in the step after it.
  s.scene.SetMoney(500.0);
  s.barn->UpgradeAutomation();  // leaves 0
  EXPECT_FALSE(s.ArrowShown());
  s.scene.SetMoney(499.0);  // the upgrade alone now
  EXPECT_TRUE(s.ArrowShown());
}

TEST(BarnTest, UpgradeButtonPopsInBeforeItTakesPresses) {
  BarnScene s(1000.0);
  s.barn->ShowUpgradeButton(false);
  EXPECT_FALSE(s.barn->unlockedPart->ActiveSelf());
  EXPECT_FALSE(s.barn->upgradeButton->IsInteractable());
  EXPECT_TRUE(s.ArrowShown());  // the arrow is refreshed in both cases

  s.barn->ShowUpgradeButton(true);
  EXPECT_TRUE(s.barn->unlockedPart->ActiveSelf());
  EXPECT_EQ(s.barn->unlockedPart->transform().LocalScale(), Vec3(0.0f));
  EXPECT_FALSE(s.barn->upgradeButton->IsInteractable());
  s.scene.Frames(6);  // 0.1 s: still growing
  EXPECT_FALSE(s.barn->upgradeButton->IsInteractable());
  // With the 6 frames above, the pop-in has at most 18 frames, or 0.3 s, to reach full size and
  // unlock the button.
  ASSERT_TRUE(s.scene.RunUntil([&] { return s.barn->upgradeButton->IsInteractable(); }, 12));
  EXPECT_EQ(s.barn->unlockedPart->transform().LocalScale(), Vec3(1.0f));
}

// --- truck and pipe ------------------------------------------------------------------------------

TEST(BarnTest, HiddenTruckIgnoresTapsUntilItHasPoppedIn) {
  BarnScene s;
  s.barn->HideTruck();
  EXPECT_FALSE(s.truck->gameObject().ActiveSelf());
  EXPECT_FALSE(s.truck->IsInteractable());

  s.barn->SpawnTruck();
  EXPECT_TRUE(s.truck->gameObject().ActiveSelf());
  EXPECT_EQ(s.truck->transform().LocalScale(), Vec3(0.0f));
  // The truck object is active again by now, so it is the unfinished pop-in that turns this tap
  // away.
  s.truck->OnTap();
  EXPECT_FALSE(s.truck->IsDriving());
  s.scene.Frames(4);
  EXPECT_FALSE(s.truck->IsInteractable());
  // Full size has to come within 14 frames of the spawn, the 4 above and at most 10 here.
  ASSERT_TRUE(s.scene.RunUntil([&] { return s.truck->IsInteractable(); }, 10));
  EXPECT_EQ(s.truck->transform().LocalScale(), Vec3(1.0f));
  s.truck->OnTap();
  EXPECT_TRUE(s.truck->IsDriving());
}

TEST(BarnTest, PipeStartsForItsClipLengthAndStops) {
  BarnScene s;
  // The routine waits for the length of this clip: half a second at 60 frames a second makes the
  // 30 frames expected below.
  s.barn->pipeStart.length = 0.5f;
  engine::RoutineHandle pipe = s.barn->StartRoutine(s.barn->StartPipe());
  // The routine runs up to its first wait as soon as it is started, so the trigger is set before a
  // frame has passed.
  EXPECT_TRUE(s.barn->pipeAnimator->IsTriggerSet(engine::Animator::StringToHash("StartPipe")));
  int frames = 0;
  // The cap ends the loop if the routine does not finish, and the check on the frame count then
  // fails.
  while (pipe.IsRunning() && frames < 100) {
    s.scene.Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  // The end of the clip does not stop the pipe; that takes the call to StopCollecting below.
  EXPECT_FALSE(s.barn->pipeAnimator->IsTriggerSet(engine::Animator::StringToHash("StopPipe")));
  s.barn->StopCollecting();
  EXPECT_TRUE(s.barn->pipeAnimator->IsTriggerSet(engine::Animator::StringToHash("StopPipe")));
}

TEST(BarnTest, UpgradeButtonOpensThePopupOnTheBarn) {
  BarnScene s;
  s.barn->OnClick_ShowUpgradeButton();
  // The popup is shared and reached through UIManager, so Current tells which building it was
  // opened on.
  EXPECT_EQ(UIManager::Instance()->GetUIUpgrade()->Current(), s.barn);
}

}  // namespace
