#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/scene.h"

// Lists the farm templates of the game, in farm-index order.
class GameResources : public engine::Component {
 public:
  static GameResources* Instance() { return instance_; }
  const std::vector<engine::Template>& Farms() const { return farms; }

  std::vector<engine::Template> farms;  // design data

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline GameResources* instance_ = nullptr;
};
