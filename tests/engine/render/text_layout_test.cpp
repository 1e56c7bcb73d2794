#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/atlas_codec.h"
#include "engine/render/font.h"
#include "engine/render/font_bake.h"
#include "engine/ui/text.h"
#include "render_fixtures.h"

namespace {

using engine::Rect;
using engine::TextAlignment;
using engine::Vec2;
using engine::render::TextLayout;
using engine::render::TextLayoutParams;
using engine::render::TextQuad;

class TextLayoutTest : public ::testing::Test {
 protected:
  // Returns the bounds of the laid-out block and leaves its quads in quads_. Several tests call
  // this more than once and then count quads, so they rely on a new layout replacing the previous
  // quads.
  Rect Layout(const std::string& text, TextLayoutParams p) {
    runs_ = engine::Text::Parse(text);
    return layout_.Layout(render_fixtures::Font(), runs_, p, quads_);
  }
  // Wrapping keeps its default here; the test that needs it sets p.wrap itself.
  static TextLayoutParams Box(TextAlignment a, Rect box = Rect{Vec2(100.0f, 100.0f), Vec2(500.0f, 300.0f)}) {
    TextLayoutParams p;
    p.size = 40.0f;
    p.alignment = a;
    p.box = box;
    return p;
  }
  // Expected metrics come from this face although Box sets no style, so they hold only while
  // untagged text is drawn in it.
  const engine::render::FontFace& Bold() const { return render_fixtures::Font().Face(engine::render::FontStyle::Bold); }

