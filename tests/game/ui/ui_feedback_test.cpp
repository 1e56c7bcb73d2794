// The effects of earning and spending: what each money change puts on screen,
// how long it stays, and that a full pool drops or recycles rather than grows.
#include "game/ui/ui_feedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "fixtures/late_game_save.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/content/farm_design.h"
#include "game/core/game_manager.h"
#include "game/core/utility_value_to_text.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/barn.h"

namespace {

class FeedbackTest : public ::testing::Test {
 protected:
  FeedbackTest() : sim(fixtures::OpenShipped(dir.Path(), fixtures::TestWorld::StartDate())) {
    sim->Wait(1.0);
    std::string error;
    // The market on screen, where the amounts of its sales rise.
    EXPECT_TRUE(sim->Tap({"market"}, error)) << error;
    sim->Wait(0.5);
    const auto found = sim->GetEngine().GetScene().FindObjectsOfType<UIFeedback>();
    EXPECT_EQ(found.size(), 1u);
    feedback = found.empty() ? nullptr : found.front();
  }
  std::vector<std::string> Rising() const {
    std::vector<std::string> texts;
    for (const UIFeedback::Rising& r : feedback->RisingTexts()) {
      if (r.live) texts.push_back(r.text->GetText());
    }
    return texts;
  }

  fixtures::TempDir dir;
  std::unique_ptr<sim::Sim> sim;
  UIFeedback* feedback = nullptr;
};

TEST_F(FeedbackTest, ASaleRisesItsAmountAndSendsCoinsThenAllIsGone) {
  ASSERT_NE(feedback, nullptr);
  ASSERT_TRUE(Rising().empty());
  GameManager::Instance()->IncreaseMoney(600.0);
  EXPECT_EQ(Rising(), std::vector<std::string>{"+600"});
  EXPECT_EQ(feedback->CoinsInFlight(), UIFeedback::kCoinsPerSale);
  EXPECT_EQ(feedback->BurstsShowing(), 0);
  sim->Wait(UIFeedback::kRisingTime + 0.1);
  EXPECT_TRUE(Rising().empty());
  EXPECT_EQ(feedback->CoinsInFlight(), 0);
}

TEST_F(FeedbackTest, APurchaseBurstsAndNoAmountRises) {
  ASSERT_NE(feedback, nullptr);
  GameManager::Instance()->IncreaseMoney(1000.0);
  sim->Wait(UIFeedback::kRisingTime + 0.1);
  GameManager::Instance()->DecreaseMoney(400.0);
  EXPECT_EQ(feedback->BurstsShowing(), 1);
  EXPECT_TRUE(Rising().empty());
  sim->Wait(UIFeedback::kBurstTime + 0.05);
  EXPECT_EQ(feedback->BurstsShowing(), 0);
}

TEST_F(FeedbackTest, SalesBehindAnOpenPopupShowNothing) {
  ASSERT_NE(feedback, nullptr);
  UIManager::Instance()->GetUIUpgrade()->Show(Farm::Current()->GetBarn());
  sim->Frames(1);
  GameManager::Instance()->IncreaseMoney(600.0);
  EXPECT_TRUE(Rising().empty());
  EXPECT_EQ(feedback->CoinsInFlight(), 0);
}

// More sales at once than the pools hold: the newest amounts show, the
// oldest make way, and the coins stop at the pool's size.
TEST_F(FeedbackTest, AFullPoolRecyclesTheOldestAmount) {
  ASSERT_NE(feedback, nullptr);
  for (int i = 1; i <= UIFeedback::kRisingCount + 2; ++i) {
    GameManager::Instance()->IncreaseMoney(100.0 * i);
    sim->Frames(1);
  }
  std::vector<std::string> texts = Rising();
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(UIFeedback::kRisingCount));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+100"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+200"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+800"), 1);
  EXPECT_EQ(feedback->CoinsInFlight(), UIFeedback::kCoinCount);
}

// Collecting the offline reward: the whole amount rises over COLLECT (one
// text for its ten payments) and a shower of coins goes to the counter.
TEST(FeedbackRewardTest, CollectingRisesTheRewardOnceAndShowersCoins) {
  fixtures::TempDir dir;
  fixtures::LateGameLevels levels;
  levels.barnLevel = 20;
  levels.marketLevel = 20;
  levels.buildingLevel = 1;
  levels.cropLevel = [](int) { return 1; };
  const engine::DateTime now = fixtures::TestWorld::StartDate();
  fixtures::WriteLateGameSave(dir.Path(), content::LoadShippedGame().farms, levels, now.AddSeconds(-3600.0));
  auto sim = fixtures::OpenShipped(dir.Path(), now);
  sim->Wait(2.5);  // the popup up and its count-up done
  const UIOfflineRewardPopup* popup = UIManager::Instance()->UIOfflineReward();
  ASSERT_TRUE(popup->IsCompletelyDisplayed());
  const double reward = popup->Reward();
  ASSERT_GE(reward, 10.0);
  const auto found = sim->GetEngine().GetScene().FindObjectsOfType<UIFeedback>();
  ASSERT_EQ(found.size(), 1u);
  std::string error;
  ASSERT_TRUE(sim->Tap({"offline", "collect"}, error)) << error;
  std::vector<std::string> texts;
  for (const UIFeedback::Rising& r : found.front()->RisingTexts()) {
    if (r.live) texts.push_back(r.text->GetText());
  }
  EXPECT_EQ(texts, std::vector<std::string>{"+" + UtilityValueToText::FormatNumber(reward)});
  EXPECT_EQ(found.front()->CoinsInFlight(), UIFeedback::kCoinsPerReward);
  EXPECT_EQ(found.front()->BurstsShowing(), 0);
}

}  // namespace
