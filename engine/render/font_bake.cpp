#include "engine/render/font_bake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

#include <stb/stb_truetype.h>

#include "engine/render/atlas_codec.h"
#include "engine/render/drawn_icon.h"

namespace engine::render {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr std::uint32_t kReplacement = '?';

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
  std::vector<unsigned char> drawn;  // the pixels of an icon drawn by code, instead
  int w = 0, h = 0, xoff = 0, yoff = 0;
  const unsigned char* Data() const { return pixels ? pixels.get() : drawn.data(); }
};

struct PendingGlyph {
  std::size_t face = 0;
  std::uint32_t codepoint = 0;
  float bakeSize = 0.0f;
  SdfBitmap bitmap;
  int x = 0, y = 0;  // place in the atlas
};

// The whole-pixel box of glyph `g`, which GlyphFromBaked turns back into
// exactly `g`; a glyph that it would not give back fails the bake.
BakedGlyph BoxOf(const Glyph& g, std::size_t face, std::uint32_t codepoint, int width, int height) {
  BakedGlyph b;
  b.face = static_cast<std::uint8_t>(face);
  b.codepoint = codepoint;
  b.advance = g.advance;
  b.visible = g.visible;
  if (g.visible) {
    const float size = FontAtlas::kBakeSize[face];
    const auto whole = [](float v) { return static_cast<std::int16_t>(std::lround(v)); };
    b.x = whole(g.uvMin.x * static_cast<float>(width));
    b.y = whole(g.uvMax.y * static_cast<float>(height));
    b.width = static_cast<std::int16_t>(whole(g.uvMax.x * static_cast<float>(width)) - b.x);
    b.height = static_cast<std::int16_t>(whole(g.uvMin.y * static_cast<float>(height)) - b.y);
    b.left = whole(g.min.x * size);
    b.top = whole(-g.max.y * size);
  }
  const Glyph back = GlyphFromBaked(b, width, height);
  if (back.advance != g.advance || back.visible != g.visible || back.min != g.min || back.max != g.max ||
      back.uvMin != g.uvMin || back.uvMax != g.uvMax) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(codepoint));
    throw FontError(std::string("glyph U+") + hex + " of face " + std::to_string(face) + " is not in whole atlas pixels");
  }
  return b;
}

// A float written so that it reads back exactly.
std::string Exact(float v) {
  char text[48];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
  return text;
}

}  // namespace

std::vector<std::uint32_t> TextCodepoints() {
  std::vector<std::uint32_t> cps;
  for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (std::uint32_t c : {0xA0u, 0xB7u, 0xD7u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u,
                          0x20ACu, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2212u, 0x221Eu, 0x2605u, 0x2713u}) {
    cps.push_back(c);
  }
  return cps;
}

