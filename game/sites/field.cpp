/*
 * Holds what the sites of the farm line share: their label, ground, stock display and purchase. A
 * purchase goes from the button click through the purse to BuyRoutine, which marks the record,
 * plays the bought look and then lets the derived kind add its workers through OnBought.
 * InstantUnlock and Lock set the matching looks without waiting.
 */
#include "game/sites/field.h"

#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "game/analytics/studio_analytics.h"
#include "game/animation/prop_animation.h"
#include "game/core/farm.h"
#include "game/core/purse.h"
#include "game/sites/stock.h"
#include "game/ui/ui_farm_field.h"

void Field::Awake() {
  // Unlock, InstantUnlock and Lock only walk these lists, so they must be filled before any of
  // them runs.
  if (toShow) propsToShow_ = toShow->gameObject().GetComponentsInChildren<PropAnimation>(true);
  if (toHide) propsToHide_ = toHide->gameObject().GetComponentsInChildren<PropAnimation>(true);
}

void Field::Initialise(int index) {
  index_ = index;
  // Grounds alternate along the line: index 0 is light, 1 dark. The label counts from 1.
  if (groundHolder) groundHolder->SetMesh(index % 2 == 0 ? lightGround : darkGround);
  if (ui) ui->Init(index + 1, stockSprite);
}

void Field::ShowUnlockButton() {
  if (IsUnlocked()) return;
  unlockButtonShown_ = true;
  if (ui) ui->ShowLockState();
}

void Field::OnClick_UnlockButton() {
  // BuyRoutine marks the record before its first wait, so a second click during the bought look
  // stops here and is not charged again.
  if (!HasRecord() || IsUnlocked()) return;
  Purse* game = Purse::Current();
  const double price = UnlockPrice();
  if (!game || !game->HasEnoughMoney(price)) return;
  game->DecreaseMoney(price);
  // Runs at once up to its first wait: the site is bought from here on.
  StartRoutine(BuyRoutine());
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) analytics->TrackFieldBought(Index());
  if (Farm* farm = Farm::Current()) farm->FarmLineUnlocked.Invoke();
}

engine::Routine Field::BuyRoutine() {
  MarkBought();
  unlockButtonShown_ = false;
  if (ui) ui->UpdateLevel(UpgradeLevel());
  RefreshUpgradeArrow();
  co_await StartRoutine(Unlock());
  OnBought();
}

void Field::ForceHideUI() {
  if (ui) ui->gameObject().SetActive(false);
}

void Field::ForceShowUI() {
  if (ui) ui->gameObject().SetActive(true);
}

void Field::RefreshStock() {
  if (ui) ui->UpdateStockCount(CurrentStockValue());
  if (stock) stock->UpdateStockMesh(CurrentStockValue() / (MaxStockValue() * StockMultiplier));
}

void Field::ShowUpgradeArrow(bool show) {
  if (ui) ui->ShowUpgradeArrow(show);
}

void Field::AddResources(int) { RefreshStock(); }

void Field::RemoveResource(double) { RefreshStock(); }

engine::Routine Field::Unlock() {
  if (ui) {
    ui->UpdateStockCount(CurrentStockValue());
    ui->HideUnlockButton();
    ui->ShowUnlockedState();
  }
  for (PropAnimation* p : propsToHide_) p->Hide();
  // Gives the outgoing props time to play before their parent is switched off.
  co_await engine::WaitForSeconds(0.25f);
  if (toHide) toHide->gameObject().SetActive(false);
  if (toShow) toShow->gameObject().SetActive(true);
  for (PropAnimation* p : propsToShow_) p->Show();
  co_await engine::WaitForSeconds(0.2f);
}

void Field::InstantUnlock() {
  if (ui) {
    ui->HideUnlockButton();
    ui->ShowUnlockedState();
    ui->UpdateStockCount(CurrentStockValue());
  }
  for (PropAnimation* p : propsToShow_) p->InstantShow();
  for (PropAnimation* p : propsToHide_) p->InstantHide();
}

void Field::Lock() {
  // The reverse of the bought look: the props that a purchase hides are shown, and the others
  // hidden.
  for (PropAnimation* p : propsToHide_) p->InstantShow();
  for (PropAnimation* p : propsToShow_) p->InstantHide();
}
