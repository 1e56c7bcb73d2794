#pragma once
// Baking the glyph atlas from TrueType files: what the build runs once
// (atlas_bake_main.cpp) to write the atlas into the program as a source
// file, so that no font file is read or rasterised when the game starts.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/render/font.h"

namespace engine::render {

struct FontSources {
  std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string icons = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
  // Icons drawn by code (the text form of drawn_icon.h), or "" for none; an
  // icon code point drawn there is taken from it rather than from the icon font.
  std::string drawnIcons;
  // The icon glyphs to bake (only those: the icon font has thousands).
  std::vector<std::uint32_t> iconCodepoints;
};

// The text characters every atlas holds: printable ASCII, in which all of the
// game's texts are written, and a few marks beside it (no-break space, dot,
// times and minus signs, dashes, quotes, bullet, ellipsis, euro, arrows,
// infinity, star, check). Anything else shows as '?'. Each glyph costs two
// faces' worth of atlas, so the set stays what the game's texts use.
std::vector<std::uint32_t> TextCodepoints();

// Bakes the three faces into one atlas. Throws FontError naming the file that
// cannot be used, or the icon the icon font does not have.
FontAtlas BakeFontAtlas(const FontSources& sources);

// Writes `atlas` as a C++ source that defines EmbeddedFont().
void WriteAtlasSource(const FontAtlas& atlas, std::ostream& out);

}  // namespace engine::render
