// Sections:
//   fixture
//   level formulas
//   upgrades
//   the seller's trip
//   customers

#include "game/workers/seller_manager.h"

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
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "fixtures/workers.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/input_manager.h"
#include "game/input/world_button.h"
#include "game/ui/ui_load_bar.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/barn.h"
#include "game/workers/customer.h"
#include "game/workers/item_object.h"
#include "game/workers/seller.h"

using engine::GameObject;
using engine::Vec3;
using State = Worker::WorkerBehaviourType;

namespace {

// Runs a market with its sellers and customers on a small walkable yard beside a bare barn, and
// checks formulas, texts, purchases, trips and queues against worked numbers. Make replaces the
// current market with one built from a template and loaded from a record of its own. Press and Tap
// play the part of a finger; a seller then walks to the barn, takes load, walks to the counter and
// sells. Barn, money and game clock are shared by the markets of one test, so later cases start
// from what earlier ones left.
const std::string M = UtilityValueToText::MoneySprite;
// One frame of the test scene in seconds, used to turn counted frames into time.
constexpr float kDt = 1.0f / 60;

// The yard: the barn's collect point at x = 10, the counter at the origin.
const Vec3 kCollectPoint(10.0f, 0.0f, 0.0f);
// A leg between the counter and the collect point is 10 units, about 1.7 s at the sellers' full
// speed of 6 units a second.
const Vec3 kCounter(0.0f, 0.0f, 0.0f);
const Vec3 kSellerSpawn(0.0f, 0.0f, -2.0f);
// Customers: only the first entry of each list is ever drawn.
const Vec3 kCustomerEntrance(-8.0f, 0.0f, 5.0f);
const Vec3 kCustomerSpot(0.0f, 0.0f, 3.0f);

// Positions are local to the parent. Markets and barns are placed at the origin without rotation,
// so for their children the same numbers serve as world positions in the checks.
GameObject* At(GameObject& parent, const std::string& name, const Vec3& p) {
  GameObject* o = parent.CreateChild(name);
  o->transform().SetLocalPosition(p);
  return o;
}

// With a trigger but no transition, Sell stays set on the animator after a sale. A check that
// nothing was sold therefore has to come before the first sale of that market.
std::shared_ptr<engine::AnimatorController> MarketController() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->AddTrigger("Sell");
  c->AddState("Idle", "Idle", 1.0f);
  return c;
}

// The controller is made once and captured, so sellers built from one template share it while each
// gets an animator of its own.
engine::Template SellerTemplate() {
  return engine::Template("Seller", [controller = fixtures::WorkerController()](GameObject& root) {
    auto* agent = root.AddComponent<engine::NavAgent>();
    agent->SetSpeed(6.0f);
    // At this acceleration a seller reaches its full speed of 6 after 0.2 s.
    agent->SetAcceleration(30.0f);
    auto* seller = root.AddComponent<Seller>();
    seller->animator = root.AddComponent<engine::Animator>(controller);
    GameObject* hand = At(root, "Hand", Vec3(0.0f, 0.9f, 0.4f));
    seller->packageHandTarget = &hand->transform();
    // The package is a child of the hand from the start. The trip test expects the same parent
    // while the seller is carrying.
    GameObject* package = hand->CreateChild("Package");
    seller->package = package->AddComponent<ItemObject>();
    package->SetActive(false);
    seller->loadBar = root.CreateChild("LoadBar")->AddComponent<UILoadBar>();
    seller->loadText = root.CreateChild("LoadText")->AddComponent<engine::Text>();
    // Hidden at first, so a visible text during the trip must have been switched on by the load.
    seller->loadText->gameObject().SetActive(false);
  });
}

// The agent gets no speed here because the customer has its own in moveSpeed. The object starts
// switched off, in the same state as a customer that has come back, and waits for the market to
// send it out.
engine::Template CustomerTemplate() {
  return engine::Template("Customer", [controller = fixtures::WorkerController()](GameObject& root) {
    auto* agent = root.AddComponent<engine::NavAgent>();
    agent->SetAcceleration(20.0f);
    root.AddComponent<Customer>()->moveSpeed = 3.5f;
    root.AddComponent<engine::Animator>(controller);
    root.SetActive(false);
  });
}

// Sets the collect point and nothing else, as the sellers' trips need no other part of the barn.
// Loading a record and adding or taking load therefore run with the remaining references unset.
engine::Template BarnTemplate() {
  return engine::Template("Barn", [](GameObject& root) {
    Barn* barn = root.AddComponent<Barn>();
    barn->sellerCollectTransform = &At(root, "SellerCollect", kCollectPoint)->transform();
  });
}

