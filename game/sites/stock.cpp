/*
 * Switches off a pile's steps, then switches on the one matching its fill.
 */
#include "game/sites/stock.h"

#include <cstddef>

#include "engine/scene/game_object.h"

void Stock::UpdateStockMesh(double completion) {
  for (engine::GameObject* step : stockSteps) {
    if (step) step->SetActive(false);
  }
  // The negated test also catches NaN, from an empty stock over a zero maximum.
  if (!(completion > 0.0) || stockSteps.empty()) return;
  std::size_t shown = 4;
  if (completion < 0.25) {
    shown = 0;
  } else if (completion < 0.5) {
    shown = 1;
  } else if (completion < 0.75) {
    shown = 2;
  } else if (completion < 1.0) {
    shown = 3;
  }
  if (shown >= stockSteps.size()) shown = stockSteps.size() - 1;
  if (stockSteps[shown]) stockSteps[shown]->SetActive(true);
}
