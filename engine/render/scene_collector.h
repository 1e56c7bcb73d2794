#pragma once
// Walks the scene once a frame and fills a DrawList: every active mesh holder
// with its look, the world labels (texts on objects without a rect transform)
// facing the camera, and every screen-space canvas tree in hierarchy order.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/scene/look_catalog.h"
#include "engine/scene/scene.h"

namespace engine {
class Camera;
class Canvas;
class Image;
class MeshHolder;
class Text;
}  // namespace engine

namespace engine::render {

class SceneCollector {
 public:
  // Both must outlive the collector.
  SceneCollector(const LookCatalog& looks, const FontAtlas& font);

  void Collect(const Scene& scene, DrawList& out);

  // Mesh ids drawn without a look so far, each once, in the order first met.
  const std::vector<std::string>& UnknownIds() const { return unknownOrder_; }

 private:
  struct CanvasEntry {
    const GameObject* object;
    int sortOrder;
  };

  // `alpha` is the product of the canvas groups above; `scale` the pixels per
  // layout unit (per world unit for labels).
  void VisitWorld(const GameObject& obj, float alpha, DrawList& out);
  void AddMesh(const GameObject& obj, const MeshHolder& mesh, const Mat4& world, DrawList& out);
  void AddLabel(const Text& text, const Mat4& world, float alpha, DrawList& out);
  // Moves world labels apart so that no two overlap on screen.
  void SeparateLabels(DrawList& out);
  void VisitUi(const GameObject& obj, float alpha, float scale, bool isRoot, DrawList& out);
  void AddImage(const Image& image, float alpha, float scale, DrawList& out);
  // `look` is the sprite's look in the catalogue, or nullptr.
  void AddSprite(std::string_view sprite, const SpriteLook* look, const Rect& box, const Color& color, float scale,
                 const Image* fill, DrawList& out);
  void AddShape(SpriteShape shape, const Rect& box, const Color& tint, float scale, const Image* fill, DrawList& out);
  // An icon of the atlas's icon face, centred in `box`.
  void AddIcon(std::uint32_t glyph, const Rect& box, const Color& color, float iconScale, float outline, DrawList& out);
  void AddUiText(const Text& text, float alpha, float scale, DrawList& out);
  void AddTextQuads(const Color& color, float outline, float scale, DrawList& out);
  void NoteUnknown(std::string_view id);

  const LookCatalog& looks_;
  const FontAtlas& font_;
  const Camera* camera_ = nullptr;
  Mat4 viewProjection_{1.0f};
  std::array<Vec4, 6> frustum_{};  // planes (normal, distance), inside where positive
  float pixelsPerUnit_ = 1.0f;
  int cullingMask_ = ~0;
  TextLayout layout_;
  std::vector<TextQuad> quads_;
  std::vector<CanvasEntry> canvases_;
  struct PlacedLabel {
    std::size_t firstVertex = 0;
    std::size_t vertexCount = 0;
    Rect box;  // its text's box on screen, pixels
    float size = 0.0f;  // its em, pixels
  };
  std::vector<PlacedLabel> labels_;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> unknown_;
  std::vector<std::string> unknownOrder_;
};

// The shape a quad belongs to: its centre and half size in pixels. A filled
// image draws only part of its shape, so the quad may be smaller.
struct QuadShape {
  Vec2 centre{0.0f};
  Vec2 half{0.0f};
};

// Appends one quad (four corners) to a vertex list.
void PushQuad(std::vector<UiVertex>& out, const Vec2& min, const Vec2& max, const Vec2& uvMin, const Vec2& uvMax,
              const QuadShape& shape, const Rgba8& color, QuadMode mode, const Vec4& params);

}  // namespace engine::render
