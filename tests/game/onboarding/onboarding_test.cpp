// Sections:
//   fixture
//   the hand
//   a new game and the first loop
//   restarts
//   the later steps
//   saves and loaded farms

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/app/engine.h"
#include "engine/scene/game_object.h"
#include "fixtures/test_world.h"
#include "game/analytics/studio_analytics.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/onboarding/onboarding_hand.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/save/save_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/barn.h"
#include "game/workers/seller.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

using fixtures::TempDir;
using fixtures::TestWorld;
using KT::Studio::Analytics::StudioAnalytics;
using Pointing = OnboardingManager::HandPointing;
using Kind = OnboardingManager::HandPointing::Kind;

namespace {

// --- fixture -------------------------------------------------------------------------------------

// The small test farm: Carrots (site 0), Apples (1), Bakery (2), Chickens (3).
constexpr int kBakery = 2;

// The part of a saved game that a test sets up before loading. The defaults describe a new game:
// step 0, 10 money, nothing bought. Tests fill it with designated initializers, which must follow
// the declaration order, so moving a field breaks those lists.
struct Prepared {
  // Compared in the tests with the manager's own step values. 0 starts the tutorial from its
  // beginning and 10 counts as completed.
  int step = 0;
  double money = 10.0;
  bool firstFieldBought = false;
  double firstFieldStock = 0.0;
  // Levels start at 1, and the step that asks for upgrades ends at level 5.
  int firstFieldLevel = 1;
  bool bakeryBought = false;
  // Load already waiting in the barn, so a test can begin at the market without a truck trip.
  double barnLoad = 0.0;
};

// Each test calls Start first, which builds the world, prepares the save and runs one frame. After
// that the test acts through the game's own objects and steps frames, since the manager reacts to
// an action in a later frame. Step, Points and Reported then show where the tutorial stands, where
// the hand points and what analytics received.
class OnboardingTest : public ::testing::Test {
 protected:
  // Starts the game on a saved game left as `p` says and runs the first
  // frame, in which the farm loads and the tutorial starts or resumes.
  void Start(const Prepared& p, bool skip = false, int farmCount = 1) {
    // The world must exist before the save can be edited, because the save is reached through the
    // manager that comes with it.
    world = std::make_unique<TestWorld>(dir->Path(), fixtures::SmallGame(farmCount));
    // The save is changed in place. This works only before the first frame, which is when the farm
    // loads from it.
    SaveContainer& save = *SaveManager::SaveContainer();
    save.progression.onBoardingStep = p.step;
    save.progression.money = p.money;
    // Only farm 0 gets prepared data, also when the game has two farms.
    save.progression.farmsData.resize(1);
    SavedFarm& farmData = save.progression.farmsData[0];
    // Fields are saved by kind, not by site number: three crop fields here, and the bakery, site
    // 2, as entry 0 of its own list below.
    farmData.farmFieldsData.resize(3);
    farmData.farmFieldsData[0].isUnlocked = p.firstFieldBought;
    farmData.farmFieldsData[0].currentStock = p.firstFieldStock;
    farmData.farmFieldsData[0].upgradeLevel = p.firstFieldLevel;
    farmData.timedResourceFieldsData.resize(1);
    farmData.timedResourceFieldsData[0].isUnlocked = p.bakeryBought;
    farmData.barnData.load = p.barnLoad;

    manager = OnboardingManager::Instance();
    // An ASSERT returns from the function it stands in, so helpers that use one have to return
    // void.
    ASSERT_NE(manager, nullptr);
    // The flag and both kinds of hands have to be in place before the first frame, in which the
    // manager starts or resumes the tutorial.
    manager->skipOnboarding = skip;
    BuildHand();
    BuildPopupHands();

    world->Frames(1);
    // Read only after the frame above, since the farm is loaded in it.
    farm = Farm::Current();
    ASSERT_NE(farm, nullptr);
  }

  // A world hand with a tapping gesture, as the scene would carry it.
  void BuildHand() {
    engine::GameObject* obj = Scene().CreateObject("OnboardingHand");
    hand = obj->AddComponent<OnboardingHand>();
    // The x and z values are checked against the button's position later. The y of 7 has no
    // effect, because the hand keeps its own fixed height.
    hand->staticOffset = {0.5f, 7.0f, -0.25f};
    hand->hand = obj->CreateChild("Visual");
    // Off at the start, so a hand that is shown later can only have been shown by a tutorial step.
    hand->hand->SetActive(false);
    auto controller = std::make_shared<engine::AnimatorController>();
    // The trigger's name has to match the one behind OnboardingHand::Tap(). One idle state is
    // enough, as the tests look at the trigger and play no clip.
    controller->AddTrigger("Tap");
    controller->SetDefaultState(controller->AddState("Idle", "Idle", 1.0f));
    hand->animator = obj->AddComponent<engine::Animator>(controller);
    manager->hand = hand;
  }

