/*
 * Finds the next thing to save money for and shows it as one line of text with a bar for the money
 * gathered so far. Each late frame chooses the goal afresh from the farm's state and passes it to
 * Show, which rewrites the text only when the goal has changed; the bar is then moved to match the
 * purse. The goal stored by Show is also what BringIntoView turns the camera to.
 */
#include "game/ui/ui_goal_strip.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/farm.h"
#include "game/core/farm_screen.h"
#include "game/core/farm_sign.h"
#include "game/core/purse.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/camera_controller.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/farm_field_data.h"
#include "game/sites/field.h"
#include "game/sites/upgrade.h"
#include "game/ui/ui_hud_bar.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_settings_panel.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/ui/ui_notice.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"

// The first group with something left to buy wins: the cheapest locked site (or a level nearer
// than it), the next farm's sign, the barn's automation, the market's. Before the tutorial is
// done, or without a farm, the goal stays None.
UIGoalStrip::Goal UIGoalStrip::Choose(const Farm* farm, const FarmSign* sign, bool tutorialDone) {
  Goal goal;
  if (!farm || !tutorialDone) return goal;
  const auto& fields = farm->Fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field* field = fields[i];
    if (!field || field->IsUnlocked()) continue;
    const double price = field->BuyPrice();
    // At equal prices the earlier site in the list is kept.
    if (goal.kind == Kind::Site && price >= goal.price) continue;
    goal.kind = Kind::Site;
    goal.site = static_cast<int>(i);
    // Points at the field's own string instead of copying it, so a goal must not outlive its farm;
    // the FarmEnd handler clears goal_ for that reason.
    goal.name = &field->displayName;
    goal.price = price;
    goal.x = field->transform().Position().x;
  }
  if (goal.kind != Kind::None) {
    // Reached only with a locked site as the goal, whose price is the limit a level has to beat.
    // Once all sites are bought, levels are no longer suggested.
    NearerLevel(*farm, goal);
    return goal;
  }
  if (sign && sign->IsShown() && !sign->NextFarmBought()) {
    goal.kind = Kind::Sign;
    goal.price = sign->price;
    goal.x = sign->transform().Position().x;
    return goal;
  }
  if (const Barn* barn = farm->GetBarn(); barn && !barn->IsAutomatized()) {
    goal.kind = Kind::BarnAutomation;
    goal.price = barn->AutomationUpgradePrice();
    goal.x = barn->transform().Position().x;
    return goal;
  }
  if (const SellerManager* market = farm->GetSellerManager(); market && !market->IsAutomatized()) {
    goal.kind = Kind::MarketAutomation;
    goal.price = market->AutomationUpgradePrice();
    goal.x = market->transform().Position().x;
  }
  return goal;
}

void UIGoalStrip::NearerLevel(const Farm& farm, Goal& goal) {
  // The crop field bought last is the one being built up: sites are bought along the line.
  const FarmField* field = nullptr;
  for (const FarmField* f : farm.FarmFields()) {
    if (f && f->IsUnlocked() && f->farmFieldData) field = f;
  }
  if (!field) return;
  const int level = field->UpgradeLevel();
  if (level >= field->MaxLevel()) return;
  const int farmers = FarmFieldData::GetNumberOfFarmer(level), plots = FarmFieldData::GetNumberOfPlot(level);
  double price = 0.0;
  for (int next = level + 1; next <= field->MaxLevel(); ++next) {
    // The price is the sum of all levels up to `next`. With a site at 100 and levels costing 30,
    // 40 and 50, the sums are 30, 70 and 120: a farmer gained at the second level wins at 70, one
    // gained at the third loses to the site.
    price += field->farmFieldData->GetCurrentUpgradePrice(next);
    // Summed only while it could still be nearer than the site: a few levels a frame at most.
    if (price >= goal.price) return;
    const int moreFarmers = FarmFieldData::GetNumberOfFarmer(next) - farmers;
    const int morePlots = FarmFieldData::GetNumberOfPlot(next) - plots;
    // A level that adds neither is no goal, but its price stays in the sum because it has to be
    // bought on the way.
    if (moreFarmers <= 0 && morePlots <= 0) continue;
    // When a level brings both, the kind is Farmer, yet Show lists both counts.
    goal.kind = moreFarmers > 0 ? Kind::Farmer : Kind::Plot;
    goal.site = field->Index();
    goal.name = &field->displayName;
    goal.level = next;
    goal.farmers = moreFarmers;
    goal.plots = morePlots;
    goal.farmersName = nullptr;
    goal.plotsName = nullptr;
    // Rows that are not found leave the names null, and Show falls back to its own words.
    for (const UpgradeInfo& row : field->UpgradeInfos()) {
      if (row.Type() == UpgradeType::NumberOfFarmer) goal.farmersName = &row.UpgradeName();
      if (row.Type() == UpgradeType::NumberOfPlot) goal.plotsName = &row.UpgradeName();
    }
    goal.price = price;
    goal.x = field->transform().Position().x;
    return;
  }
}

const char* UIGoalStrip::KindName(Kind kind) {
  switch (kind) {
    case Kind::None: return "";
    case Kind::Site: return "site";
    case Kind::Sign: return "Next farm";
    case Kind::BarnAutomation: return "Barn automation";
    case Kind::MarketAutomation: return "Market automation";
    case Kind::Farmer: return "farmer";
    case Kind::Plot: return "plot";
  }
  return "";
}

bool UIGoalStrip::IsShown() const { return box && box->ActiveSelf(); }

