/*
 * Builds the font atlas from baked tables and lays runs of text out as quads. The atlas decodes
 * its pixels and fills each face's glyphs and kerning once, when constructed; layout then only
 * reads them. Layout works in three passes: runs become items, items get pen positions and are
 * split into lines in em units, and lines become quads scaled to the text size and aligned in the
 * box. The item and line lists are members cleared at the start of each call, so one TextLayout
 * must not run two layouts at the same time.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/render/atlas_codec.h"

namespace engine::render {

namespace {

constexpr std::uint32_t kReplacement = '?';

// One UTF-8 code point from s[i], advancing i; malformed bytes give U+FFFD.
std::uint32_t NextCodepoint(const std::string& s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // Needs i < s.size(). At least this byte is consumed whatever it holds, so a caller looping to
  // the end of the string finishes.
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = 0;
  std::uint32_t cp = 0;
  // The lead byte's high bits tell how many bytes follow, and its low bits start the value. For C3
  // A9: C3 & 1F = 3, then (3 << 6) | 29 = E9 in hexadecimal.
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so it is read next in its own right: C3 41
    // gives U+FFFD and then 'A'.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

}  // namespace

// A code point the face lacks falls back to '?', and to a default glyph if that is absent too. The
// fallback is static so that the returned reference stays valid; the others live in the face's own
// map, and layout keeps pointers to them.
const Glyph& FontFace::Find(std::uint32_t codepoint) const {
  if (auto it = glyphs.find(codepoint); it != glyphs.end()) return it->second;
  static const Glyph kNone{};
  const auto q = glyphs.find(kReplacement);
  return q != glyphs.end() ? q->second : kNone;
}

// The table holds 95 x 95 pairs, for codes 32 to 126, with the left one choosing the row. 'A' (65)
// before 'V' (86) is at 33 * 95 + 54 = 3189. Other pairs have no kerning.
float FontFace::Kerning(std::uint32_t left, std::uint32_t right) const {
  if (left < 32 || left > 126 || right < 32 || right > 126) return 0.0f;
  return kerning[(left - 32) * 95 + (right - 32)];
}

// Baked offsets are in pixels with y down from the baseline; the glyph's box is in em with y up.
// At a bake size of 64, a top of -30 and a height of 40 give min.y = -10/64 and max.y = 30/64.
// `uvMin` takes the lower edge of the atlas cell to match, so its v is larger than that of
// `uvMax`. A glyph that is not visible keeps only its advance.
Glyph GlyphFromBaked(const BakedGlyph& baked, int atlasWidth, int atlasHeight) {
  Glyph g;
  g.advance = baked.advance;
  g.visible = baked.visible;
  if (!baked.visible) return g;
  const float size = FontAtlas::kBakeSize[baked.face < kFontFaceCount ? baked.face : 0];
  const float w = static_cast<float>(atlasWidth), h = static_cast<float>(atlasHeight);
  g.min = Vec2(static_cast<float>(baked.left), -static_cast<float>(baked.top + baked.height)) / size;
  g.max = Vec2(static_cast<float>(baked.left + baked.width), -static_cast<float>(baked.top)) / size;
  g.uvMin = Vec2(static_cast<float>(baked.x) / w, static_cast<float>(baked.y + baked.height) / h);
  g.uvMax = Vec2(static_cast<float>(baked.x + baked.width) / w, static_cast<float>(baked.y) / h);
  return g;
}

FontAtlas::FontAtlas(const BakedFont& baked) : width_(baked.width), height_(baked.height) {
  DecodeAtlas(std::span<const std::uint8_t>(baked.stream, baked.streamSize), baked.width, baked.height, pixels_);
  for (std::size_t f = 0; f < kFontFaceCount; ++f) {
    faces_[f].ascent = baked.faces[f].ascent;
    faces_[f].descent = baked.faces[f].descent;
    faces_[f].lineGap = baked.faces[f].lineGap;
  }
  for (std::size_t i = 0; i < baked.glyphCount; ++i) {
    const BakedGlyph& b = baked.glyphs[i];
    if (b.face >= kFontFaceCount) continue;
    faces_[b.face].glyphs.emplace(b.codepoint, GlyphFromBaked(b, width_, height_));
  }
  for (std::size_t i = 0; i < baked.kerningCount; ++i) {
    const BakedKerning& k = baked.kerning[i];
    // These are the same bounds as in Kerning, and they keep the write inside the table.
    if (k.face >= kFontFaceCount || k.left < 32 || k.left > 126 || k.right < 32 || k.right > 126) continue;
    faces_[k.face].kerning[static_cast<std::size_t>((k.left - 32) * 95 + (k.right - 32))] = k.value;
  }
}

FontAtlas::FontAtlas(std::array<FontFace, kFontFaceCount> faces, int width, int height, std::vector<std::uint8_t> pixels)
    : faces_(std::move(faces)), width_(width), height_(height), pixels_(std::move(pixels)) {}

Rect TextLayout::Layout(const FontAtlas& atlas, const std::vector<TextRun>& runs, const TextLayoutParams& params,
                        std::vector<TextQuad>& out) {
  out.clear();
  items_.clear();
  lines_.clear();
  const FontFace& face = atlas.Face(params.style);
  constexpr float kIconWidth = 0.8f;   // em
  constexpr float kIconAdvance = 0.92f;

  for (const TextRun& run : runs) {
    if (run.kind == TextRun::Kind::Sprite) {
      // A sprite without a name counts as the coin only at index 0; other sprites carry their name
      // through to the quad.
      const bool coin = run.spriteName == "Money" || (run.spriteName.empty() && run.spriteIndex == 0);
      items_.push_back(Item{coin ? Item::Kind::Coin : Item::Kind::Sprite, 0, nullptr, kIconAdvance, 0.0f, run.spriteName});
      continue;
    }
    for (std::size_t i = 0; i < run.text.size();) {
      std::uint32_t cp = NextCodepoint(run.text, i);
      // Dropped so that "\r\n" makes a single break.
      if (cp == '\r') continue;
      if (cp == '\n') {
        items_.push_back(Item{Item::Kind::Break, cp, nullptr, 0.0f, 0.0f, {}});
        continue;
      }
      if (cp == '\t') cp = ' ';
      const Glyph& g = face.Find(cp);
      items_.push_back(Item{Item::Kind::Glyph, cp, &g, g.advance, 0.0f, {}});
    }
  }

  // Pen positions and line breaks.
  const float boxWidth = params.box.Size().x / std::max(params.size, 1e-6f);
  std::size_t lineBegin = 0;
  std::size_t lastSpace = SIZE_MAX;
  float pen = 0.0f;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Item& it = items_[i];
    if (it.kind == Item::Kind::Break) {
      lines_.push_back(Line{lineBegin, i, pen});
      lineBegin = i + 1;
      lastSpace = SIZE_MAX;
      pen = 0.0f;
      continue;
    }
    // Kerning applies only between two glyphs of the same line, never across a line start or next
    // to an icon.
    if (i > lineBegin && it.kind == Item::Kind::Glyph && items_[i - 1].kind == Item::Kind::Glyph) {
      pen += face.Kerning(items_[i - 1].codepoint, it.codepoint);
    }
    it.x = pen;
    pen += it.advance;
    if (it.kind == Item::Kind::Glyph && it.codepoint == ' ') lastSpace = i;
    // Breaks at the last space once the pen passes the box; the space belongs to neither line.
    // With 1 em glyphs in a 5 em box, "abc def" overflows at 'e': the first line ends before the
    // space, 'd' moves from 4 to 0 and the pen from 6 to 2. A word with no space before it on its
    // line runs past the box.
    if (params.wrap && pen > boxWidth && lastSpace != SIZE_MAX && lastSpace > lineBegin) {
      lines_.push_back(Line{lineBegin, lastSpace, items_[lastSpace].x});
      lineBegin = lastSpace + 1;
      lastSpace = SIZE_MAX;
      // When the overflowing item is the space itself, nothing has moved to the new line yet, and
      // shifting by the pen resets it to zero.
      const float shift = lineBegin <= i ? items_[lineBegin].x : pen;
      for (std::size_t k = lineBegin; k <= i; ++k) {
        items_[k].x -= shift;
        if (items_[k].kind == Item::Kind::Glyph && items_[k].codepoint == ' ') lastSpace = k;
      }
      pen -= shift;
    }
  }
  // Added even when no items are left, so `lines_` is never empty and empty text still has the
  // height of one line.
  lines_.push_back(Line{lineBegin, items_.size(), pen});
  // Trailing spaces take no room when aligning.
  for (Line& line : lines_) {
    // Only the width shrinks; `line.end` stays, as the spaces draw nothing anyway. A line of
    // spaces alone gets a width of 0.
    std::size_t end = line.end;
    while (end > line.begin && items_[end - 1].kind == Item::Kind::Glyph && items_[end - 1].codepoint == ' ') --end;
    line.width = end > line.begin ? items_[end - 1].x + items_[end - 1].advance : 0.0f;
  }

  const float size = params.size;
  const float lineHeight = face.LineHeight() * size;
  // One gap is taken off because no line follows the last.
  const float blockHeight = static_cast<float>(lines_.size()) * lineHeight - face.lineGap * size;
  const Rect& box = params.box;
  float top = 0.0f;
  int column = 0;  // 0 left, 1 centre, 2 right
  switch (params.alignment) {
    case TextAlignment::TopLeft:
    case TextAlignment::Top:
    case TextAlignment::TopRight:
      top = box.max.y;
      break;
    case TextAlignment::Left:
    case TextAlignment::Center:
    case TextAlignment::Right:
      top = box.Center().y + blockHeight * 0.5f;
      break;
    case TextAlignment::BottomLeft:
    case TextAlignment::Bottom:
    case TextAlignment::BottomRight:
      top = box.min.y + blockHeight;
      break;
  }
  switch (params.alignment) {
    case TextAlignment::Top:
    case TextAlignment::Center:
    case TextAlignment::Bottom:
      column = 1;
      break;
    case TextAlignment::TopRight:
    case TextAlignment::Right:
    case TextAlignment::BottomRight:
      column = 2;
      break;
    default:
      column = 0;
  }

  // The zero width at the centre is only a start: the first line replaces both x bounds and later
  // lines widen them.
  Rect bounds{Vec2(box.Center().x, top - blockHeight), Vec2(box.Center().x, top)};
  // Icons centre midway between ascent and descent, raised by 0.05 em. An ascent of 0.9 and a
  // descent of -0.2 put the centre 0.4 em above the baseline.
  const float coinCentre = (face.ascent + face.descent) * 0.5f + 0.05f;
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    const Line& line = lines_[l];
    const float width = line.width * size;
    // A line wider than the box spills to the right when left-aligned, evenly on both sides when
    // centred, and to the left when right-aligned.
    const float left = column == 0 ? box.min.x : column == 1 ? box.Center().x - width * 0.5f : box.max.x - width;
    // y grows up, so the first baseline lies one ascent below the top and each later one a line
    // height lower.
    const float baseline = top - face.ascent * size - static_cast<float>(l) * lineHeight;
    if (l == 0) {
      bounds.min.x = left;
      bounds.max.x = left + width;
    } else {
      bounds.min.x = std::min(bounds.min.x, left);
      bounds.max.x = std::max(bounds.max.x, left + width);
    }
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Item& it = items_[i];
      const float x = left + it.x * size;
      if (it.kind == Item::Kind::Glyph) {
        // Skipping the quad leaves no hole to fix: the advance is already in the positions of the
        // items after it.
        if (!it.glyph->visible) continue;
        out.push_back(TextQuad{TextQuad::Kind::Glyph, Vec2(x, baseline) + it.glyph->min * size,
                               Vec2(x, baseline) + it.glyph->max * size, it.glyph->uvMin, it.glyph->uvMax, {}});
      } else if (it.kind != Item::Kind::Break) {
        const float half = kIconWidth * 0.5f * size;
        // The advance exceeds the icon by 0.12 em, split evenly: 0.06 em of space and half the
        // icon, 0.4 em, put the centre 0.46 em after the pen.
        const Vec2 centre(x + (kIconAdvance - kIconWidth) * 0.5f * size + half, baseline + coinCentre * size);
        out.push_back(TextQuad{it.kind == Item::Kind::Coin ? TextQuad::Kind::Coin : TextQuad::Kind::Sprite,
                               centre - Vec2(half), centre + Vec2(half), Vec2(0.0f), Vec2(0.0f), it.sprite});
      }
    }
  }
  return bounds;
}

}  // namespace engine::render