  // Both popups with their (hidden) tutorial hands.
  void BuildPopupHands() {
    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    // Built only if the UI has none yet, and left inactive like a closed popup.
    if (!ui->uiUpgradeTimedResource) {
      engine::GameObject* obj = Scene().CreateObject("TimedPopup");
      ui->uiUpgradeTimedResource = obj->AddComponent<UIUpgradeTimedResources>();
      obj->SetActive(false);
    }
    ASSERT_NE(ui->uiUpgrade, nullptr);
    // The loop runs over the addresses of the four pointers, not their values, so the assignment
    // in the body fills in the popups' own members.
    for (engine::GameObject** popupHand : {&ui->uiUpgrade->onBoardingHand, &ui->uiUpgradeTimedResource->onBoardingHand,
                                            &ui->uiUpgrade->onBoardingCloseHand,
                                            &ui->uiUpgradeTimedResource->onBoardingCloseHand}) {
      // A hand that the popup already has is kept.
      if (*popupHand) continue;
      // The owner is found by comparing addresses: the first and third entries belong to the
      // upgrade popup, the other two to the timed one. Each hand becomes a child of its own popup,
      // and so is visible only while that popup is.
      const bool upgrade = popupHand == &ui->uiUpgrade->onBoardingHand || popupHand == &ui->uiUpgrade->onBoardingCloseHand;
      engine::GameObject& owner = upgrade ? ui->uiUpgrade->gameObject() : ui->uiUpgradeTimedResource->gameObject();
      *popupHand = owner.CreateChild("OnBoardingHand");
      (*popupHand)->SetActive(false);
    }
  }

  engine::Scene& Scene() { return world->Sim().GetEngine().GetScene(); }
  static int Step() { return OnboardingManager::CurrentStep(); }
  // Returns a copy, so a list taken earlier does not change when more steps are reported.
  static std::vector<int> Reported() { return StudioAnalytics::TrackedData().listForOnboardingTrackedIndex; }
  // A default Pointing{} stands for no hand at all, which is how tests check that nothing is
  // pointed at.
  Pointing Points() const { return manager->Pointing(); }
  FarmField* FirstField() const { return farm->FarmFields().front(); }
  // Entry 0 among the timed fields, though its site number, the one a Pointing carries, is
  // kBakery.
  TimedResourceField* Bakery() const { return farm->TimedResourceFields().front(); }
  UIUpgrade* Popup() const { return UIManager::Instance()->GetUIUpgrade(); }
  UIUpgradeTimedResources* TimedPopup() const { return UIManager::Instance()->GetUIUpgradeTimedResource(); }
  GameManager& Game() const { return *GameManager::Instance(); }

  // Steps frames until `done` holds, for at most `seconds` of game time.
  bool Until(const std::function<bool()>& done, double seconds = 120.0) {
    // The condition is tested before each frame and once more after the last, so 120 s gives 7200
    // frames and up to 7201 tests. If it holds at once, no frame runs. Callers also put taps in
    // it, which are then repeated every frame until one takes effect.
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      if (done()) return true;
      world->Frames(1);
    }
    return done();
  }

  // A new game on a new data folder.
  void Restart() {
    // The old world goes first, while its folder still exists. It also has to be gone before Start
    // builds the next one, because an assignment to the pointer would construct the new world
    // while the old one is alive.
    world.reset();
    dir = std::make_unique<TempDir>();
  }

  // Declared before the world, so that it is destroyed after it: members are destroyed in reverse
  // order.
  std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
  std::unique_ptr<TestWorld> world;
  // This and the two pointers below are borrowed from the world. They dangle once it is reset,
  // until Start or the test sets them again.
  OnboardingManager* manager = nullptr;
  OnboardingHand* hand = nullptr;
  // Has to be read again after a farm switch, which frees the farm it points to.
  Farm* farm = nullptr;
};

}  // namespace

// --- the hand ------------------------------------------------------------------------------------

