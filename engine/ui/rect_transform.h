#pragma once
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle in screen pixels (origin bottom-left, y up).
struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Edges included.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The layout box of a UI element, in the units of its canvas's reference
// resolution. Its parent box is the nearest ancestor RectTransform (the
// canvas object's covers the whole screen). Anchors are fractions of the
// parent box; the pivot is a fraction of the element's own box;
// anchoredPosition moves the pivot away from the anchor point; sizeDelta is
// the size beyond the anchors' span (the whole size when both anchors meet).
// The object's local scale scales the box about its pivot, so scale tweens of
// UI objects work; the object's position and rotation are not used.
class RectTransform : public Component {
 public:
  RectTransform() : Component(ComponentKind::RectTransform) {}
  const Vec2& AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vec2& v) { anchorMin_ = v; }
  const Vec2& AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vec2& v) { anchorMax_ = v; }
  void SetAnchors(const Vec2& min, const Vec2& max) {
    anchorMin_ = min;
    anchorMax_ = max;
  }
  const Vec2& Pivot() const { return pivot_; }
  void SetPivot(const Vec2& v) { pivot_ = v; }
  const Vec2& AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(const Vec2& v) { anchoredPosition_ = v; }
  const Vec2& SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vec2& v) { sizeDelta_ = v; }
  // Fills the parent box (anchors at its corners, no size beyond them).
  void Stretch();

  // The canvas this element belongs to (the nearest one, this object
  // included), or nullptr.
  Canvas* GetCanvas() const;
  // The element's box on screen, in pixels.
  Rect ScreenRect() const;
  bool Contains(Vec2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

 private:
  // Screen box and pixels per layout unit inside it.
  void Compute(Rect& rect, float& scale) const;

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 anchoredPosition_{0.0f};
  Vec2 sizeDelta_{100.0f};
};

}  // namespace engine
