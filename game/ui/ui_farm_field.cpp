/*
 * Drives the label beside a site. Both canvases and the pile badge start hidden, and calls from
 * outside then show the locked or unlocked side and push in the number, price, level and stock.
 * Two things the label follows by itself: each late frame it weighs the last stock it was given
 * against the truck's load, and once it has a price it refreshes the unlock button's look whenever
 * the money changes.
 */
#include "game/ui/ui_farm_field.h"

#include "engine/audio/sounds.h"

#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/text.h"
#include "game/animation/pop_in.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/core/farm.h"
#include "game/core/purse.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/world_button.h"
#include "game/workers/truck.h"

namespace {

constexpr float PopInTime = 0.25f;

// The button takes presses once it is full size.
void PopInButton(WorldButton& button) {
  PopIn(button.gameObject(), PopInTime, button.gameObject(), [&button] { button.Interactable(true); });
}

}  // namespace

void UIFarmField::Awake() {
  if (lockedCanvas) lockedCanvas->SetActive(false);
  if (unlockedCanvas) unlockedCanvas->SetActive(false);
  if (pileBadge) pileBadge->SetActive(false);
}

// The badge needs strictly more than two loads: with a load of 50, a stock of 100 leaves it off
// and 101 turns it on. Without a farm, truck or capacity the load is 0 and the badge goes off.
// SetActive runs only when the answer flips, so piled_ has to match the badge's real state, which
// Awake sets up by hiding it.
void UIFarmField::LateUpdate() {
  if (!pileBadge) return;
  const Farm* farm = Farm::Current();
  const Truck* truck = farm ? farm->GetTruck() : nullptr;
  const double load = truck ? truck->MaxCapacity() : 0.0;
  const bool piled = stockShown_ && load > 0.0 && stockValue_ > 2.0 * load;
  if (piled == piled_) return;
  piled_ = piled;
  pileBadge->SetActive(piled);
}

void UIFarmField::Init(int i, const std::string& resourceSprite) {
  if (index) index->SetText(std::to_string(i));
  stockResource_ = resourceSprite;
  if (stockIcon) stockIcon->SetText(resourceSprite.empty() ? std::string() : "<sprite name=\"" + resourceSprite + "\">");
}


void UIFarmField::ShowLockState() {
  if (unlockButton) PopInButton(*unlockButton);
  if (lockedCanvas) lockedCanvas->SetActive(true);
}

void UIFarmField::HideUnlockButton() {
  if (lockedCanvas) lockedCanvas->SetActive(false);
}

void UIFarmField::ShowUnlockedState() {
  if (upgradeButton) PopInButton(*upgradeButton);
  if (stockValueGo) PopIn(*stockValueGo, PopInTime);
  if (unlockedCanvas) unlockedCanvas->SetActive(true);
}

void UIFarmField::ShowUpgradeArrow(bool show) {
  if (!arrow) return;
  arrow->SetEnabled(show);
  arrow->gameObject().SetActive(show);
}

void UIFarmField::UpdateStockCount(double value) {
  // The stock grows when a harvest (or a dish) lands on it; the first value
  // (the site loading) is silent.
  if (stockShown_ && value > stockValue_) engine::audio::Sounds::Play(stockSound);
  stockShown_ = true;
  stockValue_ = value;
  // Set in two parts: the label changes with every harvest and must not allocate.
  static const std::string coin = std::string(UtilityValueToText::MoneySprite) + " ";
  if (stockText) stockText->SetText(coin, UtilityValueToText::FormatNumber(value));
}

void UIFarmField::UpdateLevel(int value) {
  if (levelText) levelText->SetText("Level\n" + std::to_string(value));
}

void UIFarmField::UpdateCost(double value) {
  if (costText) costText->SetText("Unlock\n" + std::string(UtilityValueToText::MoneySprite) + " " + UtilityValueToText::FormatNumber(value));
  cost_ = value;
  // Subscribes once, at the first price that finds a purse. Later prices only replace cost_, which
  // is stored before the refresh below reads it.
  if (!moneyChanged_.Active()) {
    if (Purse* game = Purse::Current()) {
      moneyChanged_ = game->MoneyChanged.Subscribe([this] { RefreshUnlockLook(); });
    }
  }
  RefreshUnlockLook();
}

void UIFarmField::RefreshUnlockLook() {
  engine::MeshHolder* mesh = unlockButton ? unlockButton->GetComponent<engine::MeshHolder>() : nullptr;
  if (!mesh) return;
  // Taken once, before the first swap. Read any later, it could pick up the grey mesh as the
  // button's own look.
  if (unlockMeshOn_.empty()) unlockMeshOn_ = mesh->Mesh();
  const Purse* game = Purse::Current();
  // With no purse the price counts as affordable.
  affordable_ = !game || game->HasEnoughMoney(cost_);
  const std::string& look = affordable_ ? unlockMeshOn_ : unlockMeshOff;
  if (mesh->Mesh() != look) mesh->SetMesh(look);
}

engine::Transform* UIFarmField::UpgradeButtonTransform() const {
  return upgradeButton ? &upgradeButton->transform() : nullptr;
}

engine::Transform* UIFarmField::UnlockButtonTransform() const {
  return unlockButton ? &unlockButton->transform() : nullptr;
}
