/*
 * Turns the text form of icons into pixel distance fields. Parsing checks each shape's letter and
 * count of values once, and the distance code then indexes those values without looking again, so
 * a shape built by hand must keep the same counts. Rasterising asks an icon for its signed
 * distance at each pixel centre, and the icon folds its shapes together in written order.
 * Distances are positive inside and stay in units of the square until the rasteriser scales them
 * to pixels.
 */
#include "engine/render/drawn_icon.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/render/font.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kEllipseSides = 48;

// Projects the point onto the segment and clamps to its ends, which is what rounds the ends of a
// stroke. From (0,0) to (1,0), the point (2,1) gives t = 2, clamped to 1, and a distance of about
// 1.41. A segment of no length takes t = 0 instead of dividing by zero, so such a stroke is a
// disc.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0.0f ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

float ShapeDistance(const DrawnShape& s, float x, float y) {
  const std::vector<float>& v = s.values;
  switch (s.kind) {
    case DrawnShape::Kind::Disc:
      return v[2] - std::hypot(x - v[0], y - v[1]);
    case DrawnShape::Kind::Stroke:
      return 0.5f * v[4] - SegmentDistance(x, y, v[0], v[1], v[2], v[3]);
    case DrawnShape::Kind::Polygon: {
      const std::size_t n = v.size() / 2;
      float nearest = 1e9f;
      bool inside = false;
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float ax = v[2 * i], ay = v[2 * i + 1], bx = v[2 * j], by = v[2 * j + 1];
        nearest = std::min(nearest, SegmentDistance(x, y, ax, ay, bx, by));
        // Even-odd test: each edge crossed by a ray towards larger x flips `inside`. Comparing
        // with > on both ends counts a corner at the ray's height once, and skips level edges, so
        // by - ay is never zero in the division.
        if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) inside = !inside;
      }
      return inside ? nearest : -nearest;
    }
  }
  return -1e9f;
}

[[noreturn]] void Fail(const std::string& where, int line, const std::string& what) {
  throw FontError(where + ":" + std::to_string(line) + ": " + what);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The numbers of one shape, after its letter.
std::vector<float> Numbers(std::string_view text, const std::string& where, int line) {
  std::vector<float> out;
  for (;;) {
    // from_chars takes no leading blanks, so they go before each number. No blank is needed
    // between numbers: "1-2" reads as 1 and -2.
    text = Trim(text);
    if (text.empty()) return out;
    float value = 0.0f;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan" without an error, hence the separate finite check.
    if (r.ec != std::errc() || !std::isfinite(value)) Fail(where, line, "bad number '" + std::string(text) + "'");
    out.push_back(value);
    text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
  }
}

DrawnShape ParseShape(std::string_view text, const std::string& where, int line) {
  DrawnShape shape;
  text = Trim(text);
  // The letter must follow the minus at once: "- c" leaves a blank as the letter and fails as an
  // unknown shape.
  if (!text.empty() && text.front() == '-') {
    shape.cut = true;
    text.remove_prefix(1);
  }
  if (text.empty()) Fail(where, line, "empty shape");
  const char letter = text.front();
  std::vector<float> v = Numbers(text.substr(1), where, line);
  switch (letter) {
    case 'c':
      if (v.size() != 3 || v[2] <= 0.0f) Fail(where, line, "a disc is 'c x y r'");
      shape.kind = DrawnShape::Kind::Disc;
      shape.values = std::move(v);
      break;
    case 'l':
      if (v.size() != 5 || v[4] <= 0.0f) Fail(where, line, "a stroke is 'l x1 y1 x2 y2 width'");
      shape.kind = DrawnShape::Kind::Stroke;
      shape.values = std::move(v);
      break;
    case 'p':
      if (v.size() < 6 || v.size() % 2 != 0) Fail(where, line, "a polygon is 'p' and at least three x y pairs");
      shape.kind = DrawnShape::Kind::Polygon;
      shape.values = std::move(v);
      break;
    case 'e': {
      if (v.size() != 5 || v[2] <= 0.0f || v[3] <= 0.0f) Fail(where, line, "an ellipse is 'e x y rx ry degrees'");
      // Kept as a fine polygon: its distance is then exact to a hair.
      shape.kind = DrawnShape::Kind::Polygon;
      // Each point is taken on the unturned ellipse, then rotated counter-clockwise about the
      // centre. For "e 0.5 0.5 0.3 0.1 90" the first point is (0.3, 0) before the turn and lands
      // on (0.5, 0.8).
      const float turn = v[4] * kPi / 180.0f;
      const float c = std::cos(turn), s = std::sin(turn);
      for (int i = 0; i < kEllipseSides; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kEllipseSides;
        const float ex = v[2] * std::cos(a), ey = v[3] * std::sin(a);
        shape.values.push_back(v[0] + ex * c - ey * s);
        shape.values.push_back(v[1] + ex * s + ey * c);
      }
      break;
    }
    default:
      Fail(where, line, std::string("unknown shape '") + letter + "' (c, e, p or l)");
  }
  return shape;
}

}  // namespace