// A market as the level designer lays one out, with a pool of `customers`.
engine::Template MarketTemplate(int customers) {
  return engine::Template("Market", [customers](GameObject& root) {
    auto* m = root.AddComponent<SellerManager>();
    m->sellerTemplate = SellerTemplate();
    m->sellerSpawnTarget = &At(root, "SellerSpawn", kSellerSpawn)->transform();
    m->sellerStockTarget = &At(root, "Counter", kCounter)->transform();
    // The template adds no tap listener. Listener() looks for it on this object once the market
    // has been created.
    m->sellerTrigger = root.CreateChild("TapArea")->AddComponent<engine::BoxCollider>();
    m->animator = root.AddComponent<engine::Animator>(MarketController());
    m->moneyFX = root.CreateChild("MoneyFX");
    // Off at first, so finding it on later means that a sale was made.
    m->moneyFX->SetActive(false);
    m->automationManager = root.CreateChild("Automation");
    m->unlockedPart = root.CreateChild("Unlocked");
    GameObject* button = m->unlockedPart->CreateChild("UpgradeButton");
    m->upgradeButton = button->AddComponent<WorldButton>();
    GameObject* arrow = button->CreateChild("Arrow");
    m->arrow = arrow->AddComponent<UpgradeArrowAnimation>();
    arrow->SetActive(false);
    m->levelText = root.CreateChild("Level")->AddComponent<engine::Text>();

    GameObject* places = root.CreateChild("Places");
    // The second entrance lies 16 units from the first, so a customer sent from it would clearly
    // fail the position check.
    for (const Vec3& p : {kCustomerEntrance, Vec3(8.0f, 0.0f, 5.0f)}) {
      m->customerSpawnTransform.push_back(&At(*places, "Entrance", p)->transform());
    }
    for (const Vec3& p : {kCustomerSpot, Vec3(2.0f, 0.0f, 3.0f)}) {
      m->customersMarketTarget.push_back(&At(*places, "Spot", p)->transform());
    }
    GameObject* pool = root.CreateChild("Customers");
    for (int i = 0; i < customers; ++i) {
      // The customers are made in advance and used again after each visit. Their order here
      // matters, since the tests expect the market to pick from the front.
      m->customers.push_back(root.GetScene().Instantiate(CustomerTemplate(), &pool->transform())->GetComponent<Customer>());
    }
  });
}

// --- fixture -------------------------------------------------------------------------------------

class MarketTest : public ::testing::Test {
 protected:
  // The yard is built before any market exists, because sellers and customers have nav agents that
  // walk on it. Its 40 by 24 units take in the barn, the counter, the spawn point and the customer
  // places.
  MarketTest() {
    auto* yard = scene.Scene().CreateObject("Yard")->AddComponent<engine::NavSurface>();
    yard->AddRect(-20.0f, -12.0f, 20.0f, 12.0f);
    yard->Build();
    barn = scene.Scene().Instantiate(BarnTemplate(), Vec3(0.0f), engine::QuatIdentity())->GetComponent<Barn>();
    barn->LoadData(barnRecord);
  }

  // The market of the case before is destroyed first, so just one reacts to taps and money and
  // draws on the barn. References to the old market or its sellers must not be used after this
  // call.
  SellerManager* Make(int level, bool automated = false, int customers = 0) {
    if (market) scene.Scene().Destroy(&market->gameObject());
    // A std::list keeps its elements in place as it grows, so the record an earlier market points
    // into does not move. A vector could move its elements when it grows.
    records.push_back({level, automated});
    market = scene.Scene()
                 .Instantiate(MarketTemplate(customers), Vec3(0.0f), engine::QuatIdentity())
                 ->GetComponent<SellerManager>();
    market->LoadData(records.back(), barn);
    return market;
  }
  // Needs a market that Make has loaded, because front() on an empty vector is undefined.
  Seller& First() const { return *market->Sellers().front(); }
  TapListener* Listener() const {
    return market->sellerTrigger->gameObject().GetComponent<TapListener>();
  }
  // A finger down on the market's area: true when the market took it for a tap.
  bool Press() const {
    // Cleared first, so whatever is found afterwards was put there by this press and is not left
    // over from an earlier one.
    InputManager::Instance()->SetCurrentTouchedObject(nullptr);
    Listener()->OnPointerDown(engine::PointerEventData{});
    return InputManager::Instance()->CurrentTouchedObject() == Listener();
  }
  // The finger lifts as a tap: the input manager taps what took the press.
  void Tap() const {
    // A press the market did not take leaves nothing here, and then no tap follows.
    if (ITapHandler* h = InputManager::Instance()->CurrentTouchedObject()) h->OnTap();
    InputManager::Instance()->SetCurrentTouchedObject(nullptr);
  }
  // Adds to what the barn already holds, so a case that counts on an exact load needs an empty
  // barn first.
  void FillBarn(double load) { barn->AddLoad(load); }
  std::vector<std::string> MarketEvents() const { return scene.DesignEvents("Upgrade:Market:"); }
  bool Sold() const { return market->animator->IsTriggerSet(engine::Animator::StringToHash("Sell")); }
  bool ArrowShown() const { return market->arrow->gameObject().ActiveSelf() && market->arrow->Enabled(); }
  // Game time runs on from one market to the next within a test; the customer checks take this
  // into account.
  static double Now() { return engine::Time::GameTime(); }

  fixtures::EconomyScene scene{0.0};
  Barn::Data barnRecord;
  Barn* barn = nullptr;
  std::list<SellerManager::Data> records;  // the saved records the markets point into
  SellerManager* market = nullptr;
};

// --- level formulas ----------------------------------------------------------------

