/*
 * Drives the popup of a building that cooks timed recipes, from opening through cooking and
 * automating to closing, reopening and losing the building. The fixture buys a bakery, and a test
 * opens the popup on it, clicks through button events or the cards, and reads back texts, looks
 * and money. Two clocks run apart: recipes follow a manual wall clock that moves only by Advance,
 * while animations follow the frames. A test that moves the wall clock on an open popup therefore
 * runs a frame before it reads the card.
 */
#include "game/ui/ui_upgrade_timed_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/time/date_time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fixtures/economy.h"
#include "fixtures/timed_site.h"
#include "game/content/timed_builder.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_timed_resource_slot.h"
#include "game/ui/ui_upgrade_item.h"

using Look = UITimedResourceSlot::Look;

namespace {

const std::string M = UtilityValueToText::MoneySprite;

class TimedPopupTest : public ::testing::Test {
 protected:
  // The popup has to be built before it is fetched, because the builder is what registers it with
  // the UI manager. The scene is declared ahead of the clock, whose initialiser already uses it.
  TimedPopupTest() : clock(fixtures::UseManualWallClock(scene)) {
    UIManager* ui = UIManager::Instance();
    content::BuildTimedResourcesPopup(ui->gameObject(), *ui);
    popup = ui->GetUIUpgradeTimedResource();
    field = Bought();
  }

  // Each call builds another unlocked bakery, so a test can have a second one compete for the
  // popup. The popup's rows follow the order of upgradeInfos: the recipe price comes first, the
  // production second, and the third row stays off.
  TimedResourceField* Bought() {
    content::TimedSiteDesign design = fixtures::BakeryDesign();
    design.topBackground = "BakeryTop";
    design.recipes[0].productionTime = 90.0f;
    TimedResourceField::Data r;
    r.isUnlocked = true;
    TimedResourceField* f = fixtures::BuildTimedSite(scene, design, r, records);
    f->upgradeInfos = {{UpgradeType::FirstRecipePrice, "First recipe", "Recipe"},
                       {UpgradeType::TotalHarvest, "Production", "Clock"}};
    return f;
  }
  // Initialise hands over the timed field for the recipe cards and must come before Show, which
  // opens the popup on the same object as a plain upgradeable site.
  void Open() {
    popup->Initialise(field);
    popup->Show(field);
  }
  UITimedResourceSlot& Card(int i) { return *popup->slots[static_cast<std::size_t>(i)]; }
  bool Open(const UITimedResourceSlot& card) const { return card.unlockedGo->ActiveSelf(); }

  // With 600 the first automation at 500 can be bought, but not the building's next level at 1200.
  // The 100 left afterwards does not reach the second automation at 5K.
  fixtures::EconomyScene scene{600.0};
  engine::ManualWallClock* clock;
  UIUpgradeTimedResources* popup = nullptr;
  TimedResourceField* field = nullptr;
  std::list<TimedResourceField::Data> records;
};

TEST_F(TimedPopupTest, OpensOnTheBuildingWithOneIdleCardAndTwoLocked) {
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
  Open();
  EXPECT_TRUE(popup->IsActiveAndEnabled());
  EXPECT_EQ(popup->Current(), field);
  EXPECT_EQ(popup->nameText->GetText(), "Bakery - Level 1");
  EXPECT_EQ(popup->topBackground->Sprite(), "BakeryTop");
  EXPECT_EQ(popup->upgradeText->GetText(), M + "1.2K");
  EXPECT_FALSE(popup->upgradeButton->Interactable());  // 600 of 1200
  EXPECT_EQ(popup->automationUpgradeText->GetText(), M + "500");
  EXPECT_TRUE(popup->automationUpgradeButton->Interactable());
  EXPECT_EQ(popup->items[0]->currentValueText->GetText(), M + "400");
  EXPECT_EQ(popup->items[1]->currentValueText->GetText(), M + "4/s");  // 400 / 90
  EXPECT_FALSE(popup->items[2]->gameObject().ActiveSelf());

  EXPECT_EQ(Card(0).CurrentLook(), Look::Idle);
  EXPECT_EQ(Card(0).TopText(), "COOK");
  EXPECT_EQ(Card(0).BotText(), "1min 30s");
  EXPECT_TRUE(Card(0).GetButton()->Interactable());
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Card(i).CurrentLook(), Look::Locked);
    EXPECT_FALSE(Card(i).GetButton()->Interactable());
    EXPECT_EQ(Card(i).recipeNameText->GetColor(), engine::Color::Grey());
  }
  EXPECT_EQ(Card(1).recipeNameTextLock->GetText(), "Pie");

  // A second building asking while the popup is open changes nothing.
  TimedResourceField* other = Bought();
  // The second building goes through the same click as a player's. Neither the shown site nor the
  // field behind the cards may move to it while the first is on screen.
  other->OnClick_ShowUpgradeButton();
  EXPECT_EQ(popup->Current(), field);
  EXPECT_EQ(popup->CurrentTimedResourceField(), field);
}

