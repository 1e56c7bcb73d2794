#include <gtest/gtest.h>

#include "engine/scene/layers.h"
#include "game/input/layer.h"

namespace {

// The game names its layers in the engine's table, next to the engine's own.
TEST(GameLayersTest, TheGameNamesItsLayers) {
  Layer::RegisterNames();
  Layer::RegisterNames();  // building a second game scene names them again
  EXPECT_EQ(engine::LayerMask::NameToLayer("UI"), Layer::UI);
  EXPECT_EQ(engine::LayerMask::LayerToName(Layer::UI), "UI");
  EXPECT_EQ(engine::LayerMask::GetMask("UI"), 1 << Layer::UI);
  EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), engine::LayerMask::kDefault);
}

}  // namespace
