// Sections:
//   a fake site
//   fixture
//   showing
//   buttons and purchases
//   money, closing and reopening

#include "game/ui/ui_upgrade.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/input/event_system.h"
#include "engine/input/touch_source.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "game/analytics/studio_analytics.h"
#include "game/content/popup_builder.h"
#include "game/core/game_manager.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/upgrade.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade_item.h"

namespace {

const std::string kMoney = UtilityValueToText::MoneySprite;

// --- a fake site ---------------------------------------------------------------------------------

// A site that prices its next level at `price` (doubling per level) and its
// one automation step at `automationPrice`, paying through the game manager.
class FakeSite : public engine::Component, public IUpgradeable {
 public:
  std::string name = "Carrots";
  std::vector<UpgradeInfo> infos;
  int level = 1;
  int maxLevel = 800;
  double price = 100.0;
  double automationPrice = 500.0;
  bool automated = false;
  // Counts the upgrades really bought, not the clicks: a call that CanUpgrade refuses leaves it
  // alone.
  int upgrades = 0;
  int automations = 0;
  // Counts how often the popup asks for a current value, so a test can tell whether it still reads
  // a site it should have let go. It is mutable because the getter that raises it is const.
  mutable int valueReads = 0;

  std::string Name() const override { return name; }
  std::string Icon() const override { return "CarrotIcon"; }
  const std::vector<UpgradeInfo>& UpgradeInfos() const override { return infos; }
  int UpgradeLevel() const override { return level; }
  // The text carries both the line and the level at the time of reading: type 0 at level 7 gives
  // "v0@7". A row that was not refreshed is recognised by its old level.
  std::string GetUpgradeCurrentValueByType(UpgradeType type) const override {
    ++valueReads;
    return "v" + std::to_string(static_cast<int>(type)) + "@" + std::to_string(level);
  }
  std::string GetUpgradeAddedValueByType(UpgradeType type) const override {
    return "+" + std::to_string(static_cast<int>(type));
  }
  // Gives the bare number; the popup puts the money sprite in front of it, as it also does with
  // the "Max" of a finished automation.
  std::string GetUpgradePrice() const override { return UtilityValueToText::FormatNumber(price); }
  std::string GetAutomationUpgradePrice() const override {
    return automated ? "Max" : UtilityValueToText::FormatNumber(automationPrice);
  }
  // At maxLevel no amount of money is enough. Below it, having exactly the price will do.
  bool CanUpgrade() const override { return level < maxLevel && GameManager::Instance()->HasEnoughMoney(price); }
  bool CanUpgradeAutomation() const override {
    return !automated && GameManager::Instance()->HasEnoughMoney(automationPrice);
  }
  void Upgrade() override {
    if (!CanUpgrade()) return;
    ++upgrades;
    ++level;
    // The price is kept aside and the new level and price are set before paying, because a money
    // change refreshes an open popup during the call. Paying first would let that refresh read the
    // old state. With 150 in hand and a price of 100, the popup finds level 2, a price of 200 and
    // 50 left.
    const double paid = price;
    price *= 2.0;
    GameManager::Instance()->DecreaseMoney(paid);
  }
  void UpgradeAutomation() override {
    if (!CanUpgradeAutomation()) return;
    ++automations;
    // Set before paying for the same reason: a refresh caused by the payment must already find the
    // step done.
    automated = true;
    GameManager::Instance()->DecreaseMoney(automationPrice);
  }
};

// The index serves as the type, the name and the icon, so row i can be checked against "Line" + i
// and "v" + i. A count of 0 gives a site with no rows.
std::vector<UpgradeInfo> Lines(int count) {
  std::vector<UpgradeInfo> lines;
  for (int i = 0; i < count; ++i)
    lines.push_back({static_cast<UpgradeType>(i), "Line" + std::to_string(i), "Icon" + std::to_string(i)});
  return lines;
}

// --- fixture -------------------------------------------------------------------------------------

// The money side of the game with the built upgrade popup on a screen canvas.
class UpgradePopupTest : public ::testing::Test {
 protected:
  // The builder creates the popup on the screen canvas and registers it with the UI manager, so
  // GetUIUpgrade is asked only afterwards.
  void SetUp() override {
    UIManager* ui = UIManager::Instance();
    content::BuildUpgradePopup(scene.ScreenCanvas(), *ui);
    popup = ui->GetUIUpgrade();
    site = NewSite("Site");
  }

  // The object's name does not reach the popup: the title comes from the site's own name,
  // "Carrots" unless a test changes it. The scene owns the object, and the returned pointer lasts
  // until it is destroyed.
  FakeSite* NewSite(const std::string& objectName) {
    FakeSite* s = scene.Scene().CreateObject(objectName)->AddComponent<FakeSite>();
    s->infos = Lines(3);
    return s;
  }