TEST(OnboardingHandTest, SitsAtTheFixedHeightBesideItsTargetAndTaps) {
  // A bare engine is enough here, as the hand needs no manager and no farm.
  engine::Engine engine;
  engine::GameObject* target = engine.GetScene().CreateObject("Target");
  target->transform().SetPosition({4.0f, 3.0f, -2.0f});
  engine::GameObject* obj = engine.GetScene().CreateObject("Hand");
  OnboardingHand* hand = obj->AddComponent<OnboardingHand>();
  // The y of 50 is far from any sensible height, so using it by mistake would show at once.
  hand->staticOffset = {1.0f, 50.0f, 0.5f};
  hand->hand = obj->CreateChild("Visual");
  hand->hand->SetActive(false);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Tap");
  controller->SetDefaultState(controller->AddState("Idle", "Idle", 1.0f));
  hand->animator = obj->AddComponent<engine::Animator>(controller);

  hand->SetTarget(&target->transform());
  const engine::Vec3 at = obj->transform().Position();
  // Target plus offset: 4 + 1 = 5 in x and -2 + 0.5 = -1.5 in z.
  EXPECT_FLOAT_EQ(at.x, 5.0f);
  EXPECT_FLOAT_EQ(at.y, OnboardingHand::Height) << "the offset's y is not used";
  EXPECT_FLOAT_EQ(at.z, -1.5f);

  target->transform().SetPosition({-8.0f, 0.0f, 0.0f});
  engine.Frame(1.0f / 60);
  // A hand that followed its target would be at -8 + 1 = -7.
  EXPECT_FLOAT_EQ(obj->transform().Position().x, 5.0f) << "placed once; it does not follow";

  // Clearing the target leaves the hand where it is.
  hand->SetTarget(nullptr);
  EXPECT_FLOAT_EQ(obj->transform().Position().x, 5.0f);

  EXPECT_FALSE(hand->IsShown());
  hand->ShowTap();
  EXPECT_TRUE(hand->IsShown());
  // Checked before another frame runs, so the animator has had no update in which to use up the
  // trigger.
  EXPECT_TRUE(hand->animator->IsTriggerSet(OnboardingHand::Tap()));
  hand->Hide();
  EXPECT_FALSE(hand->IsShown());

  OnboardingHand bare;  // no design references: nothing to show, nothing breaks
  bare.ShowTap();
  bare.Hide();
  EXPECT_FALSE(bare.IsShown());
}

// --- a new game and the first loop ---------------------------------------------------------------

TEST_F(OnboardingTest, FreshGameReportsTheStartAtOnceAndShowsTheHandHalfASecondLater) {
  Start({});
  // The stored 0 has already moved on to the first real step within the first frame.
  EXPECT_EQ(Step(), OnboardingManager::ShowTapToUnlockFirstField);
  EXPECT_EQ(Reported(), (std::vector<int>{0}));
  EXPECT_FALSE(hand->IsShown());
  EXPECT_EQ(Points(), Pointing{});

  // What the later steps bring back is hidden.
  EXPECT_FALSE(farm->GetTruck()->gameObject().ActiveSelf());
  // The sellers are hidden one by one, as each is an object of its own.
  for (const Seller* seller : farm->GetSellerManager()->Sellers()) EXPECT_FALSE(seller->gameObject().ActiveSelf());
  EXPECT_FALSE(farm->GetBarn()->unlockedPart->ActiveSelf());
  EXPECT_FALSE(farm->GetSellerManager()->unlockedPart->ActiveSelf());
  EXPECT_FALSE(farm->Fields()[1]->ui->gameObject().ActiveSelf());

  // 0.4 s is still short of the half second, and the 0.1 s after it reaches it. The pair of checks
  // pins the delay from both sides.
  world->Wait(0.4);
  EXPECT_FALSE(hand->IsShown());
  world->Wait(0.1);
  ASSERT_TRUE(hand->IsShown());
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUnlock, 0}));
  const engine::Vec3 button = FirstField()->UnlockButtonTransform()->Position();
  const engine::Vec3 at = hand->transform().Position();
  EXPECT_FLOAT_EQ(at.x, button.x + 0.5f);
  EXPECT_FLOAT_EQ(at.y, OnboardingHand::Height);
  EXPECT_FLOAT_EQ(at.z, button.z - 0.25f);
  // Showing the hand sends nothing: still only the report from the start.
  EXPECT_EQ(Reported(), (std::vector<int>{0}));
}

