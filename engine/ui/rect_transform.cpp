/*
 * Turns anchors, pivot, offset and size into a pixel box. Compute recurses up through the ancestor
 * boxes until it reaches a root canvas or runs out of parents, then each level places itself
 * inside the box returned from above. Nothing is cached, so each query repeats the whole climb.
 */
#include "engine/ui/rect_transform.h"
#include <utility>

#include "engine/app/screen.h"
#include "engine/ui/canvas.h"

namespace engine {

void RectTransform::Stretch() {
  anchorMin_ = Vec2(0.0f);
  anchorMax_ = Vec2(1.0f);
  anchoredPosition_ = Vec2(0.0f);
  sizeDelta_ = Vec2(0.0f);
}

Canvas* RectTransform::GetCanvas() const {
  for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
    if (Canvas* c = o->GetComponent<Canvas>()) return c;
  }
  return nullptr;
}

Rect RectTransform::ScreenRect() const {
  Rect r;
  float k = 1.0f;
  Compute(r, k);
  return r;
}

void RectTransform::Compute(Rect& rect, float& scale) const {
  const GameObject& self = gameObject();
  // The box of a root canvas is the screen.
  if (const Canvas* c = self.GetComponent<Canvas>(); c && &c->RootCanvas() == c) {
    rect = c->ScreenRect();
    scale = c->ScaleFactor();
    return;
  }
  // Without a box or canvas above, the element is laid out on the whole screen at one pixel per
  // unit.
  Rect parent{Vec2(0.0f), Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()))};
  float k = 1.0f;
  for (const GameObject* o = self.Parent(); o; o = o->Parent()) {
    if (const auto* rt = o->GetComponent<RectTransform>()) {
      rt->Compute(parent, k);
      // The recursive call has already taken in everything above that ancestor.
      break;
    }
    if (const auto* c = o->GetComponent<Canvas>()) {
      parent = c->ScreenRect();
      k = c->ScaleFactor();
      break;
    }
  }
  const Vec2 aMin = parent.min + parent.Size() * anchorMin_;
  const Vec2 aMax = parent.min + parent.Size() * anchorMax_;
  const Vec2 s(self.transform().LocalScale());
  // With both anchors at one point, sizeDelta 100, k = 2 and local scale 1.5, the side is (0 +
  // 200) * 1.5 = 300 pixels.
  const Vec2 size = ((aMax - aMin) + sizeDelta_ * k) * s;
  // The local scale is left out here, so scaling grows the box around a fixed pivot.
  const Vec2 pivotPoint = aMin + (aMax - aMin) * pivot_ + anchoredPosition_ * k;
  rect.min = pivotPoint - size * pivot_;
  rect.max = rect.min + size;
  // A negative scale mirrors the box; keep min below max.
  if (rect.min.x > rect.max.x) std::swap(rect.min.x, rect.max.x);
  if (rect.min.y > rect.max.y) std::swap(rect.min.y, rect.max.y);
  // Children multiply their offsets and size deltas by this, which is how a parent's scale reaches
  // them.
  scale = k * s.x;
}

}  // namespace engine