bool UIGoalStrip::HasGoal() const { return goal_.kind != Kind::None; }

void UIGoalStrip::Awake() {
  // The farm left takes its sites and its sign with it: nothing of it is kept, nor looked up
  // again, until the next farm has begun.
  farmEnd_ = FarmScreen::FarmEnd.Subscribe([this](Farm*) {
    farmLeaving_ = true;
    signFarm_ = nullptr;
    sign_ = nullptr;
    goal_ = Goal{};
    text_.clear();
  });
  farmBegin_ = FarmScreen::FarmBegin.Subscribe([this](Farm*) {
    farmLeaving_ = false;
    // Forgetting the farm makes LateUpdate look for the sign again, even if the new farm should
    // sit at the old one's address.
    signFarm_ = nullptr;
    sign_ = nullptr;
  });
}

void UIGoalStrip::BringIntoView() const {
  if (goal_.kind == Kind::None) return;
  if (CameraController* controller = CameraController::Instance()) controller->Focus(goal_.x);
}

void UIGoalStrip::LateUpdate() {
  const Farm* farm = farmLeaving_ ? nullptr : Farm::Current();
  // While a farm is leaving both sides are null, so no lookup is made.
  if (farm != signFarm_) {
    // Looked up once per farm: the sign stands among the farm's objects, shown or not.
    signFarm_ = farm;
    sign_ = farm ? farm->gameObject().GetComponentInChildren<FarmSign>(true) : nullptr;
  }
  const OnboardingManager* onboarding = OnboardingManager::Instance();
  // Without an onboarding manager the tutorial counts as unfinished and no goal is chosen.
  const bool tutorialDone = onboarding && onboarding->IsCompleted();
  // The notice line hangs where the strip would: while it is shown, the strip gives way.
  const bool noticeShown = notice && notice->IsShown();
  const Goal goal = noticeShown ? Goal{} : Choose(farm, sign_, tutorialDone);
  Show(goal, !PopupOpen());
  if (goal_.kind == Kind::None) return;
  const double money = Purse::Current() ? Purse::Current()->Money() : 0.0;
  // With 30 of 120 the bar stands at 0.25, and money beyond the price keeps it at 1. A price of 0
  // gives a full bar instead of a division by zero.
  const float progress =
      goal_.price > 0.0 ? static_cast<float>(std::clamp(money / goal_.price, 0.0, 1.0)) : 1.0f;
  if (progress != progress_) {
    progress_ = progress;
    if (fill) fill->SetAnchors({0.0f, 0.0f}, {progress_, 1.0f});
  }
}

bool UIGoalStrip::PopupOpen() {
  const UIManager* ui = UIManager::Instance();
  if (!ui) return false;
  const UIUpgrade* upgrade = ui->GetUIUpgrade();
  const UIUpgradeTimedResources* timed = ui->GetUIUpgradeTimedResource();
  const UIOfflineRewardPopup* reward = ui->UIOfflineReward();
  return (upgrade && upgrade->IsShown()) || (timed && timed->IsShown()) || (reward && reward->IsShown()) ||
         (ui->settingsPanel && ui->settingsPanel->IsShown());
}

void UIGoalStrip::Show(const Goal& goal, bool drawn) {
  // Compared before goal_ is overwritten on the next line; afterwards the two would always match.
  const bool same =
      goal.kind == goal_.kind && goal.site == goal_.site && goal.level == goal_.level && goal.price == goal_.price;
  goal_ = goal;
  const bool shown = goal.kind != Kind::None;
  // Under an open popup the strip is not drawn (the popup's top, its close button, stays free)
  // but keeps its room, so the farm behind does not move.
  const bool boxShown = shown && drawn;
  if (box && box->ActiveSelf() != boxShown) box->SetActive(boxShown);
  if (hud) hud->SetStripPoints(shown ? kHeightPoints : 0.0f);
  // Reads as (there is text) == shown: the rest is skipped only when the goal is unchanged and the
  // text already agrees with it. With no goal and no text, nothing is rewritten.
  if (same && !text_.empty() == shown) return;
  // The text changes only with the goal: written into the same string.
  text_.clear();
  if (shown) {
    text_ += "Next: ";
    if (goal.kind == Kind::Farmer || goal.kind == Kind::Plot) {
      // "Carrots Level 25: +1 Farmers +1 Plots", in the words of the label and the popup's rows.
      if (goal.name) text_ += *goal.name;
      text_ += " Level ";
      text_ += std::to_string(goal.level);
      text_ += ":";
      const auto adds = [this](int count, const std::string* row, const char* fallback) {
        if (count <= 0) return;
        text_ += " +";
        text_ += std::to_string(count);
        text_ += ' ';
        text_ += row ? row->c_str() : fallback;
      };
      adds(goal.farmers, goal.farmersName, "Farmers");
      adds(goal.plots, goal.plotsName, "Plots");
    } else {
      // A site goes by its display name; the sign and the automations use the fixed words of
      // KindName.
      text_ += goal.kind == Kind::Site && goal.name ? goal.name->c_str() : KindName(goal.kind);
    }
    text_ += "  ";
    text_ += UtilityValueToText::MoneySprite;
    text_ += UtilityValueToText::FormatNumber(goal.price);
  }
  if (label) label->SetText(text_);
  // Lies outside 0 to 1, so LateUpdate sets the bar again for the new goal even if the fraction
  // happens to be the same.
  progress_ = -1.0f;
}
