// Sections:
//   a site for the truck
//   fixture
//   tours
//   automation
//   timing and taps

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
#include "game/core/utility_value_to_text.h"
#include "game/input/input_manager.h"
#include "game/sites/field.h"
#include "game/sites/stock.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/barn.h"
#include "game/workers/truck.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// --- a site for the truck ------------------------------------------------------------------------

// A site reduced to what the truck uses: a stock value and a collect stop.
class StockField : public Field {
 public:
  StockField() : Field(1) {}

  double stockValue = 0.0;

  std::string Name() const override { return "Test"; }
  std::string Icon() const override { return {}; }
  double CurrentStockValue() const override { return stockValue; }
  void SetCurrentStockValue(double value) override { stockValue = value; }
  bool IsUnlocked() const override { return true; }
  bool IsAutomatized() const override { return false; }
  void OnFarmerTap() override {}
  double GetOfflineProductionBySecond() const override { return 0.0; }
  void ShowUnlockButton() override {}
  void RemoveResource(double value) override {
    stockValue = std::max(stockValue - value, 0.0);
    Field::RemoveResource(value);
  }

 protected:
  // No record, no price and no upgrade lines: nothing to buy.
  double UnlockPrice() const override { return 0.0; }
  void MarkBought() override {}
  void OnBought() override {}
  Row UpgradeRow(UpgradeType) const override { return {}; }
  int AutomationStepsBought() const override { return 0; }
  void LevelUp(int) override {}
  void BuyAutomationStep(int) override {}
  std::string UpgradeEventName() const override { return "Upgrade:Test"; }
};

std::shared_ptr<engine::AnimatorController> TriggerController(std::initializer_list<const char*> triggers) {
  auto c = std::make_shared<engine::AnimatorController>();
  for (const char* t : triggers) c->AddTrigger(t);
  c->AddState("Idle", "Idle", 1.0f);
  return c;
}

// --- fixture -------------------------------------------------------------------------------------

// The barn at x = 0 and sites along x, every stop at z = 0; the truck parked
// at the barn with capacity 100. The barn is at level 1 (speed 3.03) unless a
// test sets the truck's speed itself.
class TruckTest : public ::testing::Test {
 protected:
  TruckTest() : scene(1000.0) {
    GameObject* barnObj = scene.Scene().CreateObject("Barn");
    barn = barnObj->AddComponent<Barn>();
    barn->startTruckPath = &barnObj->CreateChild("TruckStop")->transform();
    barn->pipeAnimator = barnObj->AddComponent<engine::Animator>(TriggerController({"StartPipe", "StopPipe"}));
    barn->pipeStart = {"PipeStart", 0.5f};

    truckObj = scene.Scene().Instantiate(engine::Template("Truck", [this](GameObject& root) {
      truck = root.AddComponent<Truck>();
      GameObject* body = root.CreateChild("Body");
      truck->visualTransform = &body->transform();
      truck->animator = root.AddComponent<engine::Animator>(TriggerController({"JumpBack", "JumpFront"}));
      truck->jump = {"Jump", 0.5f};
      GameObject* pile = body->CreateChild("Pile");
      truck->stock = pile->AddComponent<Stock>();
      for (int i = 0; i < 5; ++i) truck->stock->stockSteps.push_back(pile->CreateChild("Step" + std::to_string(i)));
      truck->loadBar = root.CreateChild("LoadBar")->AddComponent<UILoadBar>();  // active until created
      truck->loadText = root.CreateChild("LoadText")->AddComponent<engine::Text>();
    }));
    barn->truck = truck;
    barn->LoadData(barnData);
    truck->SetMaxCapacity(100.0);
  }

  StockField* AddField(float x, double stock) {
    GameObject* obj = scene.Scene().CreateObject("Field" + std::to_string(fields.size()));
    obj->transform().SetPosition(Vec3(x, 0.0f, 0.0f));
    auto* field = obj->AddComponent<StockField>();
    field->vanCollectStop = &obj->CreateChild("VanStop")->transform();
    field->stockValue = stock;
    fields.push_back(field);
    return field;
  }

  void Route(std::initializer_list<double> stocks, float spacing = 10.0f) {
    std::vector<Field*> route;
    for (double s : stocks) route.push_back(AddField(spacing * static_cast<float>(fields.size() + 1), s));
    truck->Initialise(barn, route);
  }

  std::vector<double> Stocks() const {
    std::vector<double> out;
    for (const StockField* f : fields) out.push_back(f->stockValue);
    return out;
  }

  double Total() const {
    double sum = truck->CurrentCapacity() + barn->CurrentLoad();
    for (const StockField* f : fields) sum += f->stockValue;
    return sum;
  }

  // Steps frames until the truck has parked again.
  bool RunTour(int limit = 3600) {
    return scene.RunUntil([&] { return !truck->IsDriving(); }, limit);
  }

