#pragma once
// The text font: a signed-distance atlas of the glyphs of two text faces
// (regular and bold) and of the icons the interface uses, baked at build time
// (font_bake.h) into the program, and the layout of a text's runs into glyph
// quads. Free of any graphics API; the renderer uploads Pixels().
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::render {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FontStyle { Regular = 0, Bold = 1, Icon = 2 };
inline constexpr std::size_t kFontFaceCount = 3;

// One glyph, in em units (the font size is 1 em from descender to ascender)
// relative to the pen on the baseline, y up; its box in the atlas in 0..1.
struct Glyph {
  float advance = 0.0f;
  Vec2 min{0.0f};  // bottom-left of the quad
  Vec2 max{0.0f};  // top-right
  Vec2 uvMin{0.0f};  // atlas texture coordinates of min (v grows down the atlas)
  Vec2 uvMax{0.0f};
  bool visible = false;  // false for spaces
};

struct FontFace {
  float ascent = 0.8f;   // em units above the baseline
  float descent = -0.2f; // below (negative)
  float lineGap = 0.0f;
  std::unordered_map<std::uint32_t, Glyph> glyphs;
  // Kerning between printable ASCII pairs, in em units.
  std::array<float, 95 * 95> kerning{};

  // The glyph of a code point, or the face's replacement glyph.
  const Glyph& Find(std::uint32_t codepoint) const;
  float Kerning(std::uint32_t left, std::uint32_t right) const;
  float LineHeight() const { return ascent - descent + lineGap; }
};

// The atlas as the build bakes it into the program: plain tables, so that
// the program starts without reading or rasterising any font file. A glyph
// keeps its box in whole atlas pixels; GlyphFromBaked turns it into the
// quad and texture box exactly as the baker computed them.
struct BakedGlyph {
  std::uint8_t face = 0;  // FontStyle
  bool visible = false;
  std::int16_t x = 0, y = 0;           // the box's top-left corner in the atlas
  std::int16_t width = 0, height = 0;  // in atlas pixels
  std::int16_t left = 0, top = 0;      // the corner's offset from the pen, in atlas pixels (y down)
  std::uint32_t codepoint = 0;
  float advance = 0.0f;  // em units
};
struct BakedKerning {
  std::uint8_t face = 0;
  std::uint8_t left = 0;  // printable ASCII
  std::uint8_t right = 0;
  float value = 0.0f;  // em units
};
struct BakedFaceMetrics {
  float ascent = 0.8f;
  float descent = -0.2f;
  float lineGap = 0.0f;
};
struct BakedFont {
  int width = 0;
  int height = 0;
  // The width x height distance field as a near-lossless stream
  // (atlas_codec.h), decoded once when the atlas is made.
  const std::uint8_t* stream = nullptr;
  std::size_t streamSize = 0;
  const BakedGlyph* glyphs = nullptr;
  std::size_t glyphCount = 0;
  const BakedKerning* kerning = nullptr;  // the pairs that are not 0
  std::size_t kerningCount = 0;
  std::array<BakedFaceMetrics, kFontFaceCount> faces{};
};

// The atlas baked into this program (generated at build time).
const BakedFont& EmbeddedFont();

// The glyph `baked` describes in an atlas of atlasWidth x atlasHeight pixels.
Glyph GlyphFromBaked(const BakedGlyph& baked, int atlasWidth, int atlasHeight);

class FontAtlas {
 public:
  // Glyph size in atlas pixels per em of each face (FontStyle order), and
  // how far the distance field reaches on each side of an outline, in em:
  // the same for both text faces, so an outline width (in distance-field
  // units) draws alike in either. The regular face serves the small texts
  // only (the bold one the larger texts and the world's labels) and icons
  // are drawn larger than text: each is baked as large as it needs to stay
  // sharp where it is drawn largest.
  static constexpr float kBakeSize[kFontFaceCount] = {24.0f, 32.0f, 40.0f};
  static constexpr float kSpreadEm = 6.0f / 44.0f;
  static constexpr float kIconSpreadEm = 8.0f / 64.0f;

  // The atlas of `baked` (by default the one built into the program).
  // Throws FontError when its pixel stream does not decode.
  explicit FontAtlas(const BakedFont& baked = EmbeddedFont());
  // An atlas made from its parts (the build-time baker).
  FontAtlas(std::array<FontFace, kFontFaceCount> faces, int width, int height, std::vector<std::uint8_t> pixels);

  const FontFace& Face(FontStyle style) const { return faces_[static_cast<std::size_t>(style)]; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // One byte a pixel: 128 on the outline, more inside.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

 private:
  std::array<FontFace, kFontFaceCount> faces_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// One laid-out quad of a text, in pixels (origin bottom-left, y up).
struct TextQuad {
  enum class Kind { Glyph, Coin, Sprite };
  Kind kind = Kind::Glyph;
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 uvMin{0.0f};  // glyphs only
  Vec2 uvMax{0.0f};
  std::string_view sprite;  // sprites: the name in the text's runs ("" when given by index)
};

struct TextLayoutParams {
  float size = 36.0f;  // pixels per em
  FontStyle style = FontStyle::Bold;
  TextAlignment alignment = TextAlignment::Center;
  Rect box;            // a point (min == max) for world labels
  bool wrap = false;   // break lines at spaces to stay inside the box's width
};

// Lays out texts into quads. "\n" breaks lines; a sprite run named "Money"
// or with index 0 is the coin, other sprites a plain placeholder, each about
// an em wide. Keeps its scratch space between calls, so laying out a frame's
// texts allocates nothing once warm.
class TextLayout {
 public:
  // Fills `out` (cleared first) and returns the block's bounds.
  Rect Layout(const FontAtlas& atlas, const std::vector<TextRun>& runs, const TextLayoutParams& params,
              std::vector<TextQuad>& out);

 private:
  struct Item {
    enum class Kind { Glyph, Coin, Sprite, Break };
    Kind kind = Kind::Glyph;
    std::uint32_t codepoint = 0;
    const Glyph* glyph = nullptr;
    float advance = 0.0f;  // em units
    float x = 0.0f;        // pen position in its line, em units
    std::string_view sprite;
  };
  struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last item
    float width = 0.0f;   // em units
  };
  std::vector<Item> items_;
  std::vector<Line> lines_;
};

}  // namespace engine::render
