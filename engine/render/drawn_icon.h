#pragma once
// Icons drawn by code at bake time: silhouettes made of discs, ellipses,
// polygons and thick strokes in a unit square, turned into the same kind of
// distance field as the font's glyphs, so that they join the icon face under
// code points of their own.
//
// The text form, one icon a line ("#" starts a comment):
//   f0100: c 0.5 0.5 0.3; -c 0.5 0.8 0.05; e 0.5 0.2 0.3 0.1 20; p 0 0 1 0 0.5 1; l 0 0 1 1 0.1
// c x y r (disc), e x y rx ry degrees (ellipse), p x y x y x y ... (polygon),
// l x1 y1 x2 y2 width (stroke with round ends); y grows up. A shape written
// with a leading "-" is cut out of what comes before it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

struct DrawnShape {
  enum class Kind { Disc, Polygon, Stroke };
  Kind kind = Kind::Disc;
  bool cut = false;
  std::vector<float> values;  // disc: x y r; stroke: x1 y1 x2 y2 width; polygon: x y pairs
};

struct DrawnIcon {
  std::uint32_t codepoint = 0;
  std::vector<DrawnShape> shapes;

  // Signed distance from the outline at (x, y) of the unit square, positive inside.
  float Distance(float x, float y) const;
};

// Reads the text form; throws FontError naming `where` and the line at fault.
std::vector<DrawnIcon> ParseDrawnIcons(std::string_view text, const std::string& where);

// A distance field of `icon` at `bakeSize` pixels per unit, reaching `spread`
// pixels beyond the square: 128 on the outline, 128 / spread more per pixel inside.
struct DrawnField {
  std::vector<unsigned char> pixels;
  int w = 0, h = 0;
};
DrawnField RasteriseDrawnIcon(const DrawnIcon& icon, float bakeSize, float spread);

}  // namespace engine::render
