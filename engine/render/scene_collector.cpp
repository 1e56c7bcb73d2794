// Sections:
//   text and fill constants
//   quads
//   the world
//   the interface

#include "engine/render/scene_collector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/camera/camera.h"
#include "engine/render/meshes.h"
#include "engine/scene/layers.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::render {

namespace {

// --- text and fill constants ---------------------------------------------------------------------

// World labels get a thin dark outline so they read on grass and soil alike
// (distance-field units; the glyph's edge sits at 0.5).
constexpr float kLabelOutline = 0.2f;
// Texts of at least this size (layout units) use the bold face.
constexpr float kBoldFromSize = 40.0f;

// Where a radial fill starts, as a clockwise angle from the bottom, by fill
// origin: bottom, right, top, left.
float RadialStart(int origin) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (origin) {
    case 1:
      return 1.5f * pi;
    case 2:
      return pi;
    case 3:
      return 0.5f * pi;
    default:
      return 0.0f;
  }
}

}  // namespace

// --- quads ---------------------------------------------------------------------------------------

void PushQuad(std::vector<UiVertex>& out, const Vec2& min, const Vec2& max, const Vec2& uvMin, const Vec2& uvMax,
              const QuadShape& shape, const Rgba8& color, QuadMode mode, const Vec4& params) {
  const Vec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const Vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
  for (int i = 0; i < 4; ++i) {
    UiVertex v;
    v.position = corners[i];
    v.uv = uvs[i];
    v.local = Vec4(corners[i] - shape.centre, shape.half);
    v.color = color;
    v.mode = static_cast<float>(mode);
    v.params = params;
    out.push_back(v);
  }
}

// --- the world -----------------------------------------------------------------------------------

SceneCollector::SceneCollector(const LookCatalog& looks, const FontAtlas& font) : looks_(looks), font_(font) {}

void SceneCollector::Collect(const Scene& scene, DrawList& out) {
  out.Clear();
  canvases_.clear();
  const ScreenState& screen = scene.GetEngine().ScreenData();
  out.screenWidth = screen.width;
  out.screenHeight = screen.height;
  out.viewHeight = static_cast<float>(screen.height);

  camera_ = Camera::Main();
  if (camera_ && (&camera_->gameObject().GetScene() != &scene || !camera_->IsActiveAndEnabled())) camera_ = nullptr;
  if (camera_) {
    out.hasCamera = true;
    out.view = camera_->ViewMatrix();
    out.projection = camera_->ProjectionMatrix();
    out.toCamera = -glm::normalize(camera_->transform().Forward());
    viewProjection_ = out.projection * out.view;
    // The view volume's six planes, from the rows of the view-projection matrix.
    const Mat4 t = glm::transpose(viewProjection_);
    frustum_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& plane : frustum_) plane /= glm::length(Vec3(plane));
    out.viewHeight = camera_->PixelHeight();
    pixelsPerUnit_ = out.viewHeight / (2.0f * std::max(camera_->OrthographicSize(), 1e-4f));
    cullingMask_ = camera_->CullingMask();
  }

  // The world: meshes into instance lists, labels into the first batch.
  labels_.clear();
  for (const auto& root : scene.Roots()) VisitWorld(*root, 1.0f, out);
  SeparateLabels(out);
  if (out.QuadCount() > 0) out.batches.push_back(UiBatch{INT_MIN, 0, out.QuadCount()});

  // The screen interface, lowest sort order first; equal orders keep scene order.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const CanvasEntry& a, const CanvasEntry& b) { return a.sortOrder < b.sortOrder; });
  for (const CanvasEntry& c : canvases_) {
    const std::size_t first = out.QuadCount();
    const float scale = c.object->GetComponent<Canvas>()->ScaleFactor();
    VisitUi(*c.object, 1.0f, scale, true, out);
    if (out.QuadCount() > first) out.batches.push_back(UiBatch{c.sortOrder, first, out.QuadCount() - first});
  }
  camera_ = nullptr;  // looked up afresh each frame
}