TEST_F(OnboardingTest, SkippedTutorialIsCompleteAtOnceAndHidesNothing) {
  Start({}, /*skip=*/true);
  EXPECT_EQ(Step(), OnboardingManager::OnBoardingCompleted);
  EXPECT_TRUE(manager->IsCompleted());
  EXPECT_TRUE(farm->GetTruck()->gameObject().ActiveSelf());
  EXPECT_TRUE(farm->Fields()[1]->ui->gameObject().ActiveSelf());
  world->Wait(1.0);
  // Skipping reports no step, not even the 0 that a new game sends at its start.
  EXPECT_TRUE(Reported().empty());
  EXPECT_FALSE(hand->IsShown());
  EXPECT_EQ(Points(), Pointing{});
}

// Plays the first loop with the game's own operations: buy, harvest, truck,
// market, and the popup that the upgrade step opens.
TEST_F(OnboardingTest, FirstLoopAdvancesOneStepPerActionAndReportsEach) {
  Start({});
  world->Wait(0.5);
  FarmField* field = FirstField();
  field->OnClick_UnlockButton();
  // The purchase is noticed by the manager in the next frame, not inside the click.
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapToCollectResource);
  EXPECT_FALSE(hand->IsShown());

  world->Wait(0.5);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteFarmers, 0}));
  // Taps every frame until the farmers start, so the test need not know when a plot is ripe.
  ASSERT_TRUE(Until([&] {
    field->OnFarmerTap();
    return field->Collecting();
  }));
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteFarmers, 0})) << "the hand stays with the farmers at work";
  EXPECT_EQ(Step(), OnboardingManager::ShowTapToCollectResource) << "waits for the first harvest on the stock";
  ASSERT_TRUE(Until([&] { return Step() == OnboardingManager::ShowTapTruck; }));
  EXPECT_GT(field->CurrentStockValue(), 0.0);

  Truck* truck = farm->GetTruck();
  // The step waits 0.5 s before it spawns the truck, and the hand needs 0.25 s more: 0.75 s in
  // all.
  world->Wait(0.5);
  EXPECT_TRUE(truck->gameObject().ActiveSelf()) << "spawned by the step";
  EXPECT_FALSE(hand->IsShown()) << "the hand follows the spawn by 0.25 s";
  world->Wait(0.25);
  EXPECT_EQ(Points(), (Pointing{Kind::Truck, 0}));
  ASSERT_TRUE(Until([&] {
    truck->OnTap();
    return truck->IsDriving();
  }));
  // Covers the whole trip: the step ends when the truck's load has reached the barn.
  ASSERT_TRUE(Until([&] { return Step() == OnboardingManager::ShowTapMarket; }));
  EXPECT_GT(farm->GetBarn()->CurrentLoad(), 0.0);

  SellerManager* market = farm->GetSellerManager();
  // Again 0.5 s up to the spawn, here of a seller, and 0.25 s for the hand.
  world->Wait(0.75);
  ASSERT_FALSE(market->Sellers().empty());
  EXPECT_TRUE(market->Sellers().front()->gameObject().ActiveSelf());
  EXPECT_EQ(Points(), (Pointing{Kind::Market, 0}));
  ASSERT_TRUE(Until([&] {
    market->OnTap();
    return market->IsCollecting();
  }));
  // The field took all the money: the step waits for the first sale.
  ASSERT_LT(Game().Money(), 1.0);
  // Set inside the wait below, which looks at every frame. A check after the wait could not tell
  // whether the step had changed before the money arrived.
  bool movedOnEarly = false;
  ASSERT_TRUE(Until([&] {
    if (Game().Money() < 1.0 && Step() != OnboardingManager::ShowTapMarket) movedOnEarly = true;
    return Game().Money() >= 1.0;
  }));
  EXPECT_FALSE(movedOnEarly);
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapUpgradeField);

  world->Wait(0.5);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUpgrade, 0}));
  field->OnClick_ShowUpgradeButton();
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowClickOnUpgradeButton);
  world->Wait(0.5);
  EXPECT_TRUE(Popup()->onBoardingHand->ActiveSelf());
  EXPECT_EQ(Points(), (Pointing{Kind::PopupUpgrade, 0}));
  // The 0 from the start, then one entry for each of the five finished steps. The popup step is
  // still open and so not in the list.
  EXPECT_EQ(Reported(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// --- restarts ------------------------------------------------------------------------------------

// Each restart resumes at the stored step (6 and 9 one step back, since the
// popup they play in is closed) and hides only what the steps still ahead
// show.
TEST_F(OnboardingTest, RestartResumesWithoutTheHalfSecondWait) {
  // One saved state, the step it must resume at and what the hand must then point to.
  struct Case {
    Prepared saved;
    int resumedAt;
    Pointing points;  // 0.3 s after loading
  };
  // Steps 3, 4 and 8 resume as stored, while 6 becomes 5 and 9 becomes 8. Both of those point to
  // the button that opens the popup again.
  const Case cases[] = {
      {{.step = 3, .firstFieldBought = true, .firstFieldStock = 5.0}, 3, {Kind::Truck, 0}},
      {{.step = 4, .firstFieldBought = true, .barnLoad = 5.0}, 4, {Kind::Market, 0}},
      {{.step = 6, .money = 0.0, .firstFieldBought = true}, 5, {Kind::SiteUpgrade, 0}},
      {{.step = 8, .money = 0.0, .firstFieldBought = true, .firstFieldLevel = 5, .bakeryBought = true},
       8,
       {Kind::SiteUpgrade, kBakery}},
      {{.step = 9, .money = 0.0, .firstFieldBought = true, .firstFieldLevel = 5, .bakeryBought = true},
       8,
       {Kind::SiteUpgrade, kBakery}},
  };
  for (const Case& c : cases) {
    // Adds the stored step to any failure message, so that the failing case can be told from the
    // others.
    SCOPED_TRACE(c.saved.step);
    Restart();
    Start(c.saved);
    EXPECT_EQ(Step(), c.resumedAt);
    EXPECT_TRUE(farm->GetTruck()->gameObject().ActiveSelf()) << "the truck is hidden only before step 3";
    // Sellers stay hidden until step 4 spawns the first one.
    const Seller* seller = farm->GetSellerManager()->Sellers().front();
    // False for the case resumed at step 3 and true for those at 4, 5 and 8.
    EXPECT_EQ(seller->gameObject().ActiveSelf(), c.resumedAt > OnboardingManager::ShowTapTruck);
    // What the end of step 7 shows stays shown once that step is behind: no
    // later step would show it again.
    const bool shownAgain = c.resumedAt > OnboardingManager::ShowAllUpgrades;
    // Only the two cases resumed at step 8 are past step 7, so only they have these parts visible.
    EXPECT_EQ(farm->GetBarn()->unlockedPart->ActiveSelf(), shownAgain);
    EXPECT_EQ(farm->GetSellerManager()->unlockedPart->ActiveSelf(), shownAgain);
    EXPECT_EQ(farm->Fields()[1]->ui->gameObject().ActiveSelf(), shownAgain);

    // Long enough for the 0.25 s after a spawn, but short of the 0.5 s that a step entered in play
    // would wait first.
    world->Wait(0.3);
    EXPECT_EQ(Points(), c.points);
    EXPECT_TRUE(hand->IsShown());
    // By now step 4 has its seller. For the case at step 3 the second half holds, so the seller
    // may still be hidden.
    EXPECT_TRUE(seller->gameObject().ActiveSelf() || c.resumedAt < OnboardingManager::ShowTapMarket);
    EXPECT_TRUE(Reported().empty()) << "nothing reported on a silent resume";
  }
}

// Only a step entered during play reports its end. Here step 2 came from the save and stays
// silent, while step 3 follows it in play and is reported.
TEST_F(OnboardingTest, ResumedStepCompletesSilentlyAndTheNextOneReports) {
  // Stock is already on the field: step 2 only needs the farmer at work.
  Start({.step = 2, .firstFieldBought = true, .firstFieldStock = 3.0});
  FarmField* field = FirstField();
  ASSERT_TRUE(Until([&] {
    field->OnFarmerTap();
    return field->Collecting();
  }));
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapTruck);
  EXPECT_TRUE(Reported().empty());

  Truck* truck = farm->GetTruck();
  // 0.7 s is just under the 0.75 s the hand needs, and the 0.05 s below completes it.
  world->Wait(0.7);
  EXPECT_FALSE(hand->IsShown()) << "the next step waits its 0.5 s + 0.25 s";
  world->Wait(0.05);
  EXPECT_EQ(Points(), (Pointing{Kind::Truck, 0}));
  ASSERT_TRUE(Until([&] {
    truck->OnTap();
    return truck->IsDriving();
  }));
  world->Frames(1);
  EXPECT_EQ(Reported(), (std::vector<int>{3}));
}

// --- the later steps -----------------------------------------------------------------------------

TEST_F(OnboardingTest, MarketStepCompletesWhenTheMoneyReachesOne) {
  Start({.step = 4, .money = 0.0, .firstFieldBought = true});
  SellerManager* market = farm->GetSellerManager();
  world->Wait(0.75);
  ASSERT_TRUE(Until([&] {
    market->OnTap();
    return market->IsCollecting();
  }));  // the barn is empty: no sale will come
  // Halves add up exactly in floating point, so the second one lands on 1.0 and tests that the
  // limit itself counts.
  Game().IncreaseMoney(0.5);
  // A full second shows that the step is really waiting for money and is not merely a frame late.
  world->Wait(1.0);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapMarket);
  Game().IncreaseMoney(0.5);
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapUpgradeField);
}