FontAtlas BakeFontAtlas(const FontSources& sources) {
  const std::string paths[kFontFaceCount] = {sources.regular, sources.bold, sources.icons};
  const std::vector<std::uint32_t> text = TextCodepoints();
  std::array<FontFace, kFontFaceCount> faces;
  std::vector<PendingGlyph> pending;
  std::vector<DrawnIcon> drawn;
  if (!sources.drawnIcons.empty() && !sources.iconCodepoints.empty()) {
    const std::vector<unsigned char> text = ReadFile(sources.drawnIcons);
    drawn = ParseDrawnIcons(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                            sources.drawnIcons);
  }
  // The icons first: a missing one fails the bake before any text is rasterised.
  constexpr std::size_t kOrder[kFontFaceCount] = {2, 0, 1};
  static_assert(static_cast<std::size_t>(FontStyle::Icon) == 2);
  for (std::size_t f : kOrder) {
    const bool icons = f == static_cast<std::size_t>(FontStyle::Icon);
    const std::vector<std::uint32_t>& codepoints = icons ? sources.iconCodepoints : text;
    if (icons && codepoints.empty()) continue;  // no icons asked for: no icon file needed
    const std::vector<unsigned char> data = ReadFile(paths[f]);
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
      throw FontError("font " + paths[f] + ": not a TrueType font");
    }
    FontFace& face = faces[f];
    const float bakeSize = FontAtlas::kBakeSize[f];
    const float spread = bakeSize * (icons ? FontAtlas::kIconSpreadEm : FontAtlas::kSpreadEm);
    const float em = stbtt_ScaleForPixelHeight(&info, 1.0f);
    const float bake = stbtt_ScaleForPixelHeight(&info, bakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    face.ascent = static_cast<float>(ascent) * em;
    face.descent = static_cast<float>(descent) * em;
    face.lineGap = static_cast<float>(gap) * em;
    for (std::uint32_t cp : codepoints) {
      const auto own = std::find_if(drawn.begin(), drawn.end(), [cp](const DrawnIcon& d) { return d.codepoint == cp; });
      if (icons && own != drawn.end()) {
        // Drawn by code in the face's em square, from the descender to the ascender.
        const float em = face.ascent - face.descent;
        DrawnField field = RasteriseDrawnIcon(*own, bakeSize * em, spread);
        Glyph g;
        g.advance = em;
        face.glyphs.emplace(cp, g);
        PendingGlyph p;
        p.face = f;
        p.codepoint = cp;
        p.bakeSize = bakeSize;
        p.bitmap.drawn = std::move(field.pixels);
        p.bitmap.w = field.w;
        p.bitmap.h = field.h;
        const int margin = (field.w - static_cast<int>(std::lround(bakeSize * em))) / 2;
        p.bitmap.xoff = -margin;
        p.bitmap.yoff = -static_cast<int>(std::lround(face.ascent * bakeSize)) - margin;
        pending.push_back(std::move(p));
        continue;
      }
      const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
      if (index == 0) {
        if (icons) {
          char hex[16];
          std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(cp));
          throw FontError("font " + paths[f] + ": has no icon U+" + hex);
        }
        continue;
      }
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
      Glyph g;
      g.advance = static_cast<float>(advance) * em;
      face.glyphs.emplace(cp, g);
      PendingGlyph p;
      p.face = f;
      p.codepoint = cp;
      p.bakeSize = bakeSize;
      unsigned char* pixels = stbtt_GetGlyphSDF(&info, bake, index, static_cast<int>(std::ceil(spread)), 128, 128.0f / spread,
                                                &p.bitmap.w, &p.bitmap.h, &p.bitmap.xoff, &p.bitmap.yoff);
      if (!pixels) continue;  // nothing to draw: a space
      p.bitmap.pixels.reset(pixels);
      pending.push_back(std::move(p));
    }
    if (icons) continue;
    if (!face.glyphs.count(kReplacement)) throw FontError("font " + paths[f] + ": has no '?' glyph");
    for (std::uint32_t a = 32; a < 127; ++a) {
      for (std::uint32_t b = 32; b < 127; ++b) {
        face.kerning[(a - 32) * 95 + (b - 32)] =
            static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) * em;
      }
    }
  }

  // Shelf packing, tallest first, one pixel apart.
  std::stable_sort(pending.begin(), pending.end(),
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
  const int width = kAtlasWidth;
  const int height = (y + shelf + 4) & ~3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (const PendingGlyph& p : pending) {
    for (int row = 0; row < p.bitmap.h; ++row) {
      std::copy_n(p.bitmap.Data() + row * p.bitmap.w, p.bitmap.w,
                  pixels.begin() + static_cast<std::ptrdiff_t>((p.y + row) * width + p.x));
    }
    Glyph& g = faces[p.face].glyphs.at(p.codepoint);
    BakedGlyph box;
    box.face = static_cast<std::uint8_t>(p.face);
    box.visible = true;
    box.x = static_cast<std::int16_t>(p.x);
    box.y = static_cast<std::int16_t>(p.y);
    box.width = static_cast<std::int16_t>(p.bitmap.w);
    box.height = static_cast<std::int16_t>(p.bitmap.h);
    box.left = static_cast<std::int16_t>(p.bitmap.xoff);
    box.top = static_cast<std::int16_t>(p.bitmap.yoff);
    box.advance = g.advance;
    g = GlyphFromBaked(box, width, height);
  }
  return FontAtlas(std::move(faces), width, height, std::move(pixels));
}