// Adding a shape takes the larger distance, cutting one takes the smaller of the distance so far
// and the cut's negated one. Order matters, as a shape after a cut can fill it again. With a disc
// of radius 0.3 and a concentric cut of 0.1, the centre gets min(0.3, -0.1) = -0.1, which is
// outside.
float DrawnIcon::Distance(float x, float y) const {
  float d = -1e9f;
  for (const DrawnShape& s : shapes) {
    const float ds = ShapeDistance(s, x, y);
    d = s.cut ? std::min(d, -ds) : std::max(d, ds);
  }
  return d;
}

std::vector<DrawnIcon> ParseDrawnIcons(std::string_view text, const std::string& where) {
  std::vector<DrawnIcon> icons;
  int line = 0;
  while (!text.empty()) {
    // Blank and comment rows are counted too, so that errors name the true line of the text.
    ++line;
    const std::size_t end = text.find('\n');
    std::string_view row = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    row = Trim(row.substr(0, row.find('#')));
    if (row.empty()) continue;
    const std::size_t colon = row.find(':');
    if (colon == std::string_view::npos) Fail(where, line, "expected 'CODEPOINT: shapes'");
    const std::string_view hex = Trim(row.substr(0, colon));
    DrawnIcon icon;
    const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), icon.codepoint, 16);
    // The whole field must be hexadecimal digits: "0x41" stops at the x and is refused.
    if (r.ec != std::errc() || r.ptr != hex.data() + hex.size() || icon.codepoint == 0 || icon.codepoint > 0x10FFFF) {
      Fail(where, line, "bad code point '" + std::string(hex) + "'");
    }
    for (const DrawnIcon& other : icons) {
      if (other.codepoint == icon.codepoint) Fail(where, line, "code point " + std::string(hex) + " drawn twice");
    }
    std::string_view shapes = row.substr(colon + 1);
    // A trailing ';' is allowed because only blanks remain after it, while ";;" reaches ParseShape
    // as an empty shape and fails.
    while (!Trim(shapes).empty()) {
      const std::size_t semi = shapes.find(';');
      icon.shapes.push_back(ParseShape(shapes.substr(0, semi), where, line));
      shapes.remove_prefix(semi == std::string_view::npos ? shapes.size() : semi + 1);
    }
    if (icon.shapes.empty() || icon.shapes.front().cut) Fail(where, line, "an icon starts with a shape, not a cut");
    icons.push_back(std::move(icon));
  }
  return icons;
}

// Both `bakeSize` and `spread` are divisors here and must be above zero. The margin is the spread
// rounded up on every side: a bake size of 64 with a spread of 6 gives a field of 76 x 76.
DrawnField RasteriseDrawnIcon(const DrawnIcon& icon, float bakeSize, float spread) {
  const int margin = static_cast<int>(std::ceil(spread));
  DrawnField f;
  f.w = f.h = static_cast<int>(std::lround(bakeSize)) + 2 * margin;
  f.pixels.resize(static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h));
  const float perPixel = 128.0f / spread;
  for (int row = 0; row < f.h; ++row) {
    // Row 0 is the top of the field while shapes have y growing up, hence the flip. The half
    // samples pixel centres: row `margin` lies half a pixel below the square's upper edge.
    const float y = 1.0f - (static_cast<float>(row - margin) + 0.5f) / bakeSize;
    for (int col = 0; col < f.w; ++col) {
      const float x = (static_cast<float>(col - margin) + 0.5f) / bakeSize;
      // The distance becomes pixels, then field units. With a spread of 8 a pixel is worth 16, so
      // 3 pixels inside gives 128 + 48 = 176. A full spread inside would give 256, which the clamp
      // below brings to 255 before it is narrowed to a byte.
      const float value = 128.0f + icon.Distance(x, y) * bakeSize * perPixel;
      f.pixels[static_cast<std::size_t>(row * f.w + col)] =
          static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
    }
  }
  return f;
}

}  // namespace engine::render
