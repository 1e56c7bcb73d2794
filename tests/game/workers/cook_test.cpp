#include "game/workers/cook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/time/date_time.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "fixtures/timed_site.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/oven.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_load_bar.h"
#include "game/workers/item_object.h"

using State = Worker::WorkerBehaviourType;

namespace {

constexpr float kDt = 1.0f / 60;

class CookTest : public ::testing::Test {
 protected:
  CookTest() : clock(fixtures::UseManualWallClock(scene)) {}

  // A bought building with `automated` automation steps, on its site.
  TimedResourceField* Bought(int automated) {
    TimedResourceField::Data r;
    r.isUnlocked = true;
    r.numberOfRecipeAutomatized = automated;
    return fixtures::BuildTimedSite(scene, fixtures::BakeryDesign(), r, records);
  }
  // Starts the slot's recipe and moves the clock to its end: the next frame completes it.
  void Finish(TimedResourceField& field, int slot, float seconds) {
    field.AddNewRecipeInPreparation(slot);
    clock->Advance(seconds);
  }
  bool RunUntil(const std::function<bool()>& done) { return scene.RunUntil(done, 1200); }

  fixtures::EconomyScene scene{1e6};
  engine::ManualWallClock* clock;
  std::list<TimedResourceField::Data> records;
};

TEST_F(CookTest, CollectsForTwoSecondsAndTheDishCountsWhenItLands) {
  TimedResourceField* field = Bought(0);
  ASSERT_EQ(field->Cooks().size(), 1u);
  Cook* cook = field->Cooks()[0];
  EXPECT_EQ(cook->WorkerBehaviour(), State::Waiting);
  EXPECT_FALSE(cook->loadText->gameObject().ActiveSelf());

  Finish(*field, 0, 60.0f);
  scene.Frames(1);
  EXPECT_EQ(cook->WorkerBehaviour(), State::Moving);
  ASSERT_TRUE(RunUntil([&] { return cook->WorkerBehaviour() == State::Collecting; }));
  // The bar passes 0, dt / 2, dt … and the cook leaves on the frame after
  // the one whose delta brings the count (added up in floats) to 2 seconds.
  int frames = 0;
  for (float t = 0.0f; t < Cook::CollectTime; t += kDt) ++frames;
  std::vector<float> bar{cook->loadBar->Completion()};
  int collecting = 0;
  while (cook->WorkerBehaviour() == State::Collecting && collecting < 1000) {
    scene.Frames(1);
    ++collecting;
    bar.push_back(cook->loadBar->Completion());
  }
  EXPECT_EQ(collecting, frames);
  EXPECT_FLOAT_EQ(bar[0], 0.0f);
  EXPECT_FLOAT_EQ(bar[1], kDt * 0.5f);
  EXPECT_FLOAT_EQ(bar[2], (kDt + kDt) * 0.5f);
  EXPECT_FALSE(cook->loadBar->gameObject().ActiveSelf());

  // Walking to the pile with the dish in hand and its value shown.
  EXPECT_EQ(cook->WorkerBehaviour(), State::Moving);
  EXPECT_DOUBLE_EQ(cook->CurrentStockValue(), 400.0);
  EXPECT_TRUE(cook->package->gameObject().ActiveSelf());
  EXPECT_EQ(cook->loadText->GetText(), std::string(UtilityValueToText::MoneySprite) + "400");
  // An upgrade on the way: the landing counts the new level's dish.
  field->Upgrade();
  ASSERT_TRUE(RunUntil([&] { return cook->package->IsFlying(); }));
  EXPECT_EQ(cook->WorkerBehaviour(), State::Waiting);
  EXPECT_DOUBLE_EQ(cook->CurrentStockValue(), 0.0);
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 0.0);
  ASSERT_TRUE(RunUntil([&] { return !cook->package->IsFlying(); }));
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 440.0);
}

TEST_F(CookTest, ReactsOnlyToItsSlotAndTurnsBackForASecondDish) {
  TimedResourceField* field = Bought(1);
  ASSERT_EQ(field->Cooks().size(), 2u);
  Cook* first = field->Cooks()[0];
  Cook* second = field->Cooks()[1];
  Finish(*field, 0, 60.0f);
  scene.Frames(1);
  EXPECT_EQ(first->WorkerBehaviour(), State::Moving);
  EXPECT_EQ(second->WorkerBehaviour(), State::Waiting);

  // Slot 0 restarted by itself; it completes again while its cook carries
  // the first dish to the pile.
  ASSERT_TRUE(RunUntil([&] { return first->WorkerBehaviour() == State::Collecting; }));
  ASSERT_TRUE(RunUntil([&] { return first->WorkerBehaviour() == State::Moving; }));
  scene.Frames(5);
  clock->Advance(60.0);
  scene.Frames(1);
  ASSERT_TRUE(RunUntil([&] { return first->WorkerBehaviour() == State::Collecting; }));
  ASSERT_TRUE(RunUntil([&] { return first->WorkerBehaviour() == State::Moving; }));
  EXPECT_DOUBLE_EQ(first->CurrentStockValue(), 800.0);  // two dishes shown
  ASSERT_TRUE(RunUntil([&] { return first->WorkerBehaviour() == State::Waiting; }));
  ASSERT_TRUE(RunUntil([&] { return !first->package->IsFlying(); }));
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 400.0);  // one dish per landing
  EXPECT_EQ(second->WorkerBehaviour(), State::Waiting);
}

// The three cooks of a building wait apart: each appears at its own place by
// the spawn point and, after carrying their dishes together, waits at its own
// place by the deposit.
TEST_F(CookTest, CooksWaitApartAtTheSpawnAndAtTheDeposit) {
  TimedResourceField* field = Bought(2);
  const std::vector<Cook*>& cooks = field->Cooks();
  ASSERT_EQ(cooks.size(), 3u);
  const auto closest = [&] {
    float d = 1e9f;
    for (std::size_t i = 0; i < cooks.size(); ++i) {
      for (std::size_t j = i + 1; j < cooks.size(); ++j) {
        d = std::min(d, glm::distance(cooks[i]->transform().Position(), cooks[j]->transform().Position()));
      }
    }
    return d;
  };
  EXPECT_GE(closest(), Worker::SpotSpacing - 1e-3f);
  for (int slot = 0; slot < 3; ++slot) field->AddNewRecipeInPreparation(slot);
  clock->Advance(1800.0);
  scene.Frames(1);
  ASSERT_TRUE(RunUntil([&] {
    return std::all_of(cooks.begin(), cooks.end(),
                       [](const Cook* c) { return c->WorkerBehaviour() == State::Waiting && !c->package->IsFlying(); });
  }));
  EXPECT_DOUBLE_EQ(field->CurrentStockValue(), 400.0 + 3000.0 + 25000.0) << "every cook has carried its dish";
  for (const Cook* c : cooks) {
    EXPECT_EQ(c->WorkerBehaviour(), State::Waiting);
    EXPECT_LT(glm::distance(c->transform().Position(), field->StockDeposit()->Position()), 2.0f * Worker::SpotSpacing);
  }
  // Each stops up to its stopping distance (0.05) short of its place.
  EXPECT_GE(closest(), Worker::SpotSpacing - 0.1f);
}

}  // namespace