TEST_F(MarketTest, WorkedValuesByLevel) {
  // Loads are 1000 × 1.2^(level − 1), rounded and then doubled at boost levels such as 20 and 50.
  // At level 19 the next load is 31948 × 2 = 63896, and at 49 it is 7583713 × 4 = 30334852. Prices
  // are 480 × 1.2^(level − 1) and are not doubled.
  struct Case {
    int level;
    double current, next, price;
    int sellers, customers;
  };
  const Case cases[] = {
      {1, 1000, 1200, 480, 1, 1},
      {2, 1200, 1440, 576, 1, 1},
      {19, 26623, 63896, 12779, 1, 1},  // the next level doubles the load
      {20, 63896, 76676, 15335, 1, 1},
      {49, 12639522, 30334852, 3033485, 1, 2},
      {99, 230050825084, 276061001068, 27606099010, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Make(c.level);
    EXPECT_EQ(market->CurrentSellerMaxLoad(), c.current);
    EXPECT_EQ(market->NextSellerMaxLoad(), c.next);
    EXPECT_EQ(market->CurrentUpgradePrice(), c.price);
    EXPECT_EQ(market->GetUpgradePrice(), UtilityValueToText::FormatNumber(c.price));
    EXPECT_EQ(SellerManager::GetNumberOfSeller(c.level), c.sellers);
    EXPECT_EQ(market->CurrentNumberOfCustomer(), c.customers);
    ASSERT_EQ(market->Sellers().size(), static_cast<std::size_t>(c.sellers)) << "the sellers its level has";
    // Every seller can carry the full load by itself; at level 99 it is not split between the two.
    for (const Seller* seller : market->Sellers()) EXPECT_EQ(seller->MaxLoad(), c.current);
    EXPECT_EQ(market->levelText->GetText(), "Level\n" + std::to_string(c.level));
  }

  Make(1);
  EXPECT_EQ(market->Name(), "Market");
  EXPECT_EQ(market->GetAutomationUpgradePrice(), "500");
  EXPECT_FALSE(market->automationManager->ActiveSelf());

  // The highest level cannot be passed, whatever the money.
  Make(2400);
  scene.SetMoney(1e300);
  EXPECT_FALSE(market->CanUpgrade());
  market->Upgrade();
  EXPECT_EQ(market->UpgradeLevel(), 2400);
  EXPECT_EQ(scene.Money(), 1e300);
  // No upgrade has gone through in this test, so a single event would mean that the refused one
  // was reported.
  EXPECT_TRUE(MarketEvents().empty());
}

// Both rates are based on the load of one seller: SellerMaxLoad divides it by 8 and
// SellerLoadingSpeed by 5. At level 1 the load goes from 1000 to 1200, which gives 125/s with
// +25/s and 200/s with +40/s. Level 99 has two sellers, yet 28.8B/s is 230.1B / 8 and is not
// multiplied by their number.
TEST_F(MarketTest, PopupRowsByLevel) {
  using T = UpgradeType;
  struct Row {
    T type;
    // The gain in sellers is written without a plus sign, unlike the other gains.
    std::string current, added;
  };
  struct Case {
    int level;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {1,
       {{T::SellerSpeed, "2", "+0"},
        {T::SellerMaxLoad, M + "125/s", "+25/s"},
        {T::SellerLoadingSpeed, M + "200/s", "+40/s"},
        {T::LoadBySeller, M + "1K", "+200"},
        {T::NumberOfSeller, "1", "0"},
        {T::TruckSpeed, "", ""}}},
      {15,
       {{T::SellerSpeed, "2", "+0"},
        {T::SellerMaxLoad, M + "1.6K/s", "+321/s"},
        {T::SellerLoadingSpeed, M + "2.6K/s", "+514/s"},
        {T::LoadBySeller, M + "12.8K", "+2.6K"},
        {T::NumberOfSeller, "1", "0"},
        {T::FarmerSpeed, "", ""}}},
      {41,
       {{T::SellerSpeed, "2", "+0"},
        {T::SellerMaxLoad, M + "367.4K/s", "+73.5K/s"},  // 367443.5 rounds to the even 367444
        {T::SellerLoadingSpeed, M + "587.9K/s", "+117.6K/s"},
        {T::LoadBySeller, M + "2.9M", "+587.9K"},
        {T::NumberOfSeller, "1", "0"},
        {T::TruckLoad, "", ""}}},
      {99,
       {{T::SellerSpeed, "2", "+0"},
        {T::SellerMaxLoad, M + "28.8B/s", "+5.8B/s"},
        {T::SellerLoadingSpeed, M + "46B/s", "+9.2B/s"},
        {T::LoadBySeller, M + "230.1B", "+46B"},
        {T::NumberOfSeller, "2", "0"},  // loaded with the two its level has
        {T::ResourcePrice, "", ""}}},
  };
  for (const Case& c : cases) {
    Make(c.level);
    // The last row of each case is a type the market has no value for, which gives two empty
    // texts.
    for (const Row& r : c.rows) {
      SCOPED_TRACE("level " + std::to_string(c.level) + " line " + std::to_string(static_cast<int>(r.type)));
      EXPECT_EQ(market->GetUpgradeCurrentValueByType(r.type), r.current);
      EXPECT_EQ(market->GetUpgradeAddedValueByType(r.type), r.added);
    }
  }
}

// --- upgrades ------------------------------------------------------------------------

// A market loads with the sellers its level has; each upgrade that makes one due adds it.
TEST_F(MarketTest, ALoadedMarketHasItsLevelsSellersAndUpgradesAddTheNext) {
  struct Step {
    int level;
    std::size_t sellers;
    std::string gain;  // the NumberOfSeller gain text after the step
  };
  // Further sellers are due at levels 99, 999 and 1999, and one level before each the gain text
  // reads 1. Starting at 97 shows a seller being added on the way, while 150, 1500 and 2400 show
  // that loading brings those already due.
  struct Case {
    int loadedAt;
    std::size_t sellersAtLoad;
    std::string gainAtLoad;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {97, 1, "0", {{98, 1, "1"}, {99, 2, "0"}, {100, 2, "0"}}},
      {150, 2, "0", {{151, 2, "0"}}},
      {997, 2, "0", {{998, 2, "1"}, {999, 3, "0"}, {1000, 3, "0"}}},
      {1500, 3, "0", {}},
      {1996, 3, "0", {{1997, 3, "0"}, {1998, 3, "1"}, {1999, 4, "0"}, {2000, 4, "0"}}},
      {2400, 4, "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loadedAt);
    Make(c.loadedAt);
    ASSERT_EQ(market->Sellers().size(), c.sellersAtLoad);
    EXPECT_EQ(market->GetUpgradeCurrentValueByType(UpgradeType::NumberOfSeller), std::to_string(c.sellersAtLoad));
    EXPECT_EQ(market->GetUpgradeAddedValueByType(UpgradeType::NumberOfSeller), c.gainAtLoad);
    for (std::size_t i = 0; i < c.sellersAtLoad; ++i) {
      const Seller& seller = *market->Sellers()[i];
      EXPECT_EQ(seller.MaxLoad(), market->CurrentSellerMaxLoad());
      // Places are numbered from 0 in the order of the seller list, and the same formula is used
      // below for a seller added by an upgrade.
      const Vec3 place = kSellerSpawn + Worker::SpotOffset(static_cast<int>(i), Worker::SpotRows::Front);
      EXPECT_LT(glm::distance(seller.transform().Position(), place), 1e-4f) << i;
    }
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.level);
      // Prices near level 2000 are around 1e161, so this amount covers each step and the level
      // alone decides what happens.
      scene.SetMoney(1e300);
      market->Upgrade();
      ASSERT_EQ(market->UpgradeLevel(), s.level);
      EXPECT_EQ(market->Sellers().size(), s.sellers);
      EXPECT_EQ(market->GetUpgradeCurrentValueByType(UpgradeType::NumberOfSeller), std::to_string(s.sellers));
      EXPECT_EQ(market->GetUpgradeAddedValueByType(UpgradeType::NumberOfSeller), s.gain);
      EXPECT_EQ(market->CurrentNumberOfCustomer(), SellerManager::GetNumberOfCustomer(s.level));
      for (const Seller* seller : market->Sellers()) EXPECT_EQ(seller->MaxLoad(), market->CurrentSellerMaxLoad());
      // After a step that adds no one this is a seller from before, which must still be waiting at
      // its place.
      const Seller& last = *market->Sellers().back();
      // At its own place by the spawn point, beside the sellers before it.
      const Vec3 place = kSellerSpawn + Worker::SpotOffset(static_cast<int>(s.sellers) - 1, Worker::SpotRows::Front);
      EXPECT_LT(glm::distance(last.transform().Position(), place), 1e-4f);
      EXPECT_EQ(last.WorkerBehaviour(), State::Waiting);
    }
  }
}

