// The icons drawn by code at bake time: their shapes, and that every produce
// of the farm has an icon of its own in the baked atlas.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/drawn_icon.h"
#include "engine/render/font.h"
#include "game/content/farm_design.h"
#include "render_fixtures.h"

namespace {

using engine::Vec2;

// What a sprite's icon layers cover in a side x side square, as the renderer
// places them: 0 nothing, 1 the icon, 2 its detail layer on top.
std::vector<int> IconMask(const engine::render::FontAtlas& atlas, const engine::SpriteLook& look, int side) {
  const auto& face = atlas.Face(engine::render::FontStyle::Icon);
  std::vector<int> mask(static_cast<std::size_t>(side * side), 0);
  const auto cover = [&](std::uint32_t cp, int layer) {
    const engine::render::Glyph& g = face.Find(cp);
    if (!g.visible) return;
    const float em = std::max(g.advance, face.ascent - face.descent);
    const Vec2 centre(g.advance * 0.5f, (face.ascent + face.descent) * 0.5f);
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        const float x = centre.x + ((static_cast<float>(c) + 0.5f) / static_cast<float>(side) - 0.5f) * em;
        const float y = centre.y + (0.5f - (static_cast<float>(r) + 0.5f) / static_cast<float>(side)) * em;
        if (x < g.min.x || x > g.max.x || y < g.min.y || y > g.max.y) continue;
        const float u = g.uvMin.x + (x - g.min.x) / (g.max.x - g.min.x) * (g.uvMax.x - g.uvMin.x);
        const float v = g.uvMin.y + (y - g.min.y) / (g.max.y - g.min.y) * (g.uvMax.y - g.uvMin.y);
        // Bilinear, as the texture is sampled.
        const float px = u * static_cast<float>(atlas.Width()) - 0.5f, py = v * static_cast<float>(atlas.Height()) - 0.5f;
        const int x0 = std::clamp(static_cast<int>(std::floor(px)), 0, atlas.Width() - 2);
        const int y0 = std::clamp(static_cast<int>(std::floor(py)), 0, atlas.Height() - 2);
        const float fx = px - static_cast<float>(x0), fy = py - static_cast<float>(y0);
        const auto at = [&](int xx, int yy) {
          return static_cast<float>(atlas.Pixels()[static_cast<std::size_t>(yy * atlas.Width() + xx)]);
        };
        const float value = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                            (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        if (value > 128.0f) mask[static_cast<std::size_t>(r * side + c)] = layer;
      }
    }
  };
  cover(look.glyph, 1);
  if (look.detailGlyph) cover(look.detailGlyph, 2);
  return mask;
}

// Every produce of the line has an icon of its own shape, not a shared
// shape in another colour: at 24 px each pair differs in at least a tenth of
// the pixels, colours aside.
TEST(FontAtlas, ProduceIconsDifferFromEachOtherAt24Pixels) {
  constexpr int kSide = 24;
  std::vector<std::string> produce;
  for (const auto& farm : content::LoadShippedGame().farms) {
    for (const auto& kind : farm.fieldKinds) produce.push_back(kind.icon);
    for (const auto& site : farm.sites) {
      for (const auto& recipe : site.timed.recipes) produce.push_back(recipe.resourceIcon);
    }
  }
  std::sort(produce.begin(), produce.end());
  produce.erase(std::unique(produce.begin(), produce.end()), produce.end());
  ASSERT_GE(produce.size(), 9u);
  std::vector<std::vector<int>> masks;
  for (const std::string& name : produce) {
    const engine::SpriteLook* look = render_fixtures::ShippedLooks().FindSprite(name);
    ASSERT_NE(look, nullptr) << name;
    ASSERT_NE(look->glyph, 0u) << name;
    masks.push_back(IconMask(render_fixtures::Font(), *look, kSide));
    const auto covered = std::count_if(masks.back().begin(), masks.back().end(), [](int m) { return m != 0; });
    EXPECT_GT(covered, kSide) << name << " draws next to nothing";
  }
  for (std::size_t a = 0; a < masks.size(); ++a) {
    for (std::size_t b = a + 1; b < masks.size(); ++b) {
      int differ = 0;
      for (std::size_t i = 0; i < masks[a].size(); ++i) differ += masks[a][i] != masks[b][i];
      EXPECT_GE(differ, kSide * kSide / 10) << produce[a] << " and " << produce[b];
    }
  }
}

TEST(DrawnIcons, ShapesAddAndCutAndBadLinesAreNamed) {
  const auto icons = engine::render::ParseDrawnIcons(
      "# a ring and a bar\nf0100: c 0.5 0.5 0.4; -c 0.5 0.5 0.2\n\nf0101: l 0.1 0.5 0.9 0.5 0.2 # a bar\n", "t.txt");
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].codepoint, 0xf0100u);
  EXPECT_NEAR(icons[0].Distance(0.8f, 0.5f), 0.1f, 1e-5f);   // inside the ring
  EXPECT_NEAR(icons[0].Distance(0.5f, 0.5f), -0.2f, 1e-5f);  // in its hole
  EXPECT_NEAR(icons[1].Distance(0.5f, 0.5f), 0.1f, 1e-5f);
  EXPECT_LT(icons[1].Distance(0.5f, 0.8f), 0.0f);
  const std::pair<const char*, const char*> bad[] = {
      {"f0100 c 0.5 0.5 0.4", "t.txt:1: expected"},
      {"\nzz: c 0.5 0.5 0.4", "t.txt:2: bad code point"},
      {"f0100: q 1 2 3", "unknown shape 'q'"},
      {"f0100: c 0.5 0.5", "a disc is"},
      {"f0100: p 0 0 1 1", "a polygon is"},
      {"f0100: -c 0.5 0.5 0.1", "starts with a shape"},
      {"f0100: c 0.5 0.5 x", "bad number"},
      {"f0100: c 1 1 1\nf0100: c 1 1 1", "drawn twice"},
  };
  for (const auto& [text, message] : bad) {
    try {
      (void)engine::render::ParseDrawnIcons(text, "t.txt");
      ADD_FAILURE() << text << ": read";
    } catch (const engine::render::FontError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
    }
  }
}

}  // namespace