// Step 6 plays in the popup: closing it unbought goes back to step 5; an
// upgrade bought in the same frame as the close still counts.
TEST_F(OnboardingTest, UpgradePopupClosedEarlyFallsBackToTheWorldButton) {
  // The money covers the upgrade, so the popup step can be finished by buying.
  Start({.step = 5, .money = 1000.0, .firstFieldBought = true});
  FarmField* field = FirstField();
  field->OnClick_ShowUpgradeButton();
  world->Frames(1);
  ASSERT_EQ(Step(), OnboardingManager::ShowClickOnUpgradeButton);
  world->Wait(0.5);
  ASSERT_EQ(Points(), (Pointing{Kind::PopupUpgrade, 0}));

  Popup()->Hide();
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapUpgradeField);
  // One frame takes the step back, and the next one puts the hand on the button.
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUpgrade, 0})) << "at once, without the 0.5 s wait";
  EXPECT_TRUE(Popup()->onBoardingHand->ActiveSelf()) << "kept on for the next opening";

  world->Wait(0.5);  // the popup has shrunk away
  field->OnClick_ShowUpgradeButton();
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowClickOnUpgradeButton);
  // No wait this time, since the popup's hand was left on when it closed.
  EXPECT_EQ(Points(), (Pointing{Kind::PopupUpgrade, 0}));
  world->Wait(0.5);
  // Bought and closed with no frame between, so the manager sees both at once. The purchase has to
  // win, or the step would fall back again.
  field->Upgrade();
  Popup()->Hide();
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowAllUpgrades);
  EXPECT_FALSE(Popup()->onBoardingHand->ActiveSelf());
  EXPECT_EQ(Reported(), (std::vector<int>{6})) << "step 5 was resumed, then restarted: silent both times";
}