TEST_F(MarketTest, UpgradePaysThePriceAndReportsLevelsUpToTenAndEveryTenth) {
  Make(1);
  // One short of the price of 480: the arrow stays hidden, and Upgrade changes neither level nor
  // money.
  scene.SetMoney(479.0);
  EXPECT_FALSE(ArrowShown());
  market->Upgrade();
  EXPECT_EQ(market->UpgradeLevel(), 1);
  EXPECT_EQ(scene.Money(), 479.0);

  scene.SetMoney(480.0);
  EXPECT_TRUE(ArrowShown()) << "the money handler shows the arrow";
  market->Upgrade();
  EXPECT_EQ(market->UpgradeLevel(), 2);
  EXPECT_EQ(market->GetData()->upgradeLevel, 2);
  EXPECT_EQ(scene.Money(), 0.0);
  EXPECT_FALSE(ArrowShown());
  EXPECT_EQ(market->levelText->GetText(), "Level\n2");
  // The seller was made at level 1 with a load of 1000, so the upgrade has to reach sellers that
  // already exist.
  EXPECT_EQ(First().MaxLoad(), 1200.0);

  // Money is refilled in each round so that it is not the limit. Going on to 21 shows that levels
  // 11 to 19 and 21 are not reported.
  while (market->UpgradeLevel() < 21) {
    scene.SetMoney(1e12);
    market->Upgrade();
  }
  const std::vector<std::string> expected = {"Upgrade:Market:2", "Upgrade:Market:3", "Upgrade:Market:4",
                                             "Upgrade:Market:5", "Upgrade:Market:6", "Upgrade:Market:7",
                                             "Upgrade:Market:8", "Upgrade:Market:9", "Upgrade:Market:10",
                                             "Upgrade:Market:20"};
  EXPECT_EQ(MarketEvents(), expected);
}

TEST_F(MarketTest, AutomationIsBoughtOnceAndSetsTheSellersGoing) {
  Make(1);
  FillBarn(100.0);
  // Enough for the level upgrade at 480 but not for the automation at 500, so the purchase is
  // measured against its own price.
  scene.SetMoney(499.0);
  market->UpgradeAutomation();
  EXPECT_FALSE(market->IsAutomatized());
  EXPECT_EQ(First().WorkerBehaviour(), State::Waiting);

  scene.SetMoney(500.0);
  EXPECT_TRUE(market->CanUpgradeAutomation());
  EXPECT_TRUE(ArrowShown());
  market->UpgradeAutomation();
  EXPECT_TRUE(market->IsAutomatized());
  EXPECT_TRUE(market->GetData()->isAutomatized);
  EXPECT_EQ(scene.Money(), 0.0);
  EXPECT_TRUE(market->automationManager->ActiveSelf());
  EXPECT_TRUE(First().Automatized());
  // No tap was made, so it is the purchase that sends the waiting seller off.
  EXPECT_EQ(First().WorkerBehaviour(), State::Moving);
  EXPECT_EQ(market->GetAutomationUpgradePrice(), "Max");
  EXPECT_EQ(MarketEvents(), std::vector<std::string>{"Upgrade:Market:Automationbought"});

  // Money is plentiful again, so the second purchase is blocked because the automation is owned.
  // Money and event count must both stay as they are.
  scene.SetMoney(1e6);
  EXPECT_FALSE(market->CanUpgradeAutomation());
  market->UpgradeAutomation();
  EXPECT_EQ(scene.Money(), 1e6);
  EXPECT_EQ(MarketEvents().size(), 1u);

  // A market loaded automated shows it and its seller sets off at once.
  Make(3, true);
  // This is a new market that has had neither tap nor purchase, so what follows comes from the
  // loaded record.
  EXPECT_TRUE(market->automationManager->ActiveSelf());
  EXPECT_TRUE(First().Automatized());
  EXPECT_EQ(First().WorkerBehaviour(), State::Moving);
}

