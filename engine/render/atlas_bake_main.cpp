// The build's atlas baker: rasterises the text faces and the interface's icons
// into one distance-field atlas and writes it as a C++ source.
// Usage: fieldline_atlas_bake OUT.cpp REGULAR.ttf BOLD.ttf ICONS.ttf [--drawn ICONS.txt] [ICON_CODEPOINT_HEX ...]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/render/font_bake.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: fieldline_atlas_bake OUT.cpp REGULAR.ttf BOLD.ttf ICONS.ttf [--drawn ICONS.txt] "
                 "[ICON_CODEPOINT_HEX ...]\n";
    return 2;
  }
  engine::render::FontSources sources;
  sources.regular = argv[2];
  sources.bold = argv[3];
  sources.icons = argv[4];
  int first = 5;
  if (argc > 6 && std::string(argv[5]) == "--drawn") {
    sources.drawnIcons = argv[6];
    first = 7;
  }
  for (int i = first; i < argc; ++i) {
    char* end = nullptr;
    const unsigned long cp = std::strtoul(argv[i], &end, 16);
    if (!*argv[i] || *end || cp == 0 || cp > 0x10FFFF) {
      std::cerr << "fieldline_atlas_bake: bad code point '" << argv[i] << "'\n";
      return 2;
    }
    sources.iconCodepoints.push_back(static_cast<std::uint32_t>(cp));
  }
  try {
    const engine::render::FontAtlas atlas = engine::render::BakeFontAtlas(sources);
    std::ostringstream text;
    engine::render::WriteAtlasSource(atlas, text);
    // Written whole under a temporary name, so that a failed bake leaves no half file.
    const std::string out = argv[1];
    const std::string temp = out + ".part";
    {
      std::ofstream file(temp, std::ios::binary | std::ios::trunc);
      file << text.str();
      if (!file.flush()) throw engine::render::FontError("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) throw engine::render::FontError("cannot write " + out);
  } catch (const std::exception& e) {
    std::cerr << "fieldline_atlas_bake: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