  TextLayout layout_;
  std::vector<engine::TextRun> runs_;
  std::vector<TextQuad> quads_;
};

// One alignment with the column and row that pick its expected position from the table in the
// test.
struct AlignmentCase {
  const char* name;
  TextAlignment alignment;
  int column;  // 0 left, 1 centre, 2 right
  int row;     // 0 top, 1 middle, 2 bottom
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const AlignmentCase& c, std::ostream* os) { *os << c.name; }

class TextAlignments : public TextLayoutTest, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(TextAlignments, PlaceTheBlockInItsBox) {
  const Rect box{Vec2(100.0f, 100.0f), Vec2(500.0f, 300.0f)};
  const Rect b = Layout("Level\n12", Box(GetParam().alignment, box));
  // First row is the expected left edge by column, second the expected top edge by row. Y grows
  // upwards, so the top is max.y. For a block 80 high, the top edge belongs at 300 for top, 200 +
  // 40 = 240 for middle and 100 + 80 = 180 for bottom.
  const float want[3][3] = {{box.min.x, box.Center().x - b.Size().x / 2, box.max.x - b.Size().x},
                            {box.max.y, box.Center().y + b.Size().y / 2, box.min.y + b.Size().y},
                            {0, 0, 0}};
  EXPECT_NEAR(b.min.x, want[0][GetParam().column], 0.01f);
  EXPECT_NEAR(b.max.y, want[1][GetParam().row], 0.01f);
  // Two lines: ascender to descender of each, plus the gap between them.
  EXPECT_NEAR(b.Size().y, 40.0f * (2 * Bold().LineHeight() - Bold().lineGap), 0.01f);
}

// The lambda turns each name into the test's suffix, so names must be unique and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Layout, TextAlignments,
                         ::testing::Values(AlignmentCase{"TopLeft", TextAlignment::TopLeft, 0, 0},
                                           AlignmentCase{"Top", TextAlignment::Top, 1, 0},
                                           AlignmentCase{"TopRight", TextAlignment::TopRight, 2, 0},
                                           AlignmentCase{"Left", TextAlignment::Left, 0, 1},
                                           AlignmentCase{"Center", TextAlignment::Center, 1, 1},
                                           AlignmentCase{"Right", TextAlignment::Right, 2, 1},
                                           AlignmentCase{"BottomLeft", TextAlignment::BottomLeft, 0, 2},
                                           AlignmentCase{"Bottom", TextAlignment::Bottom, 1, 2},
                                           AlignmentCase{"BottomRight", TextAlignment::BottomRight, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextLayoutTest, NewlinesStartLinesOneLineHeightLower) {
  Layout("A\nA", Box(TextAlignment::TopLeft));
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_FLOAT_EQ(quads_[0].min.x, quads_[1].min.x);
  // The first line has the larger y, so the difference is positive.
  EXPECT_NEAR(quads_[0].min.y - quads_[1].min.y, 40.0f * Bold().LineHeight(), 0.01f);
}

TEST_F(TextLayoutTest, WrapsAtSpacesToStayInsideTheBox) {
  TextLayoutParams p = Box(TextAlignment::TopLeft, Rect{Vec2(0.0f), Vec2(260.0f, 400.0f)});
  p.wrap = true;
  const Rect b = Layout("Harvest value grows with every level", p);
  EXPECT_LE(b.max.x, 260.0f + 0.01f);
  // Two lines measure two line heights less one gap, so exceeding two full line heights needs a
  // third line.
  EXPECT_GT(b.Size().y, 40.0f * Bold().LineHeight() * 2);  // at least three lines
  // A word wider than the box stays whole on its own line.
  const Rect one = Layout("Unbreakablewordhere", p);
  EXPECT_NEAR(one.Size().y, 40.0f * (Bold().ascent - Bold().descent), 0.01f);
  EXPECT_GT(one.max.x, 260.0f);
  // Without wrapping, everything stays on one line.
  p.wrap = false;
  const Rect flat = Layout("Harvest value grows with every level", p);
  EXPECT_NEAR(flat.Size().y, one.Size().y, 0.01f);
}

TEST_F(TextLayoutTest, SpriteTagsDrawTheCoinWhereTheyStand) {
  TextLayoutParams p = Box(TextAlignment::Left);
  // Both spellings must give the same three quads: the coin, '1' and '0'. The space advances the
  // pen but adds no quad.
  for (const char* text : {"<sprite name=\"Money\"> 10", "<sprite=0> 10"}) {
    Layout(text, p);
    ASSERT_EQ(quads_.size(), 3u) << text;
    EXPECT_EQ(quads_[0].kind, TextQuad::Kind::Coin) << text;
    EXPECT_NEAR(quads_[0].max.x - quads_[0].min.x, quads_[0].max.y - quads_[0].min.y, 0.01f);  // round
    EXPECT_GT(quads_[1].min.x, quads_[0].max.x) << "digits follow the coin";
  }
  Layout("a<sprite name=\"Carrot\">b", p);
  ASSERT_EQ(quads_.size(), 3u);
  EXPECT_EQ(quads_[1].kind, TextQuad::Kind::Sprite);
  EXPECT_EQ(quads_[1].sprite, "Carrot");
  // The sprite takes up room in the line, so 'b' starts to the right of where 'a' ends.
  EXPECT_LT(quads_[0].max.x, quads_[2].min.x);
}

TEST_F(TextLayoutTest, KerningAndUnknownCharacters) {
  const auto& face = Bold();
  const Rect pair = Layout("AV", Box(TextAlignment::Left));
  EXPECT_LT(face.Kerning('A', 'V'), 0.0f);
  // Width is the sum of advances plus the pair's kerning, not the extent of the ink. Kerning is
  // negative here, so the pair is narrower than its two advances.
  EXPECT_NEAR(pair.Size().x, 40.0f * (face.Find('A').advance + face.Find('V').advance + face.Kerning('A', 'V')), 0.01f);
  // A character the atlas lacks shows as '?', and bad UTF-8 does too.
  Layout("\xe6\x97\xa5", Box(TextAlignment::Left));
  // The three bytes encode one code point, so one replacement is expected, not three.
  ASSERT_EQ(quads_.size(), 1u);
  EXPECT_EQ(quads_[0].uvMin, face.Find('?').uvMin);
  Layout("\xff", Box(TextAlignment::Left));
  ASSERT_EQ(quads_.size(), 1u);
  EXPECT_EQ(quads_[0].uvMin, face.Find('?').uvMin);
}

TEST(FontAtlas, HoldsEveryPrintableCharacter) {
  const auto& font = render_fixtures::Font();
  for (int style = 0; style < 2; ++style) {
    const auto& face = font.Face(static_cast<engine::render::FontStyle>(style));
    // Starts after space (32), which has nothing to draw, and stops before DEL (127).
    for (std::uint32_t c = 33; c < 127; ++c) {
      const auto& g = face.Find(c);
      ASSERT_TRUE(g.visible) << static_cast<char>(c);
      // Something of the glyph is inside its outline in the atlas.
      const int x0 = static_cast<int>(g.uvMin.x * font.Width()), x1 = static_cast<int>(g.uvMax.x * font.Width());
      // V runs against the pixel rows: uvMax.y gives the smaller row index. Swapping the two would
      // leave the loop empty and the count at 0.
      const int y0 = static_cast<int>(g.uvMax.y * font.Height()), y1 = static_cast<int>(g.uvMin.y * font.Height());
      int inside = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) inside += font.Pixels()[static_cast<std::size_t>(y * font.Width() + x)] > 128;
      }
      EXPECT_GT(inside, 0) << static_cast<char>(c);
    }
  }
}