TEST_F(MarketTest, UpgradeButtonPopsInAndOpensThePopup) {
  Make(1);
  market->ShowUpgradeButton(false);
  EXPECT_FALSE(market->unlockedPart->ActiveSelf());
  EXPECT_FALSE(market->upgradeButton->IsInteractable());

  scene.SetMoney(480.0);
  market->ShowUpgradeButton(true);
  EXPECT_TRUE(market->unlockedPart->ActiveSelf());
  // The part is active but has no size yet: the pop-in starts from zero and no frame has run
  // since.
  EXPECT_EQ(market->unlockedPart->transform().LocalScale(), Vec3(0.0f));
  EXPECT_FALSE(market->upgradeButton->IsInteractable()) << "only once the pop-in ends";
  EXPECT_TRUE(ArrowShown());
  // Fifteen frames are 0.25 s, by which time the pop-in has to be over.
  scene.Frames(15);
  EXPECT_TRUE(market->upgradeButton->IsInteractable());
  EXPECT_LT(glm::distance(market->unlockedPart->transform().LocalScale(), Vec3(1.0f)), 1e-5f);

  market->OnClick_ShowUpgradeButton();
  EXPECT_EQ(UIManager::Instance()->GetUIUpgrade()->Current(), market);
}

// --- the seller's trip ------------------------------------------------------------------

TEST_F(MarketTest, ASellerTakesUpToItsLoadInTimeToTheLoadAndSellsExactlyIt) {
  // A full load takes 4 s to collect and a smaller one its share of that, so 500 of 1000 takes 2
  // s. With 1500 in the barn the seller stops at its limit of 1000 and leaves 500. Selling takes
  // as long as collecting did.
  struct Case {
    double barnLoad, carried, seconds;
  };
  for (const Case& c : {Case{500, 500, 2.0}, Case{1500, 1000, 4.0}}) {
    SCOPED_TRACE(c.barnLoad);
    // The cases share one barn, so its record is set to zero to keep a rest from the case before
    // out of the sums.
    barnRecord.load = 0.0;
    Make(1);
    FillBarn(c.barnLoad);
    // Money carries over between the cases, so each sale is measured from this amount.
    const double money = scene.Money();
    Seller& seller = First();
    EXPECT_FALSE(market->IsCollecting());

    ASSERT_TRUE(Press());
    Tap();
    EXPECT_EQ(seller.WorkerBehaviour(), State::Moving);
    EXPECT_TRUE(market->IsCollecting());

    // Frames seen in each state; multiplied by kDt they give the seconds spent there.
    int collecting = 0, selling = 0;
    bool carriedToCounter = false;
    ASSERT_TRUE(scene.RunUntil([&] {
      if (seller.WorkerBehaviour() == State::Collecting) {
        ++collecting;
        EXPECT_TRUE(seller.loadBar->gameObject().ActiveSelf());
        EXPECT_EQ(barn->CurrentLoad(), c.barnLoad) << "the load is taken when the collect ends";
      }
      if (seller.WorkerBehaviour() == State::Stocking) ++selling;
      // Moving covers both the way to the barn and the way back, and a stock above zero marks the
      // way back. The flag makes these checks run once, on the first such frame.
      if (seller.WorkerBehaviour() == State::Moving && seller.CurrentStockValue() > 0.0 && !carriedToCounter) {
        carriedToCounter = true;
        EXPECT_EQ(seller.CurrentStockValue(), c.carried);
        EXPECT_EQ(barn->CurrentLoad(), c.barnLoad - c.carried);
        EXPECT_TRUE(seller.package->gameObject().ActiveSelf());
        EXPECT_EQ(seller.package->transform().Parent(), seller.packageHandTarget);
        EXPECT_TRUE(seller.animator->GetBool("IsCarrying"));
        EXPECT_TRUE(seller.loadText->gameObject().ActiveSelf());
        EXPECT_EQ(seller.loadText->GetText(), M + UtilityValueToText::FormatNumber(c.carried));
        EXPECT_FALSE(seller.loadBar->gameObject().ActiveSelf());
        // Taking load from the barn pays nothing; the money comes with the sale at the counter.
        EXPECT_EQ(scene.Money(), money);
      }
      // Waiting by itself does not prove a finished trip, so the seller must also have been seen
      // selling.
      return selling > 0 && seller.WorkerBehaviour() == State::Waiting;
    }));
    EXPECT_TRUE(carriedToCounter);
    // The number of frames counted can be off by one against the exact time, hence the room of one
    // and a half frames.
    EXPECT_NEAR(collecting * kDt, c.seconds, 1.5 * kDt);
    EXPECT_NEAR(selling * kDt, c.seconds, 1.5 * kDt);
    EXPECT_EQ(scene.Money() - money, c.carried);
    EXPECT_EQ(seller.CurrentStockValue(), 0.0);
    EXPECT_FALSE(seller.loadText->gameObject().ActiveSelf());
    EXPECT_FALSE(seller.package->gameObject().ActiveSelf());
    // The first seller's place is the counter point itself, without an offset, so the tolerance
    // can be this small.
    EXPECT_LT(glm::distance(seller.transform().Position(), kCounter), 1e-3f);
    EXPECT_TRUE(Sold());
    EXPECT_TRUE(market->moneyFX->ActiveSelf());
    EXPECT_FALSE(market->IsCollecting());

    // By hand, one tap is one trip.
    scene.Frames(300);
    // After the second case 500 is still in the barn, so what keeps the seller waiting through
    // these 5 s is the missing tap and not a lack of load.
    EXPECT_EQ(seller.WorkerBehaviour(), State::Waiting);
    EXPECT_EQ(scene.Money() - money, c.carried);
  }
}