  fixtures::EconomyScene scene;
  Barn::Data barnData;
  Barn* barn = nullptr;
  GameObject* truckObj = nullptr;
  Truck* truck = nullptr;
  std::vector<StockField*> fields;
};

// --- tours ---------------------------------------------------------------------------------------

TEST_F(TruckTest, CreatedParkedAndEmpty) {
  EXPECT_FALSE(truck->loadBar->gameObject().ActiveSelf());
  EXPECT_EQ(truck->CurrentCapacity(), 0.0);
  EXPECT_EQ(truck->loadText->GetText(), std::string(UtilityValueToText::MoneySprite) + "0");
  EXPECT_FALSE(truck->IsDriving());
  EXPECT_TRUE(truck->IsInteractable());
  EXPECT_FALSE(truck->Automatized());

  Route({1.0, 2.0});
  EXPECT_EQ(truck->StopCount(), 3u);
  EXPECT_EQ(truck->FarmFields(), (std::vector<Field*>{fields[0], fields[1]}));
  EXPECT_EQ(truck->GetBarn(), barn);
}

TEST_F(TruckTest, RouteOfTheBarnAloneRunsOneEmptyUnloadAndParks) {
  Route({});
  ASSERT_EQ(truck->StopCount(), 1u);
  const Vec3 start = truck->transform().Position();
  truck->OnTap();
  EXPECT_TRUE(truck->IsDriving());
  EXPECT_EQ(truck->CurrentPathIndexValue(), 0);  // stop 1 wrapped to the barn

  // The zero-length segment, then one jump at the barn and no pipe.
  ASSERT_TRUE(RunTour(40));
  EXPECT_FALSE(truck->HasDriveRoutine());
  EXPECT_EQ(truck->transform().Position(), start);
  EXPECT_EQ(barn->CurrentLoad(), 0.0);
  EXPECT_TRUE(truck->animator->IsTriggerSet(engine::Animator::StringToHash("JumpFront")));
  EXPECT_FALSE(barn->pipeAnimator->IsTriggerSet(engine::Animator::StringToHash("StartPipe")));

  truck->OnTap();  // and it can go again
  EXPECT_TRUE(truck->IsDriving());
  EXPECT_TRUE(RunTour(40));
}

TEST_F(TruckTest, FullAtTheSecondOfFourFieldsTurnsBackWithTotalsKept) {
  truck->SetMoveSpeed(20.0f);
  Route({60, 60, 50, 50});
  truck->visualTransform->SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
  const double total = Total();
  float farthest = 0.0f;
  truck->OnTap();
  for (int frame = 0; truck->IsDriving(); ++frame) {
    ASSERT_LT(frame, 3600);
    scene.Frames(1);
    farthest = std::max(farthest, truck->transform().Position().x);
    EXPECT_NEAR(Total(), total, 1e-9);
    EXPECT_EQ(truck->transform().Position().z, 0.0f);
  }
  // The second field gave the 40 that fitted; the third and fourth were never reached.
  EXPECT_EQ(Stocks(), (std::vector<double>{0, 20, 50, 50}));
  EXPECT_FLOAT_EQ(farthest, 20.0f);
  EXPECT_EQ(barn->CurrentLoad(), 100.0);
  EXPECT_EQ(truck->CurrentCapacity(), 0.0);
  EXPECT_TRUE(truck->animator->IsTriggerSet(engine::Animator::StringToHash("JumpBack")));
  EXPECT_EQ(truck->visualTransform->LocalPosition(), Vec3(0.0f));
  EXPECT_FALSE(truck->loadBar->gameObject().ActiveSelf());

  // The next tour starts over from the first field.
  truck->OnTap();
  ASSERT_TRUE(RunTour());
  EXPECT_EQ(Stocks(), (std::vector<double>{0, 0, 0, 20}));
  EXPECT_EQ(barn->CurrentLoad(), 200.0);
}

TEST_F(TruckTest, WithinATenthOfCapacityCountsAsFull) {
  struct Case {
    double first;
    std::vector<double> left;
    double unloaded;
  };
  const Case cases[] = {
      {99.95, {0, 10, 10}, 99.95},  // full: turns back at the first field
      {99.85, {0, 9.85, 10}, 100},  // 0.15 short: takes it at the second
  };
  truck->SetMoveSpeed(40.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE("first field " + std::to_string(c.first));
    fields.clear();
    Route({c.first, 10, 10});
    barn->RemoveLoad(barn->CurrentLoad());
    truck->OnTap();
    ASSERT_TRUE(RunTour());
    const std::vector<double> left = Stocks();
    ASSERT_EQ(left.size(), 3u);
    for (std::size_t i = 0; i < left.size(); ++i) EXPECT_NEAR(left[i], c.left[i], 1e-9) << "field " << i;
    EXPECT_NEAR(barn->CurrentLoad(), c.unloaded, 1e-9);
  }
}

