#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <stb/stb_truetype.h>

namespace engine::render {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr std::uint32_t kReplacement = '?';

// What the atlas holds: ASCII, Latin-1 and the punctuation and arrows the
// game's texts use.
std::vector<std::uint32_t> Codepoints() {
  std::vector<std::uint32_t> cps;
  for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (std::uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                          0x2191u, 0x2192u, 0x2193u, 0x221Eu, 0x2605u, 0x2713u}) {
    cps.push_back(c);
  }
  return cps;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FontError("font " + path + ": cannot be read");
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) throw FontError("font " + path + ": empty file");
  return data;
}

struct SdfBitmap {
  struct Free {
    void operator()(unsigned char* p) const { stbtt_FreeSDF(p, nullptr); }
  };
  std::unique_ptr<unsigned char, Free> pixels;
  int w = 0, h = 0, xoff = 0, yoff = 0;
};

struct PendingGlyph {
  int face = 0;
  std::uint32_t codepoint = 0;
  SdfBitmap bitmap;
  int x = 0, y = 0;  // place in the atlas
};

// One UTF-8 code point from s[i], advancing i; malformed bytes give U+FFFD.
std::uint32_t NextCodepoint(const std::string& s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = 0;
  std::uint32_t cp = 0;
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
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

}  // namespace

const Glyph& FontFace::Find(std::uint32_t codepoint) const {
  if (auto it = glyphs.find(codepoint); it != glyphs.end()) return it->second;
  static const Glyph kNone{};
  const auto q = glyphs.find(kReplacement);
  return q != glyphs.end() ? q->second : kNone;
}

float FontFace::Kerning(std::uint32_t left, std::uint32_t right) const {
  if (left < 32 || left > 126 || right < 32 || right > 126) return 0.0f;
  return kerning[(left - 32) * 95 + (right - 32)];
}

