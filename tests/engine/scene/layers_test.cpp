/*
 * Checks the table that maps layer numbers to names and bit masks, first its lookups and then the
 * names it refuses. The table is reached through static calls and is shared by both tests, so each
 * names different layers.
 */
#include <gtest/gtest.h>

#include "engine/scene/layers.h"

using namespace engine;

namespace {

TEST(LayersTest, NamesIndicesAndMasks) {
  ASSERT_TRUE(LayerMask::SetName(5, "Panel"));
  ASSERT_TRUE(LayerMask::SetName(10, "Drag"));
  struct Row {
    const char* name;
    int layer;
  };
  // The engine's own two, the application's, and a name nobody gave.
  const Row rows[] = {{"Default", 0}, {"Ignore Raycast", 2}, {"Panel", 5}, {"Drag", 10}, {"Missing", -1}, {"", -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(LayerMask::NameToLayer(r.name), r.layer);
    // Bit n stands for layer n: 5 gives 32. A missing name gives 0, and the test avoids shifting
    // by -1.
    EXPECT_EQ(LayerMask::GetMask(r.name), r.layer < 0 ? 0 : 1 << r.layer);
    if (r.layer >= 0) {
      EXPECT_EQ(LayerMask::LayerToName(r.layer), r.name);
    }
  }
  // Several names combine by OR: 32 | 1024 = 1056.
  EXPECT_EQ(LayerMask::GetMask({"Panel", "Drag"}), (1 << 5) | (1 << 10));
  EXPECT_EQ(LayerMask::LayerToName(7), "");
  // Valid layers end at 31, the last bit of the mask.
  EXPECT_EQ(LayerMask::LayerToName(32), "");
}

TEST(LayersTest, NamingIsRefusedWhereItWouldBreakTheTable) {
  ASSERT_TRUE(LayerMask::SetName(12, "Carried"));
  // Accepting a repeated name also lets the tests run again in one process.
  EXPECT_TRUE(LayerMask::SetName(12, "Carried"));  // the same name again
  struct Row {
    int layer;
    const char* name;
  };
  const Row refused[] = {{12, "Other"},   // the layer has a name
                         {13, "Carried"}, // the name is taken
                         {0, "Ground"},   // the engine's own layer
                         {-1, "Below"},   {32, "Above"}, {14, ""}};
  for (const Row& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(LayerMask::SetName(r.layer, r.name));
  }
  // Refused calls must leave the existing entries as they were.
  EXPECT_EQ(LayerMask::NameToLayer("Carried"), 12);
  EXPECT_EQ(LayerMask::LayerToName(13), "");
  EXPECT_EQ(LayerMask::LayerToName(0), "Default");
}

}  // namespace