  // Opens on `s` and lets the pop-in finish, so the buttons have their size.
  void Open(FakeSite* s) {
    popup->Show(s);
    scene.Frames(30);
  }

  // A finger pressed and lifted on the centre of a button's rectangle.
  void Tap(const engine::Button* button) {
    // The touch takes the real way through the event system, so a covered or disabled button does
    // not react, unlike a direct call of its onClick. The position comes from the button's
    // rectangle as it is now, which is why the pop-in has to be over first.
    const engine::Vec2 at = button->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    scene.Engine().Touch().Feed(engine::TouchEventKind::Down, at);
    scene.Engine().Touch().Feed(engine::TouchEventKind::Up, at);
    scene.Frames(3);
  }

  const UIUpgradeItem& Row(std::size_t i) const { return *popup->items.at(i); }
  float LayoutScale() const { return popup->layout->transform().LocalScale().x; }

  // Starts with no money, so both buttons are off unless a test sets some. The popup and the sites
  // live in this scene.
  fixtures::EconomyScene scene{0.0};
  UIUpgrade* popup = nullptr;
  FakeSite* site = nullptr;
};

// --- showing -------------------------------------------------------------------------------------

TEST_F(UpgradePopupTest, BuiltHiddenWithFiveRowsAndBothButtons) {
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(popup->items.size(), 5u);
  EXPECT_NE(popup->upgradeButton, nullptr);
  EXPECT_NE(popup->automationUpgradeButton, nullptr);
  EXPECT_NE(popup->closeButton, nullptr);
  ASSERT_NE(popup->onBoardingHand, nullptr);
  EXPECT_FALSE(popup->onBoardingHand->ActiveSelf());
}

TEST_F(UpgradePopupTest, ShowsTitleIconRowsAndPricesAndCoversTheScreen) {
  // 600 lies between the two prices, 500 for the automation and 1500 for the level, so exactly one
  // of the buttons is on.
  scene.SetMoney(600.0);
  site->level = 7;
  site->price = 1500.0;
  Open(site);

  EXPECT_TRUE(popup->IsActiveAndEnabled());
  EXPECT_EQ(popup->Current(), site);
  EXPECT_FLOAT_EQ(LayoutScale(), 1.0f);
  EXPECT_EQ(popup->nameText->GetText(), "Carrots - Level 7");
  EXPECT_EQ(popup->icon->Sprite(), "CarrotIcon");
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Row(i).gameObject().ActiveSelf());
    EXPECT_EQ(Row(i).upgradeText->GetText(), "Line" + std::to_string(i));
    EXPECT_EQ(Row(i).icon->Sprite(), "Icon" + std::to_string(i));
    EXPECT_EQ(Row(i).currentValueText->GetText(), "v" + std::to_string(i) + "@7");
    EXPECT_EQ(Row(i).addedValueText->GetText(), "+" + std::to_string(i));
  }
  EXPECT_FALSE(Row(3).gameObject().ActiveSelf());
  EXPECT_FALSE(Row(4).gameObject().ActiveSelf());
  EXPECT_EQ(popup->upgradeText->GetText(), kMoney + "1.5K");
  EXPECT_EQ(popup->automationUpgradeText->GetText(), kMoney + "500");
  EXPECT_FALSE(popup->upgradeButton->Interactable());
  EXPECT_TRUE(popup->automationUpgradeButton->Interactable());

  // A touch anywhere off the panel lands on the popup's backdrop, not the world.
  std::vector<engine::RaycastResult> hits;
  // The point lies close to a corner of the screen, away from the panel. The first hit is the one
  // that takes the touch, and it has to be the popup's own object.
  scene.Engine().Events().RaycastAll({5.0f, 5.0f}, hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject, &popup->gameObject());
}

// lines is what the site offers and shown is how many rows must be active.
struct RowCountCase {
  int lines;
  int shown;
};

class UpgradePopupRows : public UpgradePopupTest, public ::testing::WithParamInterface<RowCountCase> {};

TEST_P(UpgradePopupRows, OneActiveRowPerLineUpToTheRowsThereAre) {
  site->infos = Lines(GetParam().lines);
  Open(site);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(i).gameObject().ActiveSelf(), i < GetParam().shown) << i;
}

// The popup has five rows, so a sixth line is left out rather than read past the last row.
INSTANTIATE_TEST_SUITE_P(Table, UpgradePopupRows,
                         ::testing::Values(RowCountCase{0, 0}, RowCountCase{4, 4}, RowCountCase{5, 5},
                                           RowCountCase{6, 5}));

