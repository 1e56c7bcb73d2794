/*
 * Checks the label over a farm field: its texts, the pop-in of its unlock button, the button's
 * look against the money, and the badge for waiting stock. Values are pushed in through
 * UpdateLevel, UpdateCost and UpdateStockCount, and the results are read from the texts, meshes
 * and active flags of the scene objects. The setups grow with what a test needs: a hand-wired
 * label in a bare engine, then a scene with money, then a whole farm with its truck. Animations
 * and the badge are read after frames have run, while the button's look is read straight after the
 * call that changes it.
 */
#include "game/ui/ui_farm_field.h"

#include <gtest/gtest.h>

#include "engine/app/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "fixtures/economy.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/workers/truck.h"
#include "engine/ui/text.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/world_button.h"
#include "game/sites/farm_field.h"

namespace {

constexpr float kDt = 1.0f / 60;

class UIFarmFieldTest : public ::testing::Test {
 protected:
  // Builds by hand the parts of the label that these tests touch. The field also needs its link
  // back to the label, because Initialise on the field writes the label's number.
  UIFarmFieldTest() {
    engine::GameObject* site = engine.GetScene().CreateObject("Site");
    field = site->AddComponent<FarmField>();
    engine::GameObject* label = site->CreateChild("Label");
    ui = label->AddComponent<UIFarmField>();
    ui->index = label->CreateChild("Index")->AddComponent<engine::Text>();
    ui->lockedCanvas = label->CreateChild("Locked");
    ui->unlockButton = ui->lockedCanvas->CreateChild("UnlockButton")->AddComponent<WorldButton>();
    ui->costText = ui->lockedCanvas->CreateChild("Cost")->AddComponent<engine::Text>();
    ui->levelText = label->CreateChild("Level")->AddComponent<engine::Text>();
    field->ui = ui;
  }
  float UnlockScale() const { return ui->unlockButton->transform().LocalScale().x; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }

  engine::Engine engine;
  FarmField* field = nullptr;
  UIFarmField* ui = nullptr;
};

TEST_F(UIFarmFieldTest, TextsOfNumberLevelAndCost) {
  // The field's index counts from zero and the label from one, so 0 shows "1" and 2 shows "3".
  field->Initialise(0);
  EXPECT_EQ(ui->index->GetText(), "1");
  field->Initialise(2);
  EXPECT_EQ(ui->index->GetText(), "3");
  ui->UpdateLevel(12);
  EXPECT_EQ(ui->levelText->GetText(), "Level\n12");
  ui->UpdateCost(1500.0);
  EXPECT_EQ(ui->costText->GetText(), "Unlock\n" + std::string(UtilityValueToText::MoneySprite) + " 1.5K");
}

TEST_F(UIFarmFieldTest, ShowLockStateAgainRestartsThePopInFromZero) {
  // The button starts switched off, so finding it interactable at the end proves that the finished
  // pop-in switched it on.
  ui->unlockButton->Interactable(false);
  ui->ShowLockState();
  EXPECT_TRUE(ui->lockedCanvas->ActiveSelf());
  EXPECT_EQ(UnlockScale(), 0.0f);
  Frames(6);
  const float sixFramesIn = UnlockScale();
  ASSERT_GT(sixFramesIn, 0.0f);

  // This second call comes 0.1 s into the first pop-in. The scale must drop to zero and follow the
  // same curve again, so six more frames have to give the value measured before; an older
  // animation still running would be twelve frames along and pull the scale away from it.
  ui->ShowLockState();
  EXPECT_EQ(UnlockScale(), 0.0f);
  Frames(6);
  EXPECT_NEAR(UnlockScale(), sixFramesIn, 1e-5f) << "the first pop-in no longer drives the button";
  EXPECT_FALSE(ui->unlockButton->IsInteractable());
  Frames(10);  // 0.27 s after the second call
  EXPECT_NEAR(UnlockScale(), 1.0f, 1e-5f);
  EXPECT_TRUE(ui->unlockButton->IsInteractable());
}

// The unlock button looks grey while the money does not cover the price and
// turns back the moment it does (and grey again when it no longer does).
TEST(UIFarmFieldMoneyTest, UnlockButtonFollowsTheMoney) {
  fixtures::EconomyScene scene{10.0};
  engine::GameObject* label = scene.Scene().CreateObject("Label");
  auto* ui = label->AddComponent<UIFarmField>();
  engine::GameObject* button = label->CreateChild("UnlockButton");
  auto* mesh = button->AddComponent<engine::MeshHolder>("button_unlock");
  ui->unlockButton = button->AddComponent<WorldButton>();

  struct Step {
    const char* what;
    double money, cost;
    bool affordable;
  };
  // The steps build on each other, since money and price carry over. Having exactly the price is
  // enough (50 for 50), while 49.9 is not.
  for (const Step& s : {Step{"price above the money", 10.0, 50.0, false}, Step{"money reaches the price", 50.0, 50.0, true},
                        Step{"money spent below it", 49.9, 50.0, false}, Step{"a lower price", 49.9, 40.0, true},
                        Step{"a higher price", 49.9, 1e6, false}}) {
    SCOPED_TRACE(s.what);
    // Money is set only when it differs, so the last two steps keep 49.9 and change nothing but
    // the price: 40 turns the button back on and 1e6 turns it off.
    if (scene.Money() != s.money) scene.SetMoney(s.money);
    ui->UpdateCost(s.cost);
    EXPECT_EQ(ui->UnlockAffordable(), s.affordable);
    EXPECT_EQ(mesh->Mesh(), s.affordable ? "button_unlock" : ui->unlockMeshOff);
  }
  // Money alone, with no new price: the look changes in the same call.
  scene.SetMoney(2e6);
  EXPECT_EQ(mesh->Mesh(), "button_unlock");
}

// A field's card carries its badge while the stock waiting is more than two
// truck loads, and drops it as soon as the truck carries enough (a barn
// upgrade) or the stock falls back.
TEST(UIFarmFieldPileTest, BadgeWhileTheStockIsMoreThanTwoTruckLoads) {
  // The directory is declared before the world that uses it, so it is destroyed after it.
  fixtures::TempDir dir;
  fixtures::TestWorld world(dir.Path());
  world.Wait(2);
  FarmField* field = Farm::Current()->FarmFields().front();
  Truck* truck = Farm::Current()->GetTruck();
  ASSERT_NE(field->ui->pileBadge, nullptr);
  const double load = truck->MaxCapacity();
  ASSERT_GT(load, 0.0);
  struct Step {
    double stock;
    bool badge;
  };
  // The limit is strict: a stock of exactly 2 loads shows no badge and 2.01 loads does. The last
  // step leaves 3 loads waiting with the badge up, which the truck upgrade below starts from.
  for (const Step& st : {Step{0.0, false}, Step{2.0 * load, false}, Step{2.01 * load, true}, Step{50.0 * load, true},
                         Step{load, false}, Step{3.0 * load, true}}) {
    field->ui->UpdateStockCount(st.stock);
    world.Frames(1);
    EXPECT_EQ(field->ui->pileBadge->ActiveSelf(), st.badge) << st.stock / load << " truck loads";
  }
  truck->SetMaxCapacity(2.0 * load);  // 3 old loads are 1.5 new ones
  // No new stock count is sent here, so within this frame the badge has to compare the old stock
  // with the new capacity by itself.
  world.Frames(1);
  EXPECT_FALSE(field->ui->pileBadge->ActiveSelf());
}

}  // namespace
