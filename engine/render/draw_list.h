#pragma once
// What one frame draws, gathered from the scene before any graphics call:
// instances of each primitive, and the quads of the world labels and of each
// screen canvas. The renderer turns each non-empty list into one draw call.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/look_catalog.h"
#include "engine/scene/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/color.h"

namespace engine::render {

using Rgba8 = std::array<std::uint8_t, 4>;

inline Rgba8 ToRgba8(const Color& c) {
  auto byte = [](float v) { return static_cast<std::uint8_t>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// One primitive drawn once: its world matrix and colour.
struct Instance {
  Mat4 model{1.0f};
  Rgba8 color{255, 255, 255, 255};
};

// How the interface shader fills a quad.
enum class QuadMode : int {
  Box = 0,    // a (rounded) box of the vertex colour
  Glyph = 1,  // a glyph from the distance-field atlas
  Coin = 2,   // the coin icon
};

// One corner of an interface quad, in screen pixels (origin bottom-left).
struct UiVertex {
  Vec2 position{0.0f};
  Vec2 uv{0.0f};     // glyphs: atlas coordinates
  Vec4 local{0.0f};  // offset from the shape's centre (x, y) and its half size (z, w), in pixels
  Rgba8 color{255, 255, 255, 255};
  float mode = 0.0f;
  // Box: corner radius (px), bevel (0..1), radial fill amount (< 0: none), fill start angle.
  // Glyph: outline width (distance-field units), -, radial fill, start. Coin: -, -, radial fill, start.
  Vec4 params{0.0f, 0.0f, -1.0f, 0.0f};
};

// A text as drawn: its box on screen and the size its glyphs were drawn at
// (the em, in pixels), world labels and interface texts alike.
struct DrawnText {
  Rect box;
  float size = 0.0f;
  bool world = false;
};

// A run of quads drawn together: the world labels, or one screen canvas.
struct UiBatch {
  int sortOrder = 0;
  std::size_t firstQuad = 0;
  std::size_t quadCount = 0;
};

struct DrawList {
  bool hasCamera = false;
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 toCamera{0.0f, 0.0f, -1.0f};  // world direction from the scene to the camera
  int screenWidth = 0;               // the engine's screen, in which quads are laid out
  int screenHeight = 0;
  // The camera's view: the bottom part of the screen, up to this height
  // (less than the screen when a bar keeps the top for itself).
  float viewHeight = 0.0f;
  std::array<std::vector<Instance>, kPrimitiveCount> opaque;
  // Opaque instances whose matrix mirrors them (a negative scale): their faces
  // turn the other way, so they are drawn from both sides.
  std::array<std::vector<Instance>, kPrimitiveCount> mirrored;
  std::array<std::vector<Instance>, kPrimitiveCount> transparent;
  std::vector<UiVertex> vertices;  // four a quad
  std::vector<UiBatch> batches;    // in drawing order
  // Where the world labels stand on screen (pixels), as drawn: no two overlap.
  std::vector<Rect> labelBoxes;
  // Every text drawn this frame, in drawing order.
  std::vector<DrawnText> texts;

  void Clear() {
    hasCamera = false;
    for (auto& v : opaque) v.clear();
    for (auto& v : mirrored) v.clear();
    for (auto& v : transparent) v.clear();
    vertices.clear();
    batches.clear();
    labelBoxes.clear();
    texts.clear();
  }
  std::size_t QuadCount() const { return vertices.size() / 4; }
  std::size_t InstanceCount() const {
    std::size_t n = 0;
    for (const auto& v : opaque) n += v.size();
    for (const auto& v : mirrored) n += v.size();
    for (const auto& v : transparent) n += v.size();
    return n;
  }
  // One draw per non-empty instance list and per non-empty batch.
  int DrawCalls() const {
    int n = 0;
    for (const auto& v : opaque) n += v.empty() ? 0 : 1;
    for (const auto& v : mirrored) n += v.empty() ? 0 : 1;
    for (const auto& v : transparent) n += v.empty() ? 0 : 1;
    for (const auto& b : batches) n += b.quadCount ? 1 : 0;
    return n;
  }
};

}  // namespace engine::render
