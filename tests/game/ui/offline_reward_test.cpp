/*
 * Follows the offline reward popup from the offer to the payout. The fixture builds the popup in a
 * scene with money and logs each change of the money as a separate payment. An offer opens the
 * popup and counts the amount and the time away up from zero; a press counts only once the popup
 * is completely displayed, so tests wait for that before they collect. Collecting pays the reward
 * in pieces, closes the popup and lets it shrink away, after which it can be offered again.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/input/touch_source.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "game/content/popup_builder.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"

namespace {

// The money side of the game with the built offline reward popup; every
// payment into the money is recorded.
class OfflineRewardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIManager* ui = UIManager::Instance();
    content::BuildOfflineRewardPopup(scene.ScreenCanvas(), *ui);
    popup = ui->UIOfflineReward();
    // MoneyChanged passes no amount, so a payment is the new total less the last one seen. The
    // starting total has to be read before the first change arrives.
    last_ = scene.Money();
    payments_ = scene.Game().MoneyChanged.Subscribe([this] {
      payments.push_back(scene.Money() - last_);
      last_ = scene.Money();
    });
  }

  engine::GameObject& Root() const { return popup->gameObject(); }
  std::string Amount() const { return popup->moneyRewardText->GetText(); }
  std::string Duration() const { return popup->offlineDurationText->GetText(); }

  // A failed ASSERT here leaves only this helper, not the test that called it, so later checks in
  // the test may fail as well.
  void Offer(double reward, int seconds) {
    popup->SetOfflineReward(reward, seconds);
    ASSERT_TRUE(scene.RunUntil([this] { return popup->IsCompletelyDisplayed(); }));
  }

  // Goes through the touch input at the button's place on the screen, so it also covers the
  // button's position and its wiring, which a direct OnClick call would skip.
  void TapCollect() {
    const engine::Vec2 at = popup->collectButton->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    scene.Engine().Touch().Feed(engine::TouchEventKind::Down, at);
    scene.Engine().Touch().Feed(engine::TouchEventKind::Up, at);
    scene.Frames(3);
  }

  fixtures::EconomyScene scene{0.0};
  UIOfflineRewardPopup* popup = nullptr;
  std::vector<double> payments;

 private:
  double last_ = 0.0;
  // Declared last, so it is destroyed before the payments and the scene that its callback uses.
  engine::Subscription payments_;
};

TEST_F(OfflineRewardTest, NothingToOfferOpensNothing) {
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(Root().ActiveSelf());

  // A farm whose barn and market are not automated earns nothing.
  Farm* farm = scene.Scene().CreateObject("Farm")->AddComponent<Farm>();
  popup->SetOfflineRewardPopUp(farm);
  popup->SetOfflineRewardPopUp(nullptr);
  popup->SetOfflineReward(0.0, 3600);
  popup->SetOfflineReward(-40.0, -600);  // the clock was set back since the save: no "0" to collect
  // Frames run before the checks, so a popup that opened with a delay would be noticed too.
  scene.Frames(60);
  EXPECT_FALSE(popup->IsDisplayed());
  EXPECT_FALSE(Root().ActiveSelf());
  EXPECT_TRUE(payments.empty());
}

TEST_F(OfflineRewardTest, CountsUpThenShowsTheExactAmountAndTimeAway) {
  popup->SetOfflineReward(1234.0, 7500);  // 2 h 5 min
  EXPECT_TRUE(popup->IsDisplayed());
  EXPECT_TRUE(Root().ActiveSelf());
  EXPECT_EQ(Amount(), "<sprite=0> 0");
  EXPECT_EQ(Duration(), "0s");

  scene.Frames(24);  // half-way through the count-up
  // Both texts must lie strictly between the start and the end: neither zero nor the final 1.2K
  // and 2h 5min.
  EXPECT_NE(Amount(), "<sprite=0> 0");
  EXPECT_NE(Amount(), "<sprite=0> 1.2K");
  EXPECT_NE(Duration(), "2h 5min");
  popup->OnClick_GetOfflineReward();  // still counting: ignored
  EXPECT_TRUE(payments.empty());
  EXPECT_TRUE(popup->IsDisplayed());

  ASSERT_TRUE(scene.RunUntil([this] { return popup->IsCompletelyDisplayed(); }));
  EXPECT_EQ(Amount(), "<sprite=0> 1.2K");
  EXPECT_EQ(Duration(), "2h 5min");
  // More frames after the count-up must leave the popup open at full opacity and size.
  scene.Frames(30);
  EXPECT_FLOAT_EQ(popup->canvasGroup->Alpha(), 1.0f);
  EXPECT_FLOAT_EQ(popup->layout->transform().LocalScale().x, 1.0f);
}

// A reward of ten or more is paid in ten equal pieces, 250 as ten times 25. The smaller ones go in
// ones and a last fraction: 7.5 is seven times 1 and then 0.5. The text may show less than is
// paid, as 0.25 reads "0".
struct PayCase {
  const char* name;
  double reward;
  std::vector<double> pieces;
  const char* amountText;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of PayCase; failure
// messages then show the case's name instead of raw bytes.
void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }

class OfflineRewardPayment : public OfflineRewardTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(OfflineRewardPayment, CollectPaysThePiecesOnceAndCloses) {
  const PayCase& c = GetParam();
  Offer(c.reward, 600);
  EXPECT_EQ(Amount(), std::string("<sprite=0> ") + c.amountText);

  TapCollect();

  // Has to be an ASSERT: the loop below indexes the expected pieces by the number of payments.
  ASSERT_EQ(payments.size(), c.pieces.size());
  for (std::size_t i = 0; i < payments.size(); ++i) EXPECT_DOUBLE_EQ(payments[i], c.pieces[i]) << i;
  // Closed for input at once, while the object itself stays active until the closing animation has
  // ended.
  EXPECT_FALSE(popup->IsDisplayed());
  popup->OnClick_GetOfflineReward();  // a second press pays nothing more
  EXPECT_EQ(payments.size(), c.pieces.size());

  scene.Frames(30);  // shrinks and fades away in 0.4 s
  EXPECT_FALSE(Root().ActiveSelf());
  EXPECT_FLOAT_EQ(popup->canvasGroup->Alpha(), 0.0f);
  EXPECT_FLOAT_EQ(popup->layout->transform().LocalScale().x, 0.0f);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, OfflineRewardPayment,
                         ::testing::Values(PayCase{"Large", 250.0, std::vector<double>(10, 25.0), "250"},
                                           PayCase{"Ten", 10.0, std::vector<double>(10, 1.0), "10"},
                                           PayCase{"WholesAndFraction", 7.5, {1, 1, 1, 1, 1, 1, 1, 0.5}, "7.5"},
                                           PayCase{"One", 1.0, {1.0}, "1"}, PayCase{"BelowOne", 0.25, {0.25}, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineRewardTest, OpensAgainAfterACloseAndPopsInFromNothing) {
  Offer(100.0, 60);
  TapCollect();
  scene.Frames(30);
  ASSERT_FALSE(Root().ActiveSelf());
  // Drops the ten pieces of the first reward, so the last check sees only the second one, 30 in
  // ten pieces of 3.
  payments.clear();

  popup->SetOfflineReward(30.0, 45);
  EXPECT_TRUE(Root().ActiveSelf());
  scene.Frames(2);
  // Early in the second opening the layout is still small, so the popup grows from nothing again
  // and does not appear at the full size it had before.
  EXPECT_LT(popup->layout->transform().LocalScale().x, 0.5f);
  ASSERT_TRUE(scene.RunUntil([this] { return popup->IsCompletelyDisplayed(); }));
  EXPECT_EQ(Duration(), "45s");
  TapCollect();
  EXPECT_EQ(payments, std::vector<double>(10, 3.0));
}

TEST(OfflineRewardLerp, ClampsTheFraction) {
  // 10 + (30 - 10) * 0.25 = 15; fractions below 0 or above 1 give the nearer end.
  EXPECT_DOUBLE_EQ(UIOfflineRewardPopup::Lerp(10.0, 30.0, 0.25f), 15.0);
  EXPECT_DOUBLE_EQ(UIOfflineRewardPopup::Lerp(10.0, 30.0, -1.0f), 10.0);
  EXPECT_DOUBLE_EQ(UIOfflineRewardPopup::Lerp(10.0, 30.0, 3.0f), 30.0);
}

}  // namespace