void SceneCollector::VisitWorld(const GameObject& obj, float alpha, DrawList& out) {
  if (!obj.ActiveInHierarchy() || obj.IsDestroyed()) return;
  const MeshHolder* mesh = nullptr;
  const Text* label = nullptr;
  bool interface = false;
  // Components are told apart by their kind: no cast per component per frame.
  for (const auto& c : obj.Components()) {
    const Component* comp = c.get();
    const ComponentKind kind = comp->Kind();
    if (kind == ComponentKind::Other) continue;
    if (kind == ComponentKind::Canvas) {
      // An interface tree: drawn over the world after it, in its own pass.
      const auto* canvas = static_cast<const Canvas*>(comp);
      if (canvas->Enabled() && canvas->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay) {
        canvases_.push_back(CanvasEntry{&obj, canvas->RootCanvas().SortOrder()});
      }
      return;
    }
    if (kind == ComponentKind::RectTransform) interface = true;
    if (interface || !comp->Enabled()) continue;
    if (kind == ComponentKind::MeshHolder) {
      mesh = static_cast<const MeshHolder*>(comp);
    } else if (kind == ComponentKind::Text) {
      label = static_cast<const Text*>(comp);
    } else if (kind == ComponentKind::CanvasGroup) {
      alpha *= static_cast<const CanvasGroup*>(comp)->Alpha();
    }
  }
  if (interface) return;  // interface elements outside any canvas are not shown
  // The transform keeps its world matrix until something above or at it moves.
  const Mat4& world = obj.transform().LocalToWorldMatrix();
  if (mesh && !mesh->Mesh().empty()) AddMesh(obj, *mesh, world, out);
  if (label) AddLabel(*label, world, alpha, out);
  for (const auto& child : obj.Children()) VisitWorld(*child, alpha, out);
}

void SceneCollector::AddMesh(const GameObject& obj, const MeshHolder& mesh, const Mat4& world, DrawList& out) {
  if (!camera_ || !LayerMask::Contains(cullingMask_, obj.Layer())) return;
  const Look* look = looks_.Find(mesh.Mesh(), mesh.CachedLook());
  if (!look) {
    NoteUnknown(mesh.Mesh());
    look = &LookCatalog::Fallback();
  }
  for (const LookPart& part : look->parts) {
    const Mat4 model = world * part.local;
    // Parts out of view, or scaled to nothing (a step not yet grown), are not sent.
    const float scale2 = std::max({glm::length2(Vec3(model[0])), glm::length2(Vec3(model[1])), glm::length2(Vec3(model[2]))});
    if (scale2 < 1e-12f) continue;
    const float radius = BoundingRadius(part.primitive) * std::sqrt(scale2);
    const Vec3 centre(model[3]);
    bool visible = true;
    for (const Vec4& plane : frustum_) {
      if (glm::dot(Vec3(plane), centre) + plane.w < -radius) {
        visible = false;
        break;
      }
    }
    if (!visible) continue;
    const bool mirror = glm::dot(glm::cross(Vec3(model[0]), Vec3(model[1])), Vec3(model[2])) < 0.0f;
    auto& list = part.color.a < 0.999f ? out.transparent : mirror ? out.mirrored : out.opaque;
    list[static_cast<std::size_t>(part.primitive)].push_back(Instance{model, ToRgba8(part.color)});
  }
}

void SceneCollector::NoteUnknown(std::string_view id) {
  if (unknown_.find(id) != unknown_.end()) return;
  unknown_.emplace(id);
  unknownOrder_.emplace_back(id);
#ifndef NDEBUG
  Log::Warning("renderer: no look for mesh '" + std::string(id) + "'; drawing a magenta box");
#endif
}