TEST_F(OnboardingTest, FifthLevelBringsBackTheHiddenButtonsAndTheNextSite) {
  Start({.step = 7, .money = 1e6, .firstFieldBought = true, .firstFieldLevel = 2});
  FarmField* field = FirstField();
  // Two upgrades lead from level 2 to 4, one short of the limit, and must not end the step. The
  // third, below, reaches 5.
  for (int i = 0; i < 2; ++i) field->Upgrade();
  world->Wait(1.0);
  EXPECT_EQ(Step(), OnboardingManager::ShowAllUpgrades);
  EXPECT_FALSE(farm->GetBarn()->unlockedPart->ActiveSelf());
  field->Upgrade();
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapOnTimedResourceUpgradeButton);
  EXPECT_TRUE(farm->GetBarn()->unlockedPart->ActiveSelf());
  EXPECT_TRUE(farm->GetSellerManager()->unlockedPart->ActiveSelf());
  EXPECT_TRUE(farm->Fields()[1]->ui->gameObject().ActiveSelf());
  EXPECT_TRUE(Reported().empty()) << "a resumed step completes silently";
}

// Step 7 leads to each upgrade the player can pay and step 8 to the
// building once it is next in line and paid for; while the money does not
// cover them, the hand shows what earns it.
TEST_F(OnboardingTest, TheHandLeadsToLevelFiveAndToTheBuildingWhenThePlayerCanPay) {
  Start({.step = 7, .money = 0.0, .firstFieldBought = true, .firstFieldLevel = 2});
  FarmField* field = FirstField();
  world->Wait(1.0);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteFarmers, 0})) << "nothing to pay with: the farmers earn it";
  // Money alone moves the hand from the farmers to the upgrade button; the step stays the same.
  Game().IncreaseMoney(1000.0);
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUpgrade, 0}));
  field->OnClick_ShowUpgradeButton();
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::PopupUpgrade, 0})) << "inside the popup, on its upgrade button";
  while (field->UpgradeLevel() < 5) field->Upgrade();
  world->Frames(1);
  ASSERT_EQ(Step(), OnboardingManager::ShowTapOnTimedResourceUpgradeButton);
  EXPECT_FALSE(Popup()->onBoardingHand->ActiveSelf());
  Popup()->Hide();
  world->Wait(1.0);
  // The bakery is site 2 and site 1, before it, is still locked.
  EXPECT_NE(Points().kind, Kind::SiteUnlock) << "the building is not next in line yet";

  farm->FarmFields()[1]->OnClick_UnlockButton();  // now it is
  // Takes away all that is left, so the unlock is next in line but out of reach.
  Game().DecreaseMoney(Game().Money());
  world->Frames(1);
  EXPECT_EQ(Points().kind, Kind::SiteFarmers) << "not while it cannot be paid: what earns it instead";
  // Exactly the price: having just enough has to count as being able to pay.
  Game().IncreaseMoney(Bakery()->UnlockCost());
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUnlock, kBakery}));
  Bakery()->OnClick_UnlockButton();
  world->Frames(2);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUpgrade, kBakery}));
}

