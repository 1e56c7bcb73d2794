/*
 * Steps a real plot through an engine at a fixed 1/60 s per frame and checks how it opens, grows,
 * is reserved, harvested and boosted by taps. The fixture wires the plot to a crop that logs its
 * calls and to two particle objects; tests act on the plot, let frames pass, then read its flags,
 * its step and the log. Growth times are measured in game time and compared to within a frame or
 * two. The stock pile at the end has its own engine and depends only on the fraction passed to it.
 */
#include "game/sites/plot.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "game/animation/base_step_animator.h"
#include "game/sites/stock.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Records what the plot tells its crop.
class RecordingCrop : public BaseStepAnimator {
 public:
  void NextStep(int step) override { calls.push_back("NextStep " + std::to_string(step)); }
  void ForceStep(int step) override { calls.push_back("ForceStep " + std::to_string(step)); }
  void Spawn() override { calls.push_back("Spawn"); }
  void Harvest() override { calls.push_back("Harvest"); }
  void OnTap() override { calls.push_back("OnTap"); }

  std::vector<std::string> calls;

 protected:
  void HarvestableAnimation() override {}
};

using Calls = std::vector<std::string>;

class PlotTest : public ::testing::Test {
 protected:
  PlotTest() {
    engine.GetScene().Instantiate(engine::Template("Plot", [this](engine::GameObject& root) {
      plot = root.AddComponent<Plot>();
      plot->lockGo = root.CreateChild("Locked");
      plot->unlockGo = root.CreateChild("Open");
      // No field hands the crop to the plot, so the plot has to find it by itself below
      // `unlockGo`.
      crop = plot->unlockGo->CreateChild("Crop")->AddComponent<RecordingCrop>();
      soil = root.CreateChild("Soil")->AddComponent<TapParticles>();
      leaves = root.CreateChild("Leaves")->AddComponent<TapParticles>();
      plot->tapParticlesStep1 = {soil};
      plot->tapParticlesStep2 = {leaves};
    }));
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  double Now() const { return engine::Time::GameTime(); }

  // Seconds until `done` holds, stepping frames (tapping before each one when
  // asked); fails after `limit` seconds.
  template <class Pred>
  double SecondsUntil(Pred done, bool tap = false, double limit = 5.0) {
    // The result counts from this call, not from the last harvest, and is 0 when `done` already
    // holds. It moves in whole frames, which is why callers allow at least kDt.
    const double start = Now();
    while (!done()) {
      // Without the limit a plot that never gets there would loop forever. ADD_FAILURE does not
      // return, so the break ends the loop and the elapsed time still goes back to the caller.
      if (Now() - start > limit) {
        ADD_FAILURE() << "condition not reached within " << limit << " s";
        break;
      }
      if (tap) plot->OnTap();
      engine.Frame(kDt);
    }
    return Now() - start;
  }

  engine::Engine engine;
  Plot* plot = nullptr;
  RecordingCrop* crop = nullptr;
  TapParticles* soil = nullptr;
  TapParticles* leaves = nullptr;
  // Stands in for a farmer: the plot only keeps the pointer.
  alignas(16) std::byte farmerStorage[16]{};
  // No Worker is ever constructed here, so the pointer may be stored and compared but not read
  // through.
  Worker* farmer = reinterpret_cast<Worker*>(farmerStorage);
};

TEST_F(PlotTest, StartsLockedAndFindsItsCropAmongInactiveChildren) {
  EXPECT_EQ(plot->StepAnimator(), crop);
  EXPECT_FALSE(plot->unlockGo->ActiveSelf());
  EXPECT_FALSE(plot->IsUnlocked());
  EXPECT_FALSE(plot->CanCollect());
  // 200 frames are 3.3 s, longer than the 2.97 s of a full growth, so a plot that grew while
  // locked would show up here.
  Frames(200);
  EXPECT_FALSE(plot->CanCollect());
  EXPECT_TRUE(crop->calls.empty());
}

TEST_F(PlotTest, InitialisingShowsTheLookOfItsState) {
  plot->Initialise(false, false);
  EXPECT_TRUE(plot->lockGo->ActiveSelf());
  EXPECT_FALSE(plot->unlockGo->ActiveSelf());
  EXPECT_FALSE(plot->CanCollect());

  plot->Initialise(true, false);
  EXPECT_FALSE(plot->lockGo->ActiveSelf());
  EXPECT_TRUE(plot->unlockGo->ActiveSelf());
  EXPECT_TRUE(plot->CanCollect());
  // One entry for two Initialise calls: the locked one told the crop nothing, the open one sent it
  // straight to step 2.
  EXPECT_EQ(crop->calls, (Calls{"NextStep 2"}));
}

TEST_F(PlotTest, WholeCycleOpenReserveHarvestRegrow) {
  plot->Unlock();
  EXPECT_TRUE(plot->CanCollect()) << "an opened plot is ripe at once";
  EXPECT_EQ(crop->calls, (Calls{"NextStep 2"}));
  EXPECT_FALSE(plot->lockGo->ActiveSelf());
  EXPECT_TRUE(plot->unlockGo->ActiveSelf());
  // Read before any frame has run, so this is the very start of the pop-in.
  EXPECT_EQ(plot->unlockGo->transform().LocalScale().x, 0.0f);
  Frames(20);
  EXPECT_FLOAT_EQ(plot->unlockGo->transform().LocalScale().x, 1.0f) << "the open look pops in";

  plot->SetCurrentWorker(farmer);
  EXPECT_EQ(plot->CurrentWorker(), farmer);
  Frames(120);
  EXPECT_FALSE(plot->CanCollect()) << "reserved, though ripe";
  // The step is still the ripe one, so it is the reservation alone that makes CanCollect false.
  EXPECT_EQ(plot->CurrentStep(), 2);

  plot->Harvest();
  EXPECT_EQ(plot->CurrentWorker(), nullptr);
  EXPECT_EQ(crop->calls.back(), "Harvest");
  EXPECT_FALSE(plot->CanCollect());

  const double half = SecondsUntil([&] { return plot->CurrentStep() == 1; });
  // Half of 2.97 s is 1.485 s; the 90th frame, at 1.5 s, is the first one past it.
  EXPECT_NEAR(half, 1.5, kDt + 1e-4);
  EXPECT_EQ(crop->calls.back(), "NextStep 1");
  EXPECT_FALSE(plot->CanCollect());

  // The second wait starts where the first ended, so the sum is the time since the harvest.
  const double ripe = half + SecondsUntil([&] { return plot->CanCollect(); });
  EXPECT_NEAR(ripe, 2.97, kDt + 1e-4);
  EXPECT_EQ(crop->calls.back(), "NextStep 2");

  const std::size_t told = crop->calls.size();
  Frames(300);
  EXPECT_TRUE(plot->CanCollect()) << "a ripe plot waits for its farmer";
  EXPECT_EQ(crop->calls.size(), told);
}

TEST_F(PlotTest, ContinuousTapsCutTheGrowthToAQuarter) {
  plot->Unlock();
  plot->Harvest();
  const double ripe = SecondsUntil([&] { return plot->CanCollect(); }, /*tap=*/true);
  // 2.97 / 4 is 0.7425 s, about 45 frames, and a tap before each of them keeps the boost on
  // throughout.
  EXPECT_NEAR(ripe, 2.97 / 4.0, 2 * kDt);
  EXPECT_GT(soil->PlayCount(), 0) << "taps while just planted";
  EXPECT_GT(leaves->PlayCount(), 0) << "taps once half grown";
}

TEST_F(PlotTest, TapsThreeTenthsOfASecondApartKeepTheBoostRunning) {
  plot->Unlock();
  plot->Harvest();
  // The gap must stay below the 0.4 s boost. One tap alone would run out near frame 24, which is 6
  // frames into the second gap, so the assertion there fails unless each tap renews the boost.
  const int gap = 18;  // 0.3 s
  for (int tap = 0; tap < 3; ++tap) {
    plot->OnTap();
    for (int f = 0; f < gap; ++f) {
      engine.Frame(kDt);
      ASSERT_TRUE(plot->IsBoosted()) << "break after tap " << tap << ", frame " << f;
    }
  }
  // The boost runs out 0.4 s after the last tap, give or take a frame.
  const double sinceLastTap = gap * kDt + SecondsUntil([&] { return !plot->IsBoosted(); });
  // The loop already spent 0.3 s after the last tap, so only about 0.1 s is left to wait for.
  EXPECT_NEAR(sinceLastTap, Plot::TapBoostDuration, 2 * kDt);
}

TEST_F(PlotTest, TapOnARipeFreePlotPlaysButStartsNoBoost) {
  plot->Unlock();
  plot->OnTap();
  EXPECT_EQ(leaves->PlayCount(), 1);
  EXPECT_EQ(soil->PlayCount(), 0);
  EXPECT_EQ(crop->calls.back(), "OnTap");
  EXPECT_FALSE(plot->IsBoosted());

  // The same tap on a reserved ripe plot does boost (its timer has stopped).
  plot->SetCurrentWorker(farmer);
  plot->OnTap();
  EXPECT_TRUE(plot->IsBoosted());
  EXPECT_EQ(plot->CurrentStep(), 2);
}

TEST_F(PlotTest, TapOnALockedPlotDoesNothing) {
  plot->OnTap();
  Frames(5);
  EXPECT_EQ(soil->PlayCount() + leaves->PlayCount(), 0);
  EXPECT_TRUE(crop->calls.empty());
  EXPECT_FALSE(plot->IsBoosted());
  EXPECT_FALSE(plot->IsUnlocked());
}

TEST_F(PlotTest, DeactivatedPlotDoesNotStayBoosted) {
  plot->Unlock();
  plot->Harvest();
  plot->OnTap();
  ASSERT_TRUE(plot->IsBoosted());
  // No frame runs between the two calls, so the boost cannot simply have run out. For the same
  // reason none of the growth has passed yet and the full 2.97 s is still to come.
  plot->gameObject().SetActive(false);
  plot->gameObject().SetActive(true);
  EXPECT_FALSE(plot->IsBoosted());
  // Growth goes on at its normal pace.
  EXPECT_NEAR(SecondsUntil([&] { return plot->CanCollect(); }), 2.97, kDt + 1e-4);
}

// The stock pile for a field whose pile is full at 5 × 10.
TEST(StockTest, ShowsTheStepOfTheStockCompletion) {
  engine::Engine engine;
  Stock* stock = nullptr;
  engine.GetScene().Instantiate(engine::Template("Stock", [&](engine::GameObject& root) {
    stock = root.AddComponent<Stock>();
    for (int i = 0; i < 5; ++i) stock->stockSteps.push_back(root.CreateChild("Step" + std::to_string(i)));
  }));
  const double full = 5.0 * 10.0;
  struct Case {
    double stock;
    int shown;  // -1: none
  };
  // One after another on the same pile, so each case also hides the last.
  const Case cases[] = {{12.5, 1}, {0.0, -1}, {50.0, 4}, {12.4, 0},  {24.9, 1},  {25.0, 2},
                        {37.4, 2}, {37.5, 3}, {49.9, 3}, {120.0, 4}, {-3.0, -1}, {0.1, 0}};
  // The shown step is the completion times 4, rounded down: 24.9 / 50 gives 1.99 and step 1, 25 /
  // 50 gives step 2. Step 4 therefore needs a full pile, anything above full stays at 4, and zero
  // or less shows no step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    stock->UpdateStockMesh(c.stock / full);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stock->stockSteps[i]->ActiveSelf(), i == c.shown) << "step " << i;
  }
}

}  // namespace