// The icon code points the shipped sprites name.
std::vector<std::uint32_t> ShippedIcons() {
  std::vector<std::uint32_t> icons;
  render_fixtures::ShippedLooks().ForEachSprite([&](std::string_view, const engine::SpriteLook& look) {
    if (look.glyph) icons.push_back(look.glyph);
    if (look.detailGlyph) icons.push_back(look.detailGlyph);
  });
  std::sort(icons.begin(), icons.end());
  icons.erase(std::unique(icons.begin(), icons.end()), icons.end());
  return icons;
}

// The atlas built into the program is the one the font files give today:
// same metrics and kerning, with every icon the sprites name, and its pixels
// those the baker's stream of a fresh bake decodes to, each within the
// stream's tolerance of the exact bake.
TEST(FontAtlas, BuiltInAtlasIsAFreshBakeOfTheFontFiles) {
  engine::render::FontSources sources;
  sources.drawnIcons = FIELDLINE_DRAWN_ICONS;
  sources.iconCodepoints = ShippedIcons();
  ASSERT_FALSE(sources.iconCodepoints.empty());
  const engine::render::FontAtlas fresh = engine::render::BakeFontAtlas(sources);
  const auto& built = render_fixtures::Font();
  ASSERT_EQ(built.Width(), fresh.Width());
  ASSERT_EQ(built.Height(), fresh.Height());
  const engine::render::CodedAtlas coded = engine::render::EncodeAtlas(fresh.Pixels(), fresh.Width(), fresh.Height());
  EXPECT_TRUE(built.Pixels() == coded.pixels);
  int worst = 0;
  for (std::size_t i = 0; i < fresh.Pixels().size(); ++i) {
    worst = std::max(worst, std::abs(built.Pixels()[i] - fresh.Pixels()[i]));
  }
  EXPECT_LE(worst, engine::render::kAtlasTolerance);
  for (std::size_t f = 0; f < engine::render::kFontFaceCount; ++f) {
    const auto style = static_cast<engine::render::FontStyle>(f);
    const auto& a = built.Face(style);
    const auto& b = fresh.Face(style);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.descent, b.descent);
    EXPECT_EQ(a.lineGap, b.lineGap);
    EXPECT_TRUE(a.kerning == b.kerning) << "face " << f;
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << "face " << f;
    for (const auto& [cp, g] : b.glyphs) {
      const auto it = a.glyphs.find(cp);
      ASSERT_NE(it, a.glyphs.end()) << "face " << f << " U+" << std::hex << cp;
      EXPECT_EQ(it->second.advance, g.advance);
      EXPECT_EQ(it->second.min, g.min);
      EXPECT_EQ(it->second.max, g.max);
      EXPECT_EQ(it->second.uvMin, g.uvMin);
      EXPECT_EQ(it->second.uvMax, g.uvMax);
      EXPECT_EQ(it->second.visible, g.visible);
    }
  }
  for (std::uint32_t cp : sources.iconCodepoints) {
    EXPECT_TRUE(built.Face(engine::render::FontStyle::Icon).Find(cp).visible) << std::hex << cp;
  }
}