// Sellers whose collects overlap share what the barn holds: each takes its
// load from what is left when it takes it, so the sales add up to the barn.
TEST_F(MarketTest, SellersCollectingAtOnceSellExactlyWhatTheBarnHeld) {
  // With 1.5 loads for two sellers one takes a full load and the other the remaining half; with
  // 0.5 one takes everything and the other nothing. At level 2400 four sellers share 2.25 loads as
  // 1, 1, 0.25 and 0.
  struct Case {
    int level;
    double loads;  // in seller loads
  };
  for (const Case& c : {Case{99, 1.5}, Case{99, 0.5}, Case{2400, 2.25}}) {
    SCOPED_TRACE(c.level);
    barnRecord.load = 0.0;
    scene.SetMoney(0.0);
    Make(c.level);
    const double held = c.loads * market->CurrentSellerMaxLoad();
    FillBarn(held);
    // One press and one tap send out all the sellers of the market; there is no tap for each of
    // them.
    ASSERT_TRUE(Press());
    Tap();
    const std::vector<Seller*>& sellers = market->Sellers();
    // The highest number of sellers seen collecting in the same frame. If they collected one after
    // another, the sharing would not be tested.
    int together = 0;
    ASSERT_TRUE(scene.RunUntil([&] {
      together = std::max<int>(together, static_cast<int>(std::count_if(sellers.begin(), sellers.end(), [](const Seller* s) {
                                 return s->WorkerBehaviour() == State::Collecting;
                               })));
      return std::all_of(sellers.begin(), sellers.end(), [](const Seller* s) {
        return s->WorkerBehaviour() == State::Waiting && s->CurrentStockValue() == 0.0;
      });
    }));
    EXPECT_EQ(together, static_cast<int>(sellers.size())) << "the collects overlap";
    EXPECT_DOUBLE_EQ(scene.Money(), held);
    EXPECT_EQ(barn->CurrentLoad(), 0.0);
  }
}

// A late market loaded automated: its four sellers set off at once and keep shuttling.
TEST_F(MarketTest, AnAutomatedMarketLoadedAtTheTopLevelShuttlesWithFourSellers) {
  Make(2400, true);
  const std::vector<Seller*>& sellers = market->Sellers();
  ASSERT_EQ(sellers.size(), 4u);
  for (const Seller* s : sellers) {
    EXPECT_TRUE(s->Automatized());
    EXPECT_EQ(s->WorkerBehaviour(), State::Moving);
  }
  const double load = market->CurrentSellerMaxLoad();
  // Two loads for each of the four sellers, more than one round of trips can carry.
  FillBarn(8 * load);
  // Both conditions are needed, because the barn is empty as soon as the last load is taken while
  // its money arrives at the end of the sale. The limit is one minute of frames.
  ASSERT_TRUE(scene.RunUntil([&] { return barn->CurrentLoad() == 0.0 && scene.Money() == 8 * load; }, 60 * 60));
  for (const Seller* s : sellers) EXPECT_NE(s->WorkerBehaviour(), State::Waiting) << "automated: never idle";
}

TEST_F(MarketTest, AnEmptyBarnGivesTripsWithNothingToSell) {
  // By hand: one empty trip, then waiting.
  Make(1);
  Seller& byHand = First();
  ASSERT_TRUE(Press());
  Tap();
  bool reachedBarn = false;
  ASSERT_TRUE(scene.RunUntil([&] {
    // Remembered, because the seller has left the barn again by the time it waits. The first
    // seller's place is the collect point itself, so a tolerance of 1e-3 is enough.
    reachedBarn = reachedBarn || glm::distance(byHand.transform().Position(), kCollectPoint) < 1e-3f;
    EXPECT_NE(byHand.WorkerBehaviour(), State::Collecting) << "an empty collect takes no time";
    EXPECT_FALSE(byHand.package->gameObject().ActiveSelf());
    return reachedBarn && byHand.WorkerBehaviour() == State::Waiting;
  }));
  EXPECT_EQ(scene.Money(), 0.0);
  EXPECT_FALSE(Sold());
  EXPECT_FALSE(market->moneyFX->ActiveSelf());

  // Automated: it keeps shuttling until the barn has load, then sells it.
  Make(1, true);
  Seller& automated = First();
  int visits = 0;
  bool atBarn = false;
  // Twelve seconds: a leg takes about 1.7 s at full speed, so the two visits asked for below fit
  // with room to spare.
  for (int i = 0; i < 60 * 12; ++i) {
    scene.Frames(1);
    const bool nowAtBarn = glm::distance(automated.transform().Position(), kCollectPoint) < 1e-3f;
    // Counted on arrival, so several frames spent at the point make one visit.
    if (nowAtBarn && !atBarn) ++visits;
    atBarn = nowAtBarn;
    ASSERT_FALSE(automated.package->gameObject().ActiveSelf());
    ASSERT_NE(automated.WorkerBehaviour(), State::Waiting);
  }
  EXPECT_GE(visits, 2);
  EXPECT_EQ(scene.Money(), 0.0);
  EXPECT_FALSE(Sold());

  // Less than one load of 1000, so a single trip empties the barn and the money goes from 0 to 300
  // in one sale.
  FillBarn(300.0);
  ASSERT_TRUE(scene.RunUntil([&] { return scene.Money() > 0.0; }, 60 * 20));
  EXPECT_EQ(scene.Money(), 300.0);
  EXPECT_EQ(barn->CurrentLoad(), 0.0);
}