void WriteAtlasSource(const FontAtlas& atlas, std::ostream& out) {
  out << "// Generated at build time by fieldline_atlas_bake from the game's font files; do not edit.\n"
         "#include \"engine/render/font.h\"\n\nnamespace engine::render {\n\nnamespace {\n\n";
  // Glyphs in a fixed order (face, then code point) so that a bake is reproducible.
  std::vector<std::pair<std::uint32_t, const Glyph*>> sorted;
  out << "const BakedGlyph kGlyphs[] = {\n";
  std::size_t glyphs = 0;
  for (std::size_t f = 0; f < kFontFaceCount; ++f) {
    const FontFace& face = atlas.Face(static_cast<FontStyle>(f));
    sorted.clear();
    for (const auto& [cp, g] : face.glyphs) sorted.emplace_back(cp, &g);
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [cp, g] : sorted) {
      const BakedGlyph b = BoxOf(*g, f, cp, atlas.Width(), atlas.Height());
      out << "    {" << f << ", " << (b.visible ? "true" : "false") << ", " << b.x << ", " << b.y << ", " << b.width
          << ", " << b.height << ", " << b.left << ", " << b.top << ", 0x" << std::hex << cp << std::dec << ", "
          << Exact(b.advance) << "},\n";
      ++glyphs;
    }
  }
  out << "};\n\nconst BakedKerning kKerning[] = {\n";
  std::size_t pairs = 0;
  for (std::size_t f = 0; f < kFontFaceCount; ++f) {
    const FontFace& face = atlas.Face(static_cast<FontStyle>(f));
    for (std::uint32_t a = 32; a < 127; ++a) {
      for (std::uint32_t b = 32; b < 127; ++b) {
        const float k = face.Kerning(a, b);
        if (k == 0.0f) continue;
        out << "    {" << f << ", " << a << ", " << b << ", " << Exact(k) << "},\n";
        ++pairs;
      }
    }
  }
  if (pairs == 0) out << "    {0, 0, 0, 0.0f},\n";  // an array may not be empty
  const CodedAtlas coded = EncodeAtlas(atlas.Pixels(), atlas.Width(), atlas.Height());
  out << "};\n\n// " << atlas.Width() << " x " << atlas.Height()
      << " distance-field pixels, coded near-lossless (atlas_codec.h).\nconst std::uint8_t kAtlasStream[] = {";
  for (std::size_t i = 0; i < coded.stream.size(); ++i) {
    if (i % 32 == 0) out << "\n   ";
    out << ' ' << static_cast<unsigned>(coded.stream[i]) << ',';
  }
  out << "\n};\n\n}  // namespace\n\nconst BakedFont& EmbeddedFont() {\n  static const BakedFont font = {" << atlas.Width()
      << ", " << atlas.Height() << ", kAtlasStream, " << coded.stream.size() << ", kGlyphs, " << glyphs << ", kKerning, "
      << pairs << ", {{";
  for (std::size_t f = 0; f < kFontFaceCount; ++f) {
    const FontFace& face = atlas.Face(static_cast<FontStyle>(f));
    out << (f ? ", " : "") << "{" << Exact(face.ascent) << ", " << Exact(face.descent) << ", " << Exact(face.lineGap)
        << "}";
  }
  out << "}}};\n  return font;\n}\n\n}  // namespace engine::render\n";
}

}  // namespace engine::render
