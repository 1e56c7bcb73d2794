#pragma once
#include <vector>

#include "engine/scene/component.h"

// A stock pile shown in steps, from almost empty (first) to full (last).
class Stock : public engine::Component {
 public:
  // Shows the one step matching `completion` (stock over a full pile): the
  // first below 0.25, then one per quarter, the last from 1 on. Nothing shows
  // for an empty pile (0 or less).
  void UpdateStockMesh(double completion);

  std::vector<engine::GameObject*> stockSteps;  // design data: at least 5
};