// Contrast of two colours as the web's accessibility rules count it (1 to 21).
double Contrast(const engine::Color& a, const engine::Color& b) {
  // Undoes the sRGB encoding of one channel in 0 to 1, with a straight segment near black. A
  // channel of 0.5 becomes about 0.214.
  const auto linear = [](float c) {
    return c <= 0.04045f ? c / 12.92 : std::pow((static_cast<double>(c) + 0.055) / 1.055, 2.4);
  };
  const auto luminance = [&](const engine::Color& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  // The lighter colour is always divided by the darker, so the order of the arguments does not
  // matter. The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21, and
  // equal colours give 1. Alpha is ignored.
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A locked card reads at a glance: every text on it at least 4.5:1 against
// the card, and it names the purchase that opens it.
TEST_F(TimedPopupTest, LockedCardsAreLegibleAndSayWhatOpensThem) {
  Open();
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(Card(i).CurrentLook(), Look::Locked);
    const engine::Image* card = Card(i).lockGo->GetComponent<engine::Image>();
    ASSERT_NE(card, nullptr);
    std::string all;
    for (const engine::Text* text : Card(i).lockGo->GetComponentsInChildren<engine::Text>()) {
      if (text->GetText().empty()) continue;
      // The bar between texts keeps a match from running across two of them, so the phrase looked
      // for below has to stand in one text.
      all += text->GetText() + "|";
      EXPECT_GE(Contrast(text->GetColor(), card->GetColor()), 4.5) << text->GetText();
    }
    EXPECT_NE(all.find(i == 1 ? "1st AUTOMATE" : "2nd AUTOMATE"), std::string::npos) << all;
  }
  // The first automation opens card 1; card 2 still waits for the second.
  popup->automationUpgradeButton->onClick.Invoke();
  EXPECT_EQ(Card(1).CurrentLook(), Look::Idle);
  EXPECT_EQ(Card(2).CurrentLook(), Look::Locked);
}

TEST_F(TimedPopupTest, CookStartsTheRecipeOnceAndTheCardCountsDown) {
  Open();
  int starts = 0;
  // The handler counts into starts, which is declared first and so outlives the subscription.
  engine::Subscription s = field->RecipePreparationAction.Subscribe([&](int) { ++starts; });
  Card(0).GetButton()->onClick.Invoke();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(field->IsRecipePreparing(0));
  EXPECT_EQ(Card(0).CurrentLook(), Look::Cooking);
  EXPECT_EQ(Card(0).BotText(), "cooking");
  EXPECT_EQ(Card(0).TopText(), "1min 30s");
  EXPECT_FALSE(Card(0).GetButton()->Interactable());
  EXPECT_FLOAT_EQ(Card(0).FillAmount(), 0.0f);
  // Calling the card directly gets past the disabled button, so the second start has to be refused
  // behind it.
  Card(0).OnClick();
  EXPECT_EQ(starts, 1);

  // The seconds left are cut down, not rounded: 61.7 s shows as "1min 1s". The fill is the part
  // already cooked, 1 - 61.7 / 90, or about 0.31.
  clock->Advance(28.3);  // 61.7 s left of 90
  scene.Frames(1);
  EXPECT_EQ(Card(0).TopText(), "1min 1s");
  EXPECT_NEAR(Card(0).FillAmount(), 1.0f - 61.7f / 90.0f, 1e-4f);

  // Done: the completion refreshes the open popup back to "COOK".
  clock->Advance(61.7);
  scene.Frames(1);
  EXPECT_FALSE(field->IsRecipePreparing(0));
  EXPECT_EQ(Card(0).CurrentLook(), Look::Idle);
  EXPECT_EQ(Card(0).TopText(), "COOK");
  EXPECT_TRUE(Card(0).GetButton()->Interactable());
}

TEST_F(TimedPopupTest, AutomationBoughtInThePopupPopsTheNextCardIn) {
  Open();
  // This pays 500 of the 600. The automated recipe starts cooking without a click, and the next
  // card unlocks at scale zero, so it is the frames below that make it visible.
  popup->automationUpgradeButton->onClick.Invoke();
  EXPECT_EQ(field->NumberOfRecipeAutomatized(), 1);
  EXPECT_DOUBLE_EQ(scene.Money(), 100.0);
  EXPECT_EQ(Card(0).CurrentLook(), Look::Cooking);
  EXPECT_EQ(Card(1).CurrentLook(), Look::Idle);
  EXPECT_EQ(Card(1).recipeNameText->GetColor(), engine::Color::White());
  EXPECT_EQ(Card(1).unlockedGo->transform().LocalScale().x, 0.0f);
  scene.Frames(12);  // 0.2 s
  EXPECT_FLOAT_EQ(Card(1).unlockedGo->transform().LocalScale().x, 1.0f);
  EXPECT_EQ(Card(2).CurrentLook(), Look::Locked);
  EXPECT_EQ(popup->automationUpgradeText->GetText(), M + "5K");
  EXPECT_FALSE(popup->automationUpgradeButton->Interactable());
}

TEST_F(TimedPopupTest, ClosingKeepsTheRecipeCookingAndReopeningShowsTheTimeLeft) {
  Open();
  Card(0).OnClick();
  popup->closeButton->onClick.Invoke();
  EXPECT_FALSE(popup->IsActiveAndEnabled());
  EXPECT_TRUE(popup->gameObject().ActiveSelf());  // shrinking
  EXPECT_EQ(Card(0).CurrentLook(), Look::None);   // cleared at once
  popup->Hide();                                  // one closing only
  scene.Frames(25);                               // 0.42 s
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
  EXPECT_FALSE(popup->IsClosing());
  // Money no longer reaches the closed popup.
  scene.SetMoney(5000.0);
  // 5000 would cover the 1200 for the next level, so a button that is still off shows that the
  // closed popup did not refresh.
  EXPECT_FALSE(popup->upgradeButton->Interactable());

  // 90 s less these 30 leave 60, shown as "1min" with no seconds part. The frames spent on the
  // closing animation do not count, because they leave the wall clock where it is.
  clock->Advance(30.0);
  field->OnClick_ShowUpgradeButton();
  EXPECT_TRUE(popup->IsActiveAndEnabled());
  EXPECT_TRUE(field->IsRecipePreparing(0));
  EXPECT_EQ(Card(0).CurrentLook(), Look::Cooking);
  EXPECT_EQ(Card(0).TopText(), "1min");
  EXPECT_TRUE(popup->upgradeButton->Interactable());
}

TEST_F(TimedPopupTest, ReopenedWhileShrinkingStaysOpenWithItsCardsAndOneListenerPerButton) {
  Open();
  popup->Hide();
  scene.Frames(6);
  field->OnClick_ShowUpgradeButton();
  // One second is longer than the closing animation, so a shrink left over from Hide would have
  // switched the popup off by now.
  scene.Frames(60);
  EXPECT_TRUE(popup->IsActiveAndEnabled());
  EXPECT_FLOAT_EQ(popup->layout->transform().LocalScale().x, 1.0f);
  EXPECT_EQ(popup->CurrentTimedResourceField(), field);
  EXPECT_EQ(Card(0).CurrentLook(), Look::Idle);
  // This covers the second automation as well, so a button listening twice would buy both and the
  // count would be 2.
  scene.SetMoney(1e6);
  popup->automationUpgradeButton->onClick.Invoke();
  EXPECT_EQ(field->NumberOfRecipeAutomatized(), 1);
}

TEST_F(TimedPopupTest, DestroyingTheBuildingClosesItsPopup) {
  Open();
  Card(0).OnClick();
  scene.Scene().Destroy(&field->gameObject());
  // The building goes while its recipe is still cooking. One frame is enough for the popup to let
  // go of it, and the later frames let the shrink finish.
  scene.Frames(1);
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(popup->CurrentTimedResourceField(), nullptr);
  scene.Frames(30);  // the cards no longer ask the building
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
}

}  // namespace