void SceneCollector::AddLabel(const Text& text, const Mat4& world, float alpha, DrawList& out) {
  if (!camera_ || text.Runs().empty()) return;
  Color color = text.GetColor();
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  const Vec4 clip = viewProjection_ * world[3];
  if (clip.w <= 0.0f) return;
  const Vec3 ndc = Vec3(clip) / clip.w;
  if (ndc.z < -1.0f || ndc.z > 1.0f) return;
  const Vec2 at((ndc.x * 0.5f + 0.5f) * static_cast<float>(out.screenWidth), (ndc.y * 0.5f + 0.5f) * out.viewHeight);
  const float size = text.FontSize() * pixelsPerUnit_ * glm::length(Vec3(world[1]));
  if (size < 1.0f) return;
  TextLayoutParams p;
  p.size = size;
  p.style = FontStyle::Bold;
  p.alignment = text.Alignment();
  p.box = Rect{at, at};
  p.wrap = false;
  const Rect bounds = layout_.Layout(font_, text.Runs(), p, quads_);
  // A label only partly on screen would read cut at the edge, and one
  // reaching above the view would slip under the bar that keeps the top of
  // the screen: either waits until it is wholly in.
  if (bounds.min.x < 0.0f || bounds.max.x > static_cast<float>(out.screenWidth) || bounds.min.y < 0.0f ||
      bounds.max.y > out.viewHeight) {
    return;
  }
  const std::size_t first = out.vertices.size();
  AddTextQuads(color, kLabelOutline, size / text.FontSize(), out);
  if (out.vertices.size() > first) labels_.push_back(PlacedLabel{first, out.vertices.size() - first, bounds, size});
}

void SceneCollector::SeparateLabels(DrawList& out) {
  // In scene order, each label that meets one placed before it moves up or
  // down the screen, whichever is shorter and keeps it in the view, until it
  // is clear: the sites' labels stay put and what drives past them (the
  // truck's load) steps aside.
  constexpr float kGap = 2.0f;
  constexpr int kTries = 8;
  const auto meet = [](const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    PlacedLabel& a = labels_[i];
    for (int attempt = 0; attempt < kTries; ++attempt) {
      float shift = 0.0f;
      for (std::size_t j = 0; j < i; ++j) {
        const Rect& b = labels_[j].box;
        if (!meet(a.box, b)) continue;
        const float up = b.max.y + kGap - a.box.min.y;
        const float down = b.min.y - kGap - a.box.max.y;
        const bool upFits = a.box.max.y + up <= out.viewHeight;
        const bool downFits = a.box.min.y + down >= 0.0f;
        shift = (upFits && (!downFits || up <= -down)) ? up : down;
        break;
      }
      if (shift == 0.0f) break;
      a.box.min.y += shift;
      a.box.max.y += shift;
      for (std::size_t v = a.firstVertex; v < a.firstVertex + a.vertexCount; ++v) out.vertices[v].position.y += shift;
    }
  }
  out.labelBoxes.clear();
  for (const PlacedLabel& l : labels_) {
    out.labelBoxes.push_back(l.box);
    out.texts.push_back(DrawnText{l.box, l.size, true});
  }
}

// --- the interface -------------------------------------------------------------------------------

void SceneCollector::VisitUi(const GameObject& obj, float alpha, float scale, bool isRoot, DrawList& out) {
  if (!obj.ActiveInHierarchy() || obj.IsDestroyed()) return;
  bool hasRect = false;
  for (const auto& c : obj.Components()) {
    const ComponentKind kind = c->Kind();
    if (kind == ComponentKind::CanvasGroup && c->Enabled()) alpha *= static_cast<const CanvasGroup*>(c.get())->Alpha();
    if (kind == ComponentKind::RectTransform) hasRect = true;
  }
  if (alpha <= 0.0f) return;
  if (hasRect && !isRoot) scale *= obj.transform().LocalScale().x;
  for (const auto& c : obj.Components()) {
    if (!c->Enabled()) continue;
    if (c->Kind() == ComponentKind::Image) {
      AddImage(*static_cast<const Image*>(c.get()), alpha, scale, out);
    } else if (c->Kind() == ComponentKind::Text) {
      AddUiText(*static_cast<const Text*>(c.get()), alpha, scale, out);
    }
  }
  for (const auto& child : obj.Children()) VisitUi(*child, alpha, scale, false, out);
}