FontAtlas::FontAtlas(const FontFiles& files) {
  const std::string paths[2] = {files.regular, files.bold};
  const std::vector<std::uint32_t> codepoints = Codepoints();
  std::vector<PendingGlyph> pending;
  for (int f = 0; f < 2; ++f) {
    const std::vector<unsigned char> data = ReadFile(paths[f]);
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
      throw FontError("font " + paths[f] + ": not a TrueType font");
    }
    FontFace& face = faces_[static_cast<std::size_t>(f)];
    const float em = stbtt_ScaleForPixelHeight(&info, 1.0f);
    const float bake = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    face.ascent = static_cast<float>(ascent) * em;
    face.descent = static_cast<float>(descent) * em;
    face.lineGap = static_cast<float>(gap) * em;
    for (std::uint32_t cp : codepoints) {
      const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
      if (index == 0) continue;
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
      Glyph g;
      g.advance = static_cast<float>(advance) * em;
      face.glyphs.emplace(cp, g);
      PendingGlyph p;
      p.face = f;
      p.codepoint = cp;
      unsigned char* pixels =
          stbtt_GetGlyphSDF(&info, bake, index, static_cast<int>(kSpread), 128, 128.0f / kSpread, &p.bitmap.w,
                            &p.bitmap.h, &p.bitmap.xoff, &p.bitmap.yoff);
      if (!pixels) continue;  // nothing to draw: a space
      p.bitmap.pixels.reset(pixels);
      pending.push_back(std::move(p));
    }
    if (!face.glyphs.count(kReplacement)) throw FontError("font " + paths[f] + ": has no '?' glyph");
    for (std::uint32_t a = 32; a < 127; ++a) {
      for (std::uint32_t b = 32; b < 127; ++b) {
        face.kerning[(a - 32) * 95 + (b - 32)] =
            static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) * em;
      }
    }
  }

  // Shelf packing, tallest first, one pixel apart.
  std::sort(pending.begin(), pending.end(),
            [](const PendingGlyph& a, const PendingGlyph& b) { return a.bitmap.h > b.bitmap.h; });
  int x = 0, y = 0, shelf = 0;
  for (PendingGlyph& p : pending) {
    if (x + p.bitmap.w > kAtlasWidth) {
      x = 0;
      y += shelf + 1;
      shelf = 0;
    }
    p.x = x;
    p.y = y;
    x += p.bitmap.w + 1;
    shelf = std::max(shelf, p.bitmap.h);
  }
  width_ = kAtlasWidth;
  height_ = (y + shelf + 4) & ~3;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  for (const PendingGlyph& p : pending) {
    for (int row = 0; row < p.bitmap.h; ++row) {
      std::copy_n(p.bitmap.pixels.get() + row * p.bitmap.w, p.bitmap.w,
                  pixels_.begin() + static_cast<std::ptrdiff_t>((p.y + row) * width_ + p.x));
    }
    Glyph& g = faces_[static_cast<std::size_t>(p.face)].glyphs.at(p.codepoint);
    g.visible = true;
    g.min = Vec2(static_cast<float>(p.bitmap.xoff), -static_cast<float>(p.bitmap.yoff + p.bitmap.h)) / kBakeSize;
    g.max = Vec2(static_cast<float>(p.bitmap.xoff + p.bitmap.w), -static_cast<float>(p.bitmap.yoff)) / kBakeSize;
    g.uvMin = Vec2(static_cast<float>(p.x) / w, static_cast<float>(p.y + p.bitmap.h) / h);
    g.uvMax = Vec2(static_cast<float>(p.x + p.bitmap.w) / w, static_cast<float>(p.y) / h);
  }
}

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
      const bool coin = run.spriteName == "Money" || (run.spriteName.empty() && run.spriteIndex == 0);
      items_.push_back(Item{coin ? Item::Kind::Coin : Item::Kind::Sprite, 0, nullptr, kIconAdvance, 0.0f, run.spriteName});
      continue;
    }
    for (std::size_t i = 0; i < run.text.size();) {
      std::uint32_t cp = NextCodepoint(run.text, i);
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
    if (i > lineBegin && it.kind == Item::Kind::Glyph && items_[i - 1].kind == Item::Kind::Glyph) {
      pen += face.Kerning(items_[i - 1].codepoint, it.codepoint);
    }
    it.x = pen;
    pen += it.advance;
    if (it.kind == Item::Kind::Glyph && it.codepoint == ' ') lastSpace = i;
    if (params.wrap && pen > boxWidth && lastSpace != SIZE_MAX && lastSpace > lineBegin) {
      lines_.push_back(Line{lineBegin, lastSpace, items_[lastSpace].x});
      lineBegin = lastSpace + 1;
      lastSpace = SIZE_MAX;
      const float shift = lineBegin <= i ? items_[lineBegin].x : pen;
      for (std::size_t k = lineBegin; k <= i; ++k) {
        items_[k].x -= shift;
        if (items_[k].kind == Item::Kind::Glyph && items_[k].codepoint == ' ') lastSpace = k;
      }
      pen -= shift;
    }
  }
  lines_.push_back(Line{lineBegin, items_.size(), pen});
  // Trailing spaces take no room when aligning.
  for (Line& line : lines_) {
    std::size_t end = line.end;
    while (end > line.begin && items_[end - 1].kind == Item::Kind::Glyph && items_[end - 1].codepoint == ' ') --end;
    line.width = end > line.begin ? items_[end - 1].x + items_[end - 1].advance : 0.0f;
  }

  const float size = params.size;
  const float lineHeight = face.LineHeight() * size;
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

  Rect bounds{Vec2(box.Center().x, top - blockHeight), Vec2(box.Center().x, top)};
  const float coinCentre = (face.ascent + face.descent) * 0.5f + 0.05f;
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    const Line& line = lines_[l];
    const float width = line.width * size;
    const float left = column == 0 ? box.min.x : column == 1 ? box.Center().x - width * 0.5f : box.max.x - width;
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
        if (!it.glyph->visible) continue;
        out.push_back(TextQuad{TextQuad::Kind::Glyph, Vec2(x, baseline) + it.glyph->min * size,
                               Vec2(x, baseline) + it.glyph->max * size, it.glyph->uvMin, it.glyph->uvMax, {}});
      } else if (it.kind != Item::Kind::Break) {
        const float half = kIconWidth * 0.5f * size;
        const Vec2 centre(x + (kIconAdvance - kIconWidth) * 0.5f * size + half, baseline + coinCentre * size);
        out.push_back(TextQuad{it.kind == Item::Kind::Coin ? TextQuad::Kind::Coin : TextQuad::Kind::Sprite,
                               centre - Vec2(half), centre + Vec2(half), Vec2(0.0f), Vec2(0.0f), it.sprite});
      }
    }
  }
  return bounds;
}

}  // namespace engine::render
