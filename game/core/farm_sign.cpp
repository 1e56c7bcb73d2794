/*
 * Keeps a farm's end sign in step with the game by recomputing it from the farm and the game
 * manager on each unlock or money change. Taps go through the same checks, and the game manager
 * does the paying and travelling.
 */
#include "game/core/farm_sign.h"

#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/world_button.h"

void FarmSign::Start() {
  if (farm) lineUnlocked_ = farm->FarmLineUnlocked.Subscribe([this] { Refresh(); });
  if (GameManager* game = GameManager::Instance()) moneyChanged_ = game->MoneyChanged.Subscribe([this] { Refresh(); });
  if (button) button->onClick.AddListener([this] { OnClick(); });
  // Neither event need fire after the start, so the first state is set here.
  Refresh();
}

void FarmSign::OnDestroy() {
  lineUnlocked_.Reset();
  moneyChanged_.Reset();
}

bool FarmSign::IsShown() const {
  // With 5 fields, the sign shows once the next index reaches 5.
  return farm && farm->NextFarmFieldToBeUnlocked() >= static_cast<int>(farm->Fields().size());
}

bool FarmSign::NextFarmBought() const {
  const GameManager* game = GameManager::Instance();
  return game && game->FarmOpen(nextFarm);
}

bool FarmSign::CanPay() const {
  const GameManager* game = GameManager::Instance();
  return game && game->HasEnoughMoney(price);
}

void FarmSign::OnClick() {
  GameManager* game = GameManager::Instance();
  if (!game || !IsShown()) return;
  if (NextFarmBought()) {
    game->TravelTo(nextFarm);
  } else {
    // BuyFarm checks the money itself, so a tap that cannot pay changes nothing.
    game->BuyFarm(nextFarm, price);
  }
}

void FarmSign::Refresh() {
  const bool shown = IsShown();
  if (board && board->ActiveSelf() != shown) board->SetActive(shown);
  if (!shown) return;
  const bool bought = NextFarmBought();
  // Every change of the money calls this: the texts are written only when they change, so a
  // sale makes no new string.
  if (textsShown_ != static_cast<int>(bought)) {
    textsShown_ = static_cast<int>(bought);
    if (titleText) titleText->SetText(bought ? "Go to the next farm" : "Next farm");
    if (priceText) priceText->SetText(bought ? std::string() : UtilityValueToText::FormatMoney(price));
  }
  // Outside the text check, because affordability changes while the texts stay: at price 100,
  // money 99 disables the button and 100 enables it.
  if (button) button->Interactable(bought || CanPay());
}