TEST_F(MarketTest, TapsWhileWorkingAreIgnoredAndWhileHiddenNotTaken) {
  Make(1);
  FillBarn(500.0);
  Seller& seller = First();
  ASSERT_TRUE(Press());
  Tap();
  // Tap again walking, collecting, walking back and selling: still one trip.
  for (State s : {State::Collecting, State::Moving, State::Stocking}) {
    ASSERT_TRUE(scene.RunUntil([&] { return seller.WorkerBehaviour() == s; }));
    // The market takes the press even while its seller is busy. What must not change is the state
    // of the seller, checked after the tap.
    ASSERT_TRUE(Press());
    Tap();
    EXPECT_EQ(seller.WorkerBehaviour(), s);
  }
  ASSERT_TRUE(scene.RunUntil([&] { return seller.WorkerBehaviour() == State::Waiting; }));
  // Added after the trip, so that a tap kept from the loop above would show itself by starting
  // another trip for this load.
  FillBarn(700.0);
  scene.Frames(300);
  EXPECT_EQ(scene.Money(), 500.0);
  EXPECT_EQ(barn->CurrentLoad(), 700.0);

  // Hidden by the tutorial: the press is not even taken, and nobody comes out.
  market->HideSeller();
  EXPECT_FALSE(market->IsInteractable());
  EXPECT_FALSE(seller.gameObject().ActiveSelf());
  // The event does reach the listener, but a market that is not interactable leaves the touched
  // object empty.
  EXPECT_FALSE(Press());

  market->SpawnFirstSeller();
  EXPECT_TRUE(market->IsInteractable());
  EXPECT_TRUE(market->canSpawnCustomer);
  EXPECT_TRUE(seller.gameObject().ActiveSelf());
  // While it drops in a tap is taken by the market and kept: the trip starts
  // as the seller lands, from where it landed.
  scene.Frames(20);
  ASSERT_TRUE(Press());
  Tap();
  EXPECT_EQ(seller.WorkerBehaviour(), State::Waiting);
  EXPECT_FALSE(market->IsCollecting());
  // The agent is off during the drop, so its being enabled marks the landing. The kept tap has to
  // act by the same frame, as the next line allows no further one.
  ASSERT_TRUE(scene.RunUntil([&] { return seller.Agent()->Enabled(); }));
  EXPECT_EQ(seller.WorkerBehaviour(), State::Moving);
  // This is the 500 from the first trip plus the 700 that was left in the barn.
  ASSERT_TRUE(scene.RunUntil([&] { return scene.Money() == 1200.0; }));
  // One tap, one trip: back at the counter it waits for the next.
  scene.Frames(60);
  EXPECT_EQ(seller.WorkerBehaviour(), State::Waiting);
}

TEST_F(MarketTest, SellOfNothingDoesNothing) {
  Make(1);
  scene.SetMoney(10.0);
  // The refused amounts come first, because trigger and effect stay on after a real sale and would
  // make these checks fail.
  for (double load : {0.0, -5.0}) {
    SCOPED_TRACE(load);
    market->Sell(load);
    EXPECT_EQ(scene.Money(), 10.0);
    EXPECT_FALSE(Sold());
    EXPECT_FALSE(market->moneyFX->ActiveSelf());
  }
  // A fraction is paid in full and is neither rounded nor dropped.
  market->Sell(0.25);
  EXPECT_EQ(scene.Money(), 10.25);
  EXPECT_TRUE(Sold());
  EXPECT_TRUE(market->moneyFX->ActiveSelf());
}

// Four hand-run sellers sent together keep apart where they stand together:
// taking from the barn, selling at the counter and waiting there after.
TEST_F(MarketTest, SellersSentTogetherStandApartAtTheBarnAndTheCounter) {
  barnRecord.load = 0.0;
  // This level loads with three sellers and the upgrade to 1999 adds the fourth, so loaded and
  // added sellers are checked together.
  Make(1996);
  for (int i = 0; i < 3; ++i) {
    scene.SetMoney(1e300);
    market->Upgrade();
  }
  const std::vector<Seller*>& sellers = market->Sellers();
  ASSERT_EQ(sellers.size(), 4u);
  FillBarn(4 * market->CurrentSellerMaxLoad());
  // The closest two of the sellers in `state`, with how many are in it.
  const auto closest = [&](State state) {
    // Stays at this value when fewer than two sellers are in the state, so such a frame cannot
    // lower the minimum kept by the caller.
    float d = 1e9f;
    int n = 0;
    for (std::size_t i = 0; i < sellers.size(); ++i) {
      if (sellers[i]->WorkerBehaviour() != state) continue;
      ++n;
      for (std::size_t j = i + 1; j < sellers.size(); ++j) {
        if (sellers[j]->WorkerBehaviour() != state) continue;
        d = std::min(d, glm::distance(sellers[i]->transform().Position(), sellers[j]->transform().Position()));
      }
    }
    return std::pair{d, n};
  };
  scene.Frames(70);  // the upgrades' sellers drop in
  EXPECT_GE(closest(State::Waiting).first, Worker::SpotSpacing - 1e-3f);

  ASSERT_TRUE(Press());
  Tap();
  // Index 0 stands for Collecting and index 1 for Stocking, in the order of the loop below.
  int most[2] = {0, 0};
  float nearest = 1e9f;  // the closest two at work, over the whole trip
  ASSERT_TRUE(scene.RunUntil([&] {
    int k = 0;
    for (State state : {State::Collecting, State::Stocking}) {
      const auto [d, n] = closest(state);
      most[k] = std::max(most[k], n);
      ++k;
      nearest = std::min(nearest, d);
    }
    return barn->CurrentLoad() == 0.0 && std::all_of(sellers.begin(), sellers.end(), [](const Seller* s) {
             return s->WorkerBehaviour() == State::Waiting;
           });
  }));
  EXPECT_EQ(most[0], 4) << "all four take from the barn at once";
  EXPECT_EQ(most[1], 4) << "all four sell at once";
  EXPECT_GE(nearest, Worker::SpotSpacing - 1e-3f);
  EXPECT_GE(closest(State::Waiting).first, Worker::SpotSpacing - 1e-3f);
  // Keeping apart is not enough, since sellers scattered over the yard would pass that check. This
  // bound keeps them at the counter.
  for (const Seller* s : sellers) EXPECT_LT(glm::distance(s->transform().Position(), kCounter), 2.0f * Worker::SpotSpacing);
}

