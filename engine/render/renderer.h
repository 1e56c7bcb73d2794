#pragma once
// Draws a scene with OpenGL into the framebuffer bound when Render is called:
// the world's meshes through the main camera, then the world labels, then the
// screen interface. Needs a current GL 3.3 core (or ES 3.0) context for its
// whole life; no GL type shows in this header.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/lighting.h"
#include "engine/scene/look_catalog.h"
#include "engine/scene/scene.h"
#include "engine/ui/color.h"

namespace engine::render {

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RenderStats {
  int drawCalls = 0;
  std::size_t instances = 0;  // primitives drawn
  std::size_t quads = 0;      // interface and label quads
  double cpuMilliseconds = 0.0;  // time spent in Render
};

struct RendererOptions {
  // The meadow around the farm.
  Color background = Color::FromBytes(118, 170, 82);
  Lighting lighting;
};

class Renderer {
 public:
  // Compiles the shaders and uploads the built-in glyph atlas; throws RenderError.
  explicit Renderer(const LookCatalog& looks, const RendererOptions& options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws one frame into a width x height viewport. The interface is laid
  // out on the engine's screen size and stretched to the viewport.
  void Render(const Scene& scene, int width, int height);

  // Makes every GL object again (shaders, meshes, the font atlas texture)
  // from what the renderer keeps on the CPU side: after the context was lost
  // and restored, the old ones are gone. Throws RenderError as the constructor.
  void RecreateGlObjects();

  const RenderStats& LastStats() const { return stats_; }
  // Where the last frame's world labels stood on screen (pixels, origin bottom-left).
  const std::vector<Rect>& LastLabelBoxes() const;
  // Every text the last frame drew: its box on screen and its size.
  const std::vector<DrawnText>& LastTexts() const;
  // Mesh ids drawn without a look so far, each once.
  const std::vector<std::string>& UnknownMeshIds() const;

  // Reads RGBA pixels of the bound framebuffer, rows from the bottom up,
  // once everything drawn so far is done (glFinish). Call after Render and
  // before swapping buffers: under Xvfb the front buffer reads blank.
  bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) const;

 private:
  void CreateGlObjects();

  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
  RenderStats stats_;
};

// An offscreen colour + depth framebuffer, for benchmarks and tests.
class RenderTarget {
 public:
  RenderTarget(int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  void Bind() const;
  static void BindDefault();
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
  int width_;
  int height_;
};

// Writes RGBA pixels (rows bottom-up, as ReadPixels gives them) to a PNG.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine::render