void SceneCollector::AddImage(const Image& image, float alpha, float scale, DrawList& out) {
  const auto* rt = image.GetComponent<RectTransform>();
  if (!rt) return;
  Color color = image.GetColor();
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  Rect box = rt->ScreenRect();
  if (box.Size().x <= 0.0f || box.Size().y <= 0.0f) return;
  // A button that cannot be pressed (a price the money does not reach) looks
  // it: greyed, whatever its colour; it turns back the frame it can be.
  if (const auto* button = image.GetComponent<Button>();
      button && image.GreyWhenDisabled() && !button->IsInteractable()) {
    const float grey = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    const float g = 0.45f + 0.25f * grey;
    color = Color{g, g, g, color.a};
  } else if (button && button->IsPressed() && button->IsInteractable()) {
    // Held down: a shade darker, a little smaller and lower, as if pushed in.
    color = Color{color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
    const Vec2 inset = box.Size() * 0.03f;
    box = Rect{box.min + inset - Vec2(0.0f, inset.y), box.max - inset - Vec2(0.0f, inset.y)};
  }
  AddSprite(image.Sprite(), looks_.FindSprite(image.Sprite(), image.CachedLook()), box, color, scale,
            image.Type() == ImageType::Filled ? &image : nullptr, out);
}

void SceneCollector::AddSprite(std::string_view sprite, const SpriteLook* look, const Rect& box, const Color& color,
                               float scale, const Image* fill, DrawList& out) {
  SpriteShape shape = look ? look->shape : SpriteShape::RoundedBox;
  Color tint = color;
  if (look) tint = tint * look->color;
  if (sprite == "Money") shape = SpriteShape::Coin;
  if (sprite.empty()) shape = SpriteShape::Box;
  if (shape != SpriteShape::None) AddShape(shape, box, tint, scale, fill, out);
  if (look && look->glyph != 0) {
    const float side = std::min(box.Size().x, box.Size().y);
    const Vec2 shift = look->iconOffset * side;
    AddIcon(look->glyph, Rect{box.min + shift, box.max + shift}, color * look->ink, look->iconScale,
            look->iconOutline, out);
    if (look->detailGlyph != 0) {
      AddIcon(look->detailGlyph, Rect{box.min + shift, box.max + shift}, color * look->detailInk, look->iconScale,
              look->iconOutline, out);
    }
  }
}

void SceneCollector::AddIcon(std::uint32_t glyph, const Rect& box, const Color& color, float iconScale, float outline,
                             DrawList& out) {
  const FontFace& face = font_.Face(FontStyle::Icon);
  const Glyph& g = face.Find(glyph);
  if (!g.visible || color.a <= 0.0f) return;
  // The glyph's em square, centred in the box at the look's share of its shorter side.
  const float emSize = std::max(g.advance, face.ascent - face.descent);
  if (emSize <= 0.0f) return;
  const float side = std::min(box.Size().x, box.Size().y) * iconScale;
  const Vec2 emCentre(g.advance * 0.5f, (face.ascent + face.descent) * 0.5f);
  const float k = side / emSize;
  const Vec2 qmin = box.Center() + (g.min - emCentre) * k;
  const Vec2 qmax = box.Center() + (g.max - emCentre) * k;
  const QuadShape qs{(qmin + qmax) * 0.5f, (qmax - qmin) * 0.5f};
  PushQuad(out.vertices, qmin, qmax, g.uvMin, g.uvMax, qs, ToRgba8(color), QuadMode::Glyph, Vec4(outline, 0.0f, -1.0f, 0.0f));
}

void SceneCollector::AddShape(SpriteShape shape, const Rect& box, const Color& tint, float scale, const Image* fill,
                              DrawList& out) {
  Rect r = box;
  if (shape == SpriteShape::Coin || shape == SpriteShape::Circle) {
    // Round icons keep their aspect: the largest circle in the box.
    const float side = std::min(box.Size().x, box.Size().y);
    r = Rect{box.Center() - Vec2(side * 0.5f), box.Center() + Vec2(side * 0.5f)};
  }
  const QuadShape qs{r.Center(), r.Size() * 0.5f};
  const float minSide = std::min(r.Size().x, r.Size().y);
  Vec4 params(0.0f, 0.0f, -1.0f, 0.0f);
  QuadMode mode = QuadMode::Box;
  switch (shape) {
    case SpriteShape::Box: {
      // A plain panel; slightly rounded unless it covers the screen.
      // Square where it spans the screen's width (the bar, a full-screen cover).
      const bool fullScreen = r.Size().x >= 0.98f * static_cast<float>(out.screenWidth);
      params.x = fullScreen ? 0.0f : std::min(0.2f * minSide, 18.0f * scale);
      break;
    }
    case SpriteShape::RoundedBox:
      params.x = std::min(0.25f * minSide, 36.0f * scale);
      params.y = 0.12f;
      break;
    case SpriteShape::Circle:
      params.x = 0.5f * minSide;
      params.y = 0.1f;
      break;
    case SpriteShape::Coin:
      mode = QuadMode::Coin;
      break;
    case SpriteShape::None:
      return;
  }

  Vec2 qmin = r.min, qmax = r.max;
  if (fill) {
    const float amount = fill->FillAmount();
    if (amount <= 0.0f) return;
    switch (fill->GetFillMethod()) {
      case FillMethod::Horizontal:
        if (fill->FillOrigin() == 1) {
          qmin.x = qmax.x - r.Size().x * amount;
        } else {
          qmax.x = qmin.x + r.Size().x * amount;
        }
        break;
      case FillMethod::Vertical:
        if (fill->FillOrigin() == 1) {
          qmin.y = qmax.y - r.Size().y * amount;
        } else {
          qmax.y = qmin.y + r.Size().y * amount;
        }
        break;
      case FillMethod::Radial360:
        if (amount < 1.0f) {
          params.z = amount;
          params.w = RadialStart(fill->FillOrigin());
        }
        break;
    }
  }
  PushQuad(out.vertices, qmin, qmax, Vec2(0.0f), Vec2(0.0f), qs, ToRgba8(tint), mode, params);
}

void SceneCollector::AddUiText(const Text& text, float alpha, float scale, DrawList& out) {
  const auto* rt = text.GetComponent<RectTransform>();
  if (!rt || text.Runs().empty()) return;
  Color color = text.GetColor();
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  TextLayoutParams p;
  p.size = text.FontSize() * scale;
  if (p.size < 1.0f) return;
  p.style = text.FontSize() >= kBoldFromSize ? FontStyle::Bold : FontStyle::Regular;
  p.alignment = text.Alignment();
  p.box = rt->ScreenRect();
  if (text.MinFitSize() > 0.0f) {
    // Drawn on one line when it fits at a size no smaller than the least it may take.
    p.wrap = false;
    const float width = layout_.Layout(font_, text.Runs(), p, quads_).Size().x;
    const float room = p.box.Size().x;
    // A little under the exact fit, so the wrapping below does not break it again by a rounding.
    if (width > room && width > 0.0f) p.size = std::max(text.MinFitSize() * scale, p.size * room / width * 0.98f);
  }
  p.wrap = true;
  const Rect bounds = layout_.Layout(font_, text.Runs(), p, quads_);
  const std::size_t first = out.vertices.size();
  AddTextQuads(color, 0.0f, scale, out);
  if (out.vertices.size() > first) out.texts.push_back(DrawnText{bounds, p.size, false});
}

void SceneCollector::AddTextQuads(const Color& color, float outline, float scale, DrawList& out) {
  const Rgba8 rgba = ToRgba8(color);
  const Vec4 glyphParams(outline, 0.0f, -1.0f, 0.0f);
  for (const TextQuad& q : quads_) {
    const QuadShape shape{(q.min + q.max) * 0.5f, (q.max - q.min) * 0.5f};
    switch (q.kind) {
      case TextQuad::Kind::Glyph:
        PushQuad(out.vertices, q.min, q.max, q.uvMin, q.uvMax, shape, rgba, QuadMode::Glyph, glyphParams);
        break;
      case TextQuad::Kind::Coin:
        PushQuad(out.vertices, q.min, q.max, Vec2(0.0f), Vec2(0.0f), shape, ToRgba8(Color::White().WithAlpha(color.a)),
                 QuadMode::Coin, Vec4(0.0f, 0.0f, -1.0f, 0.0f));
        break;
      case TextQuad::Kind::Sprite:
        // A sprite of the text's sheet other than the coin: its look, or a plain placeholder.
        {
          const std::string_view name = q.sprite.empty() ? std::string_view("?") : q.sprite;
          AddSprite(name, looks_.FindSprite(name), Rect{q.min, q.max}, color, scale, nullptr, out);
        }
        break;
    }
  }
}

}  // namespace engine::render