// --- customers ---------------------------------------------------------------------------

TEST_F(MarketTest, CustomersGoOutOneEveryTwoAndAHalfSecondsWithinTheAllowedCount) {
  // The pool has three customers while one or two are allowed out, so the third must stay in for
  // both levels.
  struct Case {
    int level;
    int allowed;
  };
  for (const Case& c : {Case{1, 1}, Case{49, 2}}) {
    SCOPED_TRACE(c.level);
    Make(c.level, false, 3);
    const double start = Now();
    // Game time is counted from start-up: the first one goes out 2.5 s in.
    const double firstAt = std::max(2.5, start);
    ASSERT_TRUE(scene.RunUntil([&] { return market->CustomersOut() > 0; }, 60 * 10));
    EXPECT_NEAR(Now(), firstAt, 1.5 * kDt);
    Customer* first = market->customers[0];
    EXPECT_TRUE(first->Spawned());
    EXPECT_EQ(first->CurrentTarget(), market->customersMarketTarget[0]) << "the last entry is never drawn";
    // The check runs in the frame the customer was first seen out, when it has hardly left the
    // entrance.
    EXPECT_LT(glm::distance(first->transform().Position(), kCustomerEntrance), 0.2f);

    // Never more out than allowed; once the first is back the next pick is it again.
    int most = 0;
    bool firstBack = false;
    bool firstOutAgain = false;
    double lastSpawn = Now();
    bool wasOut = true;
    // Who was out in the frame before. A change from false to true is a new departure, and its
    // distance from the last one is checked.
    std::vector<bool> out(3);
    for (std::size_t i = 0; i < 3; ++i) out[i] = market->customers[i]->Spawned();
    for (int i = 0; i < 60 * 40 && !firstOutAgain; ++i) {
      scene.Frames(1);
      most = std::max(most, market->CustomersOut());
      for (std::size_t k = 0; k < 3; ++k) {
        const bool now = market->customers[k]->Spawned();
        if (now && !out[k]) {
          EXPECT_GE(Now() - lastSpawn, 2.5 - 1e-3) << "customer " << k;
          lastSpawn = Now();
          // Picks come from the front of the pool: with one customer allowed, index 0 goes out
          // again and index 1 does not appear.
          EXPECT_LT(k, static_cast<std::size_t>(c.allowed));
        }
        out[k] = now;
      }
      const bool firstOut = first->Spawned();
      // Compared with the frame before, so the return is noticed at the moment of change.
      if (!firstOut && wasOut) {
        firstBack = true;
        EXPECT_FALSE(first->gameObject().ActiveSelf());
      }
      if (firstOut && !wasOut) firstOutAgain = true;
      wasOut = firstOut;
    }
    // This asks for equality, so the allowed number must be reached as well as not passed.
    EXPECT_EQ(most, c.allowed);
    EXPECT_TRUE(firstBack);
    EXPECT_TRUE(firstOutAgain) << "a released customer is sent again";
    EXPECT_FALSE(market->customers[2]->Spawned());
  }

  // Those who stand at one spot together line up there, one behind the other;
  // a place left free is taken by the next one.
  Make(499, false, 4);
  const auto& pool = market->customers;
  int together = 0;
  std::string fault;  // the first one seen
  // Runs for up to 40 s and stops after the first frame with a fault, so the message gives the
  // time at which it happened.
  for (int i = 0; i < 60 * 40 && fault.empty(); ++i) {
    scene.Frames(1);
    std::vector<const Customer*> lingering;
    for (const Customer* k : pool) {
      // Customers on the move are left out, because the checks on places and distances are for
      // those standing at the spot.
      if (k->IsLingering()) lingering.push_back(k);
    }
    together = std::max(together, static_cast<int>(lingering.size()));
    const std::string at = "at " + std::to_string(Now()) + " s: ";
    for (std::size_t a = 0; a < lingering.size(); ++a) {
      const Customer& k = *lingering[a];
      // Four customers need no place beyond 3. A higher number means that new arrivals go to the
      // end of the line and leave the gap open.
      if (k.Place() >= static_cast<int>(pool.size())) fault = at + "a place left free was not taken again";
      if (glm::distance(k.transform().Position(), kCustomerSpot + Customer::QueueOffset(k.Place())) > 0.1f) {
        fault = at + "a customer away from its place";
      }
      for (std::size_t b = a + 1; b < lingering.size(); ++b) {
        if (glm::distance(k.transform().Position(), lingering[b]->transform().Position()) <
            Customer::QueueSpacing - 1e-3f) {
          fault = at + "two customers on top of one another";
        }
      }
    }
  }
  EXPECT_EQ(fault, "");
  EXPECT_GE(together, 2) << "never two at the spot at once: nothing was checked";

  // A hidden market sends no one.
  Make(1, false, 1);
  market->HideSeller();
  const double hiddenAt = Now();
  // Six seconds cover more than two of the 2.5 s intervals, enough for a market that is not hidden
  // to send its customer.
  scene.RunUntil([&] { return Now() - hiddenAt > 6.0; });
  EXPECT_EQ(market->CustomersOut(), 0);
}

}  // namespace