// While the building's unlock waits for money, the hand goes to what earns it,
// whichever waits for a tap: the farmers, then the truck, then the market. It
// stays where it is while all three work, leads out of a popup that covers
// them, and goes to the unlock the moment the money covers it.
TEST_F(OnboardingTest, UntilTheBuildingIsPaidTheHandPlaysTheLoop) {
  // Stock on the field and load in the barn give the truck and the market something to do from the
  // start, so each can be the one that waits.
  Start({.step = 8, .money = 0.0, .firstFieldBought = true, .firstFieldStock = 50.0, .barnLoad = 50.0});
  FarmField* field = FirstField();
  Truck* truck = farm->GetTruck();
  SellerManager* market = farm->GetSellerManager();
  // The plot needs time to ripen first, hence the wait, with a limit of 20 s.
  ASSERT_TRUE(Until([&] { return Points() == Pointing{Kind::SiteFarmers, 0}; }, 20.0)) << "a ripe plot waits";
  ASSERT_TRUE(Until([&] {
    field->OnFarmerTap();
    return field->Collecting();
  }));
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::Truck, 0})) << "the farmers at work, the stock waits for the truck";
  truck->OnTap();
  world->Frames(1);
  ASSERT_TRUE(truck->IsDriving());
  EXPECT_EQ(Points(), (Pointing{Kind::Market, 0})) << "the barn's load waits for the sellers";
  market->OnTap();
  world->Frames(1);
  ASSERT_TRUE(market->IsCollecting());
  EXPECT_EQ(Points(), (Pointing{Kind::Market, 0})) << "all three at work: the hand stays";

  field->OnClick_ShowUpgradeButton();
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::PopupClose, 0})) << "nothing to buy in the popup: the way out";
  Popup()->Hide();
  world->Wait(0.5);
  EXPECT_NE(Points().kind, Kind::PopupClose);

  // The building next in line and paid for: the hand goes to its unlock at once.
  Game().IncreaseMoney(1e9);
  farm->FarmFields()[1]->OnClick_UnlockButton();
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUnlock, kBakery}));
  EXPECT_EQ(Step(), OnboardingManager::ShowTapOnTimedResourceUpgradeButton);
}