TEST_F(UpgradePopupTest, RowsLeftOverFromABiggerSiteAreNotRefreshed) {
  FakeSite* market = NewSite("Market");
  market->infos = Lines(5);
  Open(market);
  popup->Hide();
  scene.Frames(30);
  Open(site);  // three lines: rows 3 and 4 still point at the market
  // Taken after the second opening, so that just the refresh caused by the money change counts.
  // The two inactive rows must not ask the market for its values.
  const int reads = market->valueReads;
  scene.SetMoney(10.0);
  EXPECT_EQ(market->valueReads, reads);
}

// --- buttons and purchases -----------------------------------------------------------------------

struct FlagCase {
  const char* name;
  double money;
  int level;
  bool automated;
  bool canUpgrade;
  bool canAutomate;
  const char* automationText;
};

// GoogleTest finds this through the namespace of FlagCase and prints the case's name in place of
// its raw bytes.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class UpgradePopupFlags : public UpgradePopupTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(UpgradePopupFlags, ButtonsFollowWhatTheSiteAllows) {
  const FlagCase& c = GetParam();
  // Money and site are set before the opening, so the flags checked are those of the popup's first
  // display.
  scene.SetMoney(c.money);
  site->level = c.level;
  site->automated = c.automated;
  Open(site);
  EXPECT_EQ(popup->upgradeButton->Interactable(), c.canUpgrade);
  EXPECT_EQ(popup->automationUpgradeButton->Interactable(), c.canAutomate);
  EXPECT_EQ(popup->automationUpgradeText->GetText(), kMoney + c.automationText);
}