// The atlas holds only the characters the game's texts are written in: every
// text of the shipped game's scene (the late farm with every site bought,
// the interface, every popup and panel built but not shown) has each of its
// characters in both text faces, so none of them shows as '?'.
TEST(FontAtlas, HoldsEveryCharacterOfTheGamesTexts) {
  render_fixtures::TempDir dir;
  const auto game = render_fixtures::StartLateGame(dir.Path(), 540, 960, 2.0);
  std::vector<engine::Text*> texts;
  for (const auto& root : game->GetEngine().GetScene().Roots()) root->GetComponentsInChildren(texts, true);
  ASSERT_GT(texts.size(), 50u);
  const auto& font = render_fixtures::Font();
  for (const engine::Text* text : texts) {
    for (const engine::TextRun& run : text->Runs()) {
      for (std::size_t i = 0; i < run.text.size(); ++i) {
        const auto c = static_cast<unsigned char>(run.text[i]);
        if (c < 0x80) {
          EXPECT_TRUE(c >= 32 || c == '\n') << "control character in \"" << run.text << "\"";
          continue;
        }
        // A character beyond ASCII: decode it and look for it in both faces.
        std::uint32_t cp = c & (c >= 0xF0 ? 0x07u : c >= 0xE0 ? 0x0Fu : 0x1Fu);
        while (i + 1 < run.text.size() && (static_cast<unsigned char>(run.text[i + 1]) & 0xC0) == 0x80) {
          cp = (cp << 6) | (static_cast<unsigned char>(run.text[++i]) & 0x3Fu);
        }
        for (auto style : {engine::render::FontStyle::Regular, engine::render::FontStyle::Bold}) {
          EXPECT_TRUE(font.Face(style).glyphs.count(cp)) << "U+" << std::hex << cp << " in \"" << run.text << "\"";
        }
      }
    }
  }
}

TEST(FontAtlas, BakingRefusesMissingFilesAndIcons) {
  struct Case {
    const char* what;
    engine::render::FontSources sources;
    const char* message;
  };
  // Each of the three sources departs from the defaults in one respect, so the error can be tied
  // to it.
  engine::render::FontSources missingBold;
  missingBold.bold = "/nonexistent/font.ttf";
  engine::render::FontSources missingIconFile;
  missingIconFile.icons = "/nonexistent/icons.ttf";
  missingIconFile.iconCodepoints = {0xe7fd};
  engine::render::FontSources unknownIcon;
  // 0x41 is 'A', which the error has to report as U+0041.
  unknownIcon.iconCodepoints = {0xe7fd, 0x41};  // the icon font has no letters
  const Case cases[] = {{"a missing text face", missingBold, "/nonexistent/font.ttf"},
                        {"a missing icon font", missingIconFile, "/nonexistent/icons.ttf"},
                        {"an icon the font does not have", unknownIcon, "U+0041"}};
  for (const Case& c : cases) {
    try {
      (void)engine::render::BakeFontAtlas(c.sources);
      // Reached only when the bake didn't throw. An exception of another type escapes the catch
      // and fails the test too.
      ADD_FAILURE() << c.what << ": baked";
    } catch (const engine::render::FontError& e) {
      // The message must name the offending path or code point; the rest of its wording is free.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// The generated source keeps each glyph's box in whole atlas pixels: a glyph
// whose box is not on the pixel grid (it would come back moved) fails the
// writing, rather than being shipped elsewhere than baked.
TEST(FontAtlas, WritingRefusesAGlyphOffThePixelGrid) {
  std::array<engine::render::FontFace, engine::render::kFontFaceCount> faces;
  engine::render::Glyph g;
  g.visible = true;
  g.advance = 0.5f;
  g.min = Vec2(0.0f, -0.5f);
  g.max = Vec2(0.5f, 0.0f);
  g.uvMin = Vec2(2.0f / 16.0f, 14.0f / 16.0f);
  g.uvMax = Vec2(14.0f / 16.0f, 2.0f / 16.0f);
  faces[0].glyphs.emplace('A', g);
  std::ostringstream text;
  const auto write = [&] {
    engine::render::WriteAtlasSource(
        engine::render::FontAtlas(faces, 16, 16, std::vector<std::uint8_t>(16 * 16, 0)), text);
  };
  EXPECT_NO_THROW(write());  // 12 pixels square at 24 per em: on the grid
  faces[0].glyphs['A'].uvMin.x = 2.5f / 16.0f;
  try {
    write();
    ADD_FAILURE() << "written";
  } catch (const engine::render::FontError& e) {
    EXPECT_NE(std::string(e.what()).find("U+0041"), std::string::npos) << e.what();
  }
}

}  // namespace