// The building bought, the hand leads to its popup, whose
// closing before a recipe starts goes back one step, and the first recipe
// ends the tutorial.
TEST_F(OnboardingTest, TimedResourceStepsEndTheTutorial) {
  Start({.step = 8, .money = 1e6, .firstFieldBought = true, .firstFieldLevel = 5});
  world->Wait(1.0);
  // There is plenty of money, but site 1 is still locked, so the hand does not offer the bakery.
  EXPECT_EQ(Points(), Pointing{}) << "no hand until the building is bought";
  TimedResourceField* bakery = Bakery();
  bakery->OnClick_UnlockButton();
  world->Frames(2);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUpgrade, kBakery}));

  // Clicks again each frame until the popup is really open.
  ASSERT_TRUE(Until([&] {
    bakery->OnClick_ShowUpgradeButton();
    return TimedPopup()->IsActiveAndEnabled();
  }));
  world->Frames(1);
  ASSERT_EQ(Step(), OnboardingManager::ShowTapOnTimedResourceRecipe);
  world->Wait(0.5);
  EXPECT_EQ(Points(), (Pointing{Kind::Recipe, 0}));

  TimedPopup()->Hide();
  // As with the upgrade popup, one frame goes back a step and the second places the hand.
  world->Frames(2);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapOnTimedResourceUpgradeButton);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUpgrade, kBakery}));
  EXPECT_TRUE(TimedPopup()->onBoardingHand->ActiveSelf());

  // Gives the closed popup time to shrink away before it is opened again.
  world->Wait(0.5);
  bakery->OnClick_ShowUpgradeButton();
  world->Frames(1);
  world->Wait(0.5);
  bakery->AddNewRecipeInPreparation(0);
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::OnBoardingCompleted);
  EXPECT_TRUE(manager->IsCompleted());
  EXPECT_FALSE(TimedPopup()->onBoardingHand->ActiveSelf());
  EXPECT_EQ(Points(), Pointing{});
  // Step 8 was first resumed and then restarted by the closing, so it stays silent. Only step 9,
  // reached in play, is reported.
  EXPECT_EQ(Reported(), (std::vector<int>{9}));
}

// --- saves and loaded farms ----------------------------------------------------------------------

TEST_F(OnboardingTest, StepReachesStorageWithTheNextSaveAndResumesThere) {
  Start({});
  world->Wait(0.5);
  FirstField()->OnClick_UnlockButton();
  world->Frames(1);
  ASSERT_EQ(Step(), OnboardingManager::ShowTapToCollectResource);
  // Quitting writes the save, and the world is destroyed before another one opens the same folder.
  world->Sim().Quit();
  world.reset();

  // Uses the same folder and leaves the save alone, unlike Start, so what is loaded is what the
  // first session stored.
  world = std::make_unique<TestWorld>(dir->Path());
  manager = OnboardingManager::Instance();
  // The popup hands are not built, as the steps reached here play in the world.
  BuildHand();
  world->Frames(1);
  farm = Farm::Current();
  EXPECT_EQ(Step(), OnboardingManager::ShowTapToCollectResource);
  EXPECT_FALSE(farm->GetTruck()->gameObject().ActiveSelf());
  // A resumed step has no half-second wait, so one more frame is enough for the hand.
  world->Frames(1);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteFarmers, 0}));
  EXPECT_EQ(Reported(), (std::vector<int>{0, 1})) << "already reported orders are not sent again";
}

// Nothing is bought in this save, so only the completed step can be the reason why the truck and
// the next site are visible.
TEST_F(OnboardingTest, CompletedTutorialLeavesALoadedFarmUntouched) {
  Start({.step = 10});
  EXPECT_TRUE(manager->IsCompleted());
  EXPECT_TRUE(farm->GetTruck()->gameObject().ActiveSelf());
  EXPECT_TRUE(farm->Fields()[1]->ui->gameObject().ActiveSelf());
  world->Wait(1.0);
  EXPECT_EQ(Step(), OnboardingManager::OnBoardingCompleted);
  EXPECT_EQ(Points(), Pointing{});
}

TEST_F(OnboardingTest, FarmLoadedMidStepRestartsTheStepOnTheNewFarm) {
  Start({}, false, /*farmCount=*/2);
  world->Wait(0.5);
  // The hand is already up when the farm changes, so the step is caught in the middle.
  ASSERT_EQ(Points(), (Pointing{Kind::SiteUnlock, 0}));
  const Farm* first = farm;
  Game().SwitchFarm(1);
  // There may be no current farm for a while during the switch, hence the null check before the
  // comparison.
  ASSERT_TRUE(Until([&] { return Farm::Current() && Farm::Current() != first; }));
  // FirstField reads this member, so it has to point to the new farm before it is used below.
  farm = Farm::Current();
  world->Wait(2.0);  // the old farm is freed; nothing may reach it any more
  EXPECT_EQ(Step(), OnboardingManager::ShowTapToUnlockFirstField);
  EXPECT_EQ(Points(), (Pointing{Kind::SiteUnlock, 0}));
  EXPECT_FALSE(farm->GetTruck()->gameObject().ActiveSelf());
  // Buying on the new farm moves the tutorial on, which shows that the restarted step watches this
  // farm and not the first one.
  FirstField()->OnClick_UnlockButton();
  world->Frames(1);
  EXPECT_EQ(Step(), OnboardingManager::ShowTapToCollectResource);
}