// The pair at 100 and 99.99 marks the edge of the price. At level 800 the upgrade is off while the
// automation can still be bought, so the two buttons are decided apart. The names become part of
// the test names and so must be unique, with no spaces.
INSTANTIATE_TEST_SUITE_P(Table, UpgradePopupFlags,
                         ::testing::Values(FlagCase{"Broke", 0.0, 1, false, false, false, "500"},
                                           FlagCase{"JustThePrice", 100.0, 1, false, true, false, "500"},
                                           FlagCase{"CentShort", 99.99, 1, false, false, false, "500"},
                                           FlagCase{"Both", 500.0, 1, false, true, true, "500"},
                                           FlagCase{"HighestLevel", 1e9, 800, false, false, true, "500"},
                                           FlagCase{"AutomationDone", 1e9, 1, true, true, false, "Max"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradePopupTest, UpgradeClickBuysOnceAndRefreshesTitleRowsAndButtons) {
  scene.SetMoney(150.0);
  Open(site);
  ASSERT_TRUE(popup->upgradeButton->Interactable());
  // The tap count is shared by the whole program and may already be above zero from earlier tests,
  // so the difference is checked and not the value.
  const int taps = KT::Studio::Analytics::StudioAnalytics::TrackedData().currentTapCount;

  Tap(popup->upgradeButton);

  EXPECT_EQ(site->upgrades, 1);
  EXPECT_DOUBLE_EQ(scene.Money(), 50.0);
  EXPECT_EQ(popup->nameText->GetText(), "Carrots - Level 2");
  EXPECT_EQ(Row(0).currentValueText->GetText(), "v0@2");
  EXPECT_EQ(popup->upgradeText->GetText(), kMoney + "200");
  EXPECT_FALSE(popup->upgradeButton->Interactable());
  EXPECT_EQ(KT::Studio::Analytics::StudioAnalytics::TrackedData().currentTapCount, taps + 1);

  Tap(popup->upgradeButton);  // not interactable: nothing
  EXPECT_EQ(site->upgrades, 1);
}

TEST_F(UpgradePopupTest, AutomationClickBuysOnceAndShowsMax) {
  // Exactly the automation's price, so the purchase leaves nothing.
  scene.SetMoney(500.0);
  Open(site);
  Tap(popup->automationUpgradeButton);
  EXPECT_EQ(site->automations, 1);
  EXPECT_FALSE(popup->automationUpgradeButton->Interactable());
  EXPECT_EQ(popup->automationUpgradeText->GetText(), kMoney + "Max");
}

TEST_F(UpgradePopupTest, EachClickBuysOnceAfterManyOpensAndCloses) {
  // The loop shows the popup six times and the opening after it makes seven. If each Show left a
  // listener behind, one tap could buy seven levels for 100 * (2^7 - 1) = 12700. This money covers
  // that, so extra purchases would show up in the counter.
  scene.SetMoney(1e6);
  for (int i = 0; i < 4; ++i) {
    Open(site);
    // Every second round also reopens during the shrink, where Show meets a closing that has not
    // finished.
    if (i % 2 == 1) {
      popup->Hide();
      scene.Frames(6);
      popup->Show(site);  // reopened while still shrinking
      scene.Frames(30);
    }
    Tap(popup->closeButton);
    scene.Frames(30);
    ASSERT_FALSE(popup->gameObject().ActiveSelf());
  }
  Open(site);
  Tap(popup->upgradeButton);
  EXPECT_EQ(site->upgrades, 1);
  Tap(popup->upgradeButton);
  EXPECT_EQ(site->upgrades, 2);
  Tap(popup->automationUpgradeButton);
  EXPECT_EQ(site->automations, 1);
}

// --- money, closing and reopening ----------------------------------------------------------------

TEST_F(UpgradePopupTest, MoneyRefreshesWhileOpenAndNeverAfterHide) {
  Open(site);
  ASSERT_FALSE(popup->upgradeButton->Interactable());
  scene.SetMoney(100.0);  // a sale while the popup is open
  EXPECT_TRUE(popup->upgradeButton->Interactable());

  popup->Hide();
  // From here on the site and the money change, but nothing may reach the popup: the count of
  // reads stays, the button stays on although the money is gone, and the row still says level 1
  // and not 9.
  const int reads = site->valueReads;
  site->level = 9;
  scene.SetMoney(0.0);
  scene.Frames(30);
  EXPECT_EQ(site->valueReads, reads);
  EXPECT_TRUE(popup->upgradeButton->Interactable());
  EXPECT_EQ(Row(0).currentValueText->GetText(), "v0@1");
}

TEST_F(UpgradePopupTest, SecondShowKeepsTheFirstSite) {
  FakeSite* other = NewSite("Other");
  other->name = "Market";
  Open(site);
  // Ignored because the popup is open; the other site would be taken once it is closing.
  popup->Show(other);
  EXPECT_EQ(popup->Current(), site);
  EXPECT_EQ(popup->nameText->GetText(), "Carrots - Level 1");
}

TEST_F(UpgradePopupTest, HideTwiceRunsOneShrinkAndDeactivatesAfterIt) {
  Open(site);
  popup->Hide();
  EXPECT_FALSE(popup->IsActiveAndEnabled());  // "closed" for the tutorial at once
  EXPECT_TRUE(popup->gameObject().ActiveSelf());
  // The frames add up to 12, 22 and 30 after the first Hide. The popup must still be up at 22 and
  // gone at 30, so a shrink begun again at 12 would be caught still running.
  scene.Frames(12);
  popup->Hide();  // ignored: a restart would keep it up until frame 36
  scene.Frames(10);
  EXPECT_TRUE(popup->gameObject().ActiveSelf());
  scene.Frames(8);  // 0.5 s after the first Hide
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
  EXPECT_FALSE(popup->IsClosing());
}

TEST_F(UpgradePopupTest, ShowWhileShrinkingStaysOpen) {
  FakeSite* other = NewSite("Other");
  other->name = "Market";
  Open(site);
  popup->Hide();
  scene.Frames(6);
  // Unlike a Show on an open popup, one during the shrink takes the new site. The 60 frames after
  // it go well past the end of the old shrink, which must not switch the popup off any more.
  popup->Show(other);
  scene.Frames(60);
  EXPECT_TRUE(popup->IsActiveAndEnabled());
  EXPECT_EQ(popup->Current(), other);
  EXPECT_EQ(popup->nameText->GetText(), "Market - Level 1");
  EXPECT_FLOAT_EQ(LayoutScale(), 1.0f);
}

TEST_F(UpgradePopupTest, ClosesWhenTheShownSiteIsDestroyed) {
  Open(site);
  scene.Scene().Destroy(&site->gameObject());
  // The popup has to notice the loss within this frame. The site pointer is dead from here on, so
  // the test no longer uses it.
  scene.Frames(1);
  EXPECT_FALSE(popup->IsShown());
  scene.SetMoney(1000.0);  // must not reach the freed site
  scene.Frames(30);
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
}

TEST_F(UpgradePopupTest, OnBoardingHandFollowsTheTutorial) {
  // The popup was never opened here. ActiveSelf reads the hand's own flag, so it follows the call
  // even while its parent is hidden.
  popup->ShowOnBoardingHand(true);
  EXPECT_TRUE(popup->onBoardingHand->ActiveSelf());
  popup->ShowOnBoardingHand(false);
  EXPECT_FALSE(popup->onBoardingHand->ActiveSelf());
}

}  // namespace