TEST_F(TruckTest, TapsThatStartNothing) {
  Route({50});
  truck->SetMoveSpeed(5.0f);

  truck->SetIsInteractable(false);
  truck->OnTap();
  EXPECT_FALSE(truck->IsDriving());
  truck->SetIsInteractable(true);

  truck->SetAutomatized(true);
  truck->OnTap();
  EXPECT_FALSE(truck->IsDriving());
  truck->SetAutomatized(false);

  truck->OnTap();
  scene.Frames(30);
  const Vec3 touring = truck->transform().Position();
  truck->OnTap();  // a second tap while out does not restart the tour
  EXPECT_EQ(truck->transform().Position(), touring);
  EXPECT_EQ(truck->LastPathIndexValue(), 0);
  EXPECT_EQ(truck->CurrentPathIndexValue(), 1);
  ASSERT_TRUE(RunTour());
  EXPECT_EQ(barn->CurrentLoad(), 50.0);
}

// --- automation ----------------------------------------------------------------------------------

TEST_F(TruckTest, AutomationWhileParkedSetsOffAtOnce) {
  Route({30});
  barn->UpgradeAutomation();
  EXPECT_TRUE(truck->Automatized());
  EXPECT_TRUE(truck->IsDriving());
  EXPECT_TRUE(truck->HasDriveRoutine());
}

TEST_F(TruckTest, AutomationDuringATourChainsTheNextTour) {
  truck->SetMoveSpeed(20.0f);
  Route({30});
  truck->OnTap();
  scene.Frames(10);
  const Vec3 touring = truck->transform().Position();
  barn->UpgradeAutomation();
  EXPECT_EQ(truck->transform().Position(), touring);  // the same tour goes on

  ASSERT_TRUE(scene.RunUntil([&] { return barn->CurrentLoad() == 30.0; }));
  scene.Frames(1);
  EXPECT_TRUE(truck->IsDriving());
  fields[0]->stockValue = 20.0;
  ASSERT_TRUE(scene.RunUntil([&] { return barn->CurrentLoad() == 50.0; }));
  EXPECT_TRUE(truck->IsDriving());
}

TEST_F(TruckTest, FieldBoughtDuringATourIsVisitedBeforeTurningBack) {
  truck->SetMoveSpeed(20.0f);
  Route({30});
  truck->OnTap();
  scene.Frames(10);  // half way to the only field
  truck->UpdatePath(AddField(20.0f, 40.0));
  ASSERT_TRUE(RunTour());
  EXPECT_EQ(Stocks(), (std::vector<double>{0, 0}));
  EXPECT_EQ(barn->CurrentLoad(), 70.0);
}

// --- timing and taps -----------------------------------------------------------------------------

TEST_F(TruckTest, SegmentAndLoadingTimes) {
  // Level 1: 3.03 units a second, so 30.3 units take 10 s; loading 150 of a
  // 600 capacity takes a quarter of 4 s.
  truck->SetMaxCapacity(600.0);
  ASSERT_EQ(truck->MoveSpeed(), 3.03f);
  truck->Initialise(barn, {AddField(30.3f, 150.0)});
  truck->OnTap();  // the tap itself makes the first step
  int frames = 0;
  while (truck->transform().Position().x < 30.3f && frames < 1000) {
    scene.Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 600, 1);  // 10 s of 1/60 s frames
  EXPECT_FALSE(truck->loadBar->gameObject().ActiveSelf());
  scene.Frames(1);  // loading starts once the arrival frame is over
  ASSERT_TRUE(truck->loadBar->gameObject().ActiveSelf());

  int loading = 0;
  while (truck->loadBar->gameObject().ActiveSelf() && loading < 1000) {
    scene.Frames(1);
    ++loading;
  }
  EXPECT_NEAR(loading, 60, 1);
  EXPECT_EQ(truck->CurrentCapacity(), 150.0);
  EXPECT_EQ(truck->loadText->GetText(), std::string(UtilityValueToText::MoneySprite) + "150");

  // Back at the barn, after the pipe has started, unloading takes as long.
  ASSERT_TRUE(scene.RunUntil([&] { return truck->loadBar->gameObject().ActiveSelf(); }));
  EXPECT_TRUE(barn->pipeAnimator->IsTriggerSet(engine::Animator::StringToHash("StartPipe")));
  int unloading = 0;
  while (truck->loadBar->gameObject().ActiveSelf() && unloading < 1000) {
    scene.Frames(1);
    ++unloading;
  }
  EXPECT_NEAR(unloading, 60, 1);
  EXPECT_EQ(barn->CurrentLoad(), 150.0);
  EXPECT_TRUE(barn->pipeAnimator->IsTriggerSet(engine::Animator::StringToHash("StopPipe")));
}

TEST_F(TruckTest, PointerDownRegistersForTheTap) {
  InputManager::Instance()->Clear();
  truck->OnPointerDown(engine::PointerEventData{});
  EXPECT_EQ(InputManager::Instance()->CurrentTouchedObject(), static_cast<ITapHandler*>(truck));
}

}  // namespace
