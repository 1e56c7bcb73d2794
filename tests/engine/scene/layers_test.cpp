#include <gtest/gtest.h>

#include "engine/scene/layers.h"

using namespace engine;

namespace {

TEST(LayersTest, NamesIndicesAndMasks) {
  struct Row {
    const char* name;
    int layer;
  };
  const Row rows[] = {{"Default", 0}, {"Ignore Raycast", 2}, {"UI", 5},        {"Ground", 8},
                      {"GridObject", 9}, {"Unit", 11},       {"Tile", 14},     {"Missing", -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(LayerMask::NameToLayer(r.name), r.layer);
    EXPECT_EQ(LayerMask::GetMask(r.name), r.layer < 0 ? 0 : 1 << r.layer);
    if (r.layer >= 0) {
      EXPECT_EQ(LayerMask::LayerToName(r.layer), r.name);
    }
  }
  EXPECT_EQ(LayerMask::GetMask({"UI", "Drag"}), (1 << 5) | (1 << 10));
}

}  // namespace
