/*
 * Turns the words of a tap command into the object a player would touch and the point to touch it
 * at. ResolveTarget refuses everything while the loading cover blocks taps, then tries the
 * interface targets, and only then asks for the current farm and tries the targets that stand in
 * it. Interface targets mostly end in Button, which gives a screen pixel, and farm targets end in
 * Shown, which gives a world point through On. The helpers accept null and turn it into an error
 * text, so a lookup chain can break at an absent link without a check of its own. Nothing here
 * sends a touch or changes the game.
 */
#include "apps/sim/sim_targets.h"

#include <cstdlib>

#include "engine/input/box_collider.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/core/farm.h"
#include "game/core/farm_sign.h"
#include "game/input/world_button.h"
#include "game/sites/farm_field.h"
#include "game/sites/field.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_farm_switcher.h"
#include "game/ui/ui_goal_strip.h"
#include "game/ui/ui_hud_bar.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_settings_panel.h"
#include "game/ui/ui_timed_resource_slot.h"
#include "game/ui/ui_transition.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

namespace sim {

namespace {

// The middle of the object's collider (or of the object when it has none).
TapTarget On(engine::GameObject& obj) {
  // Tracks whose transform the box centre belongs to. The returned target still names the object
  // asked for, even when the collider sits on a child.
  engine::GameObject* withCollider = &obj;
  engine::BoxCollider* box = obj.GetComponent<engine::BoxCollider>();
  if (!box) {
    // The object's own collider wins; otherwise the first one found among its children is used.
    if (auto found = obj.GetComponentsInChildren<engine::BoxCollider>(false); !found.empty()) {
      box = found.front();
      withCollider = &box->gameObject();
    }
  }
  // The centre is in the local space of the object that carries the collider, so it must go
  // through that object's transform and not through obj's. With no collider the zero vector gives
  // the object's own origin.
  const engine::Vec3 local = box ? box->Center() : engine::Vec3(0.0f);
  return TapTarget{&obj, withCollider->transform().TransformPoint(local)};
}

// Null is tested first so that the two failures read differently: a thing the farm lacks, and a
// thing that exists but is inactive. The result keeps onScreen false, so the caller has to project
// the world point through the camera.
std::optional<TapTarget> Shown(engine::GameObject* obj, const std::string& name, std::string& error) {
  if (!obj) {
    error = "this farm has no " + name;
    return std::nullopt;
  }
  if (!obj->ActiveInHierarchy()) {
    error = name + " is not shown";
    return std::nullopt;
  }
  return On(*obj);
}

// Passes null through, so that Shown can report the absent object.
engine::GameObject* ObjectOf(const engine::Component* c) { return c ? &c->gameObject() : nullptr; }

// The middle of an interface button, when it is shown.
std::optional<TapTarget> Button(const engine::Button* button, const std::string& name, std::string& error) {
  // Unlike Shown, an absent button and an inactive one give the same message.
  if (!button || !button->gameObject().ActiveInHierarchy()) {
    error = name + " is not shown";
    return std::nullopt;
  }
  const engine::RectTransform* rect = button->gameObject().GetComponent<engine::RectTransform>();
  if (!rect) {
    error = name + " has no place on the screen";
    return std::nullopt;
  }
  // The world point stays at zero here, so a caller must look at onScreen before choosing which
  // point to read.
  TapTarget t;
  t.object = &button->gameObject();
  t.onScreen = true;
  t.screen = rect->ScreenRect().Center();
  return t;
}

// A button of the top bar or of the settings panel, found by its name there.
std::optional<TapTarget> NamedButton(const engine::GameObject* parent, const std::string& child, const std::string& name,
                                     std::string& error) {
  // An absent parent, child or Button component all become null, which Button reports as not
  // shown.
  engine::GameObject* obj = parent ? parent->Find(child) : nullptr;
  return Button(obj ? obj->GetComponent<engine::Button>() : nullptr, name, error);
}

// The popup the player sees, if any: the upgrade popup or the building's.
const UIUpgrade* OpenUpgrade() {
  UIManager* ui = UIManager::Instance();
  UIUpgrade* popup = ui ? ui->GetUIUpgrade() : nullptr;
  return popup && popup->IsShown() ? popup : nullptr;
}

const UIUpgradeTimedResources* OpenTimed() {
  UIManager* ui = UIManager::Instance();
  UIUpgradeTimedResources* popup = ui ? ui->GetUIUpgradeTimedResource() : nullptr;
  return popup && popup->IsShown() ? popup : nullptr;
}

// When both popups are shown the upgrade popup wins. Any word other than "upgrade" and
// "automation" means the close button, so the caller must filter the words first, as ResolveTarget
// does.
std::optional<TapTarget> PopupTarget(const std::string& which, const std::string& name, std::string& error) {
  if (const UIUpgrade* up = OpenUpgrade()) {
    if (which == "upgrade") return Button(up->upgradeButton, name, error);
    if (which == "automation") return Button(up->automationUpgradeButton, name, error);
    return Button(up->closeButton, name, error);
  }
  if (const UIUpgradeTimedResources* timed = OpenTimed()) {
    if (which == "upgrade") return Button(timed->upgradeButton, name, error);
    if (which == "automation") return Button(timed->automationUpgradeButton, name, error);
    return Button(timed->closeButton, name, error);
  }
  error = "no popup is open";
  return std::nullopt;
}

}  // namespace

// This list is written by hand and ends up in the unknown-target error, so a branch added to
// ResolveTarget needs its entry here too.
const char* TargetNames() {
  return "site N unlock, site N upgrade, site N farmers, truck, market, barn upgrade, market upgrade, "
         "popup upgrade, popup automation, popup close, recipe N, offline collect, money, settings, "
         "settings export, settings import, settings bring-back, settings close, sign, switcher, goal";
}

std::optional<TapTarget> ResolveTarget(const std::vector<std::string>& words, std::string& error) {
  // The words joined by single spaces, for the messages: {"site", "2", "unlock"} becomes "site 2
  // unlock".
  const std::string what = [&] {
    std::string s;
    for (const auto& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
  }();
  // Under the loading cover nothing can be seen, so nothing is there to tap.
  if (UIManager* ui = UIManager::Instance()) {
    // Tested before any target, since objects under the cover may well be active and would
    // otherwise resolve.
    if (const UITransition* cover = ui->GetUITransition();
        cover && cover->BlocksTaps()) {
      error = what + " is not shown: the screen is covered while the farm loads";
      return std::nullopt;
    }
  }
  // The screen interface first: it needs no farm.
  if (words.size() == 2 && words[0] == "popup" &&
      (words[1] == "upgrade" || words[1] == "automation" || words[1] == "close")) {
    return PopupTarget(words[1], what, error);
  }
  if (words.size() == 2 && words[0] == "recipe") {
    const UIUpgradeTimedResources* timed = OpenTimed();
    if (!timed) {
      error = "the building's popup is not open";
      return std::nullopt;
    }
    char* end = nullptr;
    const long n = std::strtol(words[1].c_str(), &end, 10);
    // The whole word must be a number: "2x" leaves end at the "x" and is refused. The empty word
    // needs its own test, because strtol gives 0 for it with end at the terminator, which would
    // pass as recipe 0. A number too large for long comes back as the largest long and fails the
    // upper bound.
    if (words[1].empty() || *end || n < 0 || n >= static_cast<long>(timed->slots.size())) {
      error = "no recipe " + words[1];
      return std::nullopt;
    }
    return Button(timed->slots[static_cast<std::size_t>(n)]->GetButton(), what, error);
  }
  if (words.size() == 1 && words[0] == "money") {
    // The money counter in the top bar: not a button, but a drag may start on it.
    UIManager* ui = UIManager::Instance();
    // Button cannot serve here because it needs a Button component, so the same shown and
    // rectangle tests are repeated for the counter.
    const UIItem* money = ui ? ui->MoneyItem() : nullptr;
    const engine::RectTransform* rect = money ? money->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !money->gameObject().ActiveInHierarchy()) {
      error = "the money counter is not shown";
      return std::nullopt;
    }
    TapTarget t;
    t.object = &money->gameObject();
    t.onScreen = true;
    t.screen = rect->ScreenRect().Center();
    return t;
  }
  if (words.size() == 1 && words[0] == "settings") {
    UIManager* ui = UIManager::Instance();
    const UIHudBar* bar = ui ? ui->hudBar : nullptr;
    return NamedButton(bar && bar->bar ? &bar->bar->gameObject() : nullptr, "Settings", what, error);
  }
  if (words.size() == 2 && words[0] == "settings" &&
      (words[1] == "export" || words[1] == "import" || words[1] == "bring-back" || words[1] == "close")) {
    UIManager* ui = UIManager::Instance();
    const UISettingsPanel* panel = ui ? ui->settingsPanel : nullptr;
    if (!panel || !panel->IsShown() || !panel->layout) {
      error = "the settings panel is not open";
      return std::nullopt;
    }
    // Maps the script's word to the child's name in the panel, such as "bring-back" to
    // "BringBack". The last arm can only be "close", as the condition above admits just four
    // words.
    const std::string child = words[1] == "export"       ? "Export"
                              : words[1] == "import"     ? "Import"
                              : words[1] == "bring-back" ? "BringBack"
                                                         : "Close";
    return NamedButton(&panel->layout->gameObject(), child, what, error);
  }
  if (words.size() == 1 && words[0] == "goal") {
    UIManager* ui = UIManager::Instance();
    const UIGoalStrip* strip = ui ? ui->goalStrip : nullptr;
    return Button(strip && strip->box ? strip->box->GetComponent<engine::Button>() : nullptr, what, error);
  }
  if (words.size() == 1 && words[0] == "switcher") {
    UIManager* ui = UIManager::Instance();
    const UIFarmSwitcher* switcher = ui ? ui->farmSwitcher : nullptr;
    return Button(switcher && switcher->button ? switcher->button->GetComponent<engine::Button>() : nullptr, what, error);
  }
  if (words.size() == 2 && words[0] == "offline" && words[1] == "collect") {
    UIManager* ui = UIManager::Instance();
    const UIOfflineRewardPopup* popup = ui ? ui->UIOfflineReward() : nullptr;
    if (!popup || !popup->IsShown()) {
      error = "the offline reward popup is not open";
      return std::nullopt;
    }
    return Button(popup->collectButton, what, error);
  }

  // Every target below lives in the farm, so without one even a misspelt target gets this message
  // instead of the list of names.
  Farm* farm = Farm::Current();
  if (!farm) {
    error = "no farm is loaded";
    return std::nullopt;
  }
  if (words.size() == 3 && words[0] == "site") {
    char* end = nullptr;
    const long n = std::strtol(words[1].c_str(), &end, 10);
    const auto& fields = farm->Fields();
    // The same index test as for recipes: with 5 sites, "4" is the last one accepted. It must come
    // before the cast to an unsigned index.
    if (words[1].empty() || *end || n < 0 || n >= static_cast<long>(fields.size())) {
      error = "no site " + words[1] + " (sites are 0 to " + std::to_string(fields.size() - 1) + ")";
      return std::nullopt;
    }
    Field* field = fields[static_cast<std::size_t>(n)];
    // A field without its interface gives null, which Shown reports as something this farm does
    // not have.
    if (words[2] == "unlock") return Shown(field->ui ? ObjectOf(field->ui->unlockButton) : nullptr, what, error);
    if (words[2] == "upgrade") return Shown(field->ui ? ObjectOf(field->ui->upgradeButton) : nullptr, what, error);
    if (words[2] == "farmers") {
      // Only a FarmField has a farmers collider, so another kind of site is told apart by the
      // cast. A third word that matches none of the three falls through to the unknown-target
      // error at the end.
      auto* crop = dynamic_cast<FarmField*>(field);
      if (!crop) {
        error = "site " + words[1] + " has no farmers";
        return std::nullopt;
      }
      return Shown(ObjectOf(crop->farmersCollider), what, error);
    }
  } else if (words.size() == 1 && words[0] == "sign") {
    const FarmSign* sign = farm->gameObject().GetComponentInChildren<FarmSign>(true);
    // A hidden sign gets its own reason here, before Shown could give the general one. A farm with
    // no sign at all goes on to Shown as null.
    if (sign && !sign->IsShown()) {
      error = "sign is not shown: the line has sites left to buy";
      return std::nullopt;
    }
    return Shown(sign ? ObjectOf(sign->button) : nullptr, what, error);
  } else if (words.size() == 1 && words[0] == "truck") {
    return Shown(ObjectOf(farm->GetTruck()), what, error);
  } else if (words.size() == 1 && words[0] == "market") {
    SellerManager* market = farm->GetSellerManager();
    // The single word "market" touches the seller trigger, while "market upgrade" below touches
    // the upgrade button of the same manager.
    return Shown(market ? ObjectOf(market->sellerTrigger) : nullptr, what, error);
  } else if (words.size() == 2 && words[1] == "upgrade" && words[0] == "barn") {
    Barn* barn = farm->GetBarn();
    return Shown(barn ? ObjectOf(barn->upgradeButton) : nullptr, what, error);
  } else if (words.size() == 2 && words[1] == "upgrade" && words[0] == "market") {
    SellerManager* market = farm->GetSellerManager();
    return Shown(market ? ObjectOf(market->upgradeButton) : nullptr, what, error);
  }
  // Reached by unknown words, by a wrong number of words, and by a valid site with an unknown
  // action, such as "site 2 paint".
  error = "unknown target '" + what + "' (targets: " + TargetNames() + ")";
  return std::nullopt;
}

}  // namespace sim
