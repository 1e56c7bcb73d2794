/*
 * Sizes canvases from the current screen and answers what a UI object inherits from the canvases
 * and groups above it. The answers are worked out on each call by climbing parent links, so a
 * change to the screen, the tree or a group shows at the next call.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/app/screen.h"

namespace engine {

float Canvas::ScaleFactor() const {
  if (renderMode_ == CanvasRenderMode::WorldSpace) return 1.0f;
  const float w = static_cast<float>(Screen::Width());
  const float h = static_cast<float>(Screen::Height());
  // A zero size would send log2 to minus infinity or divide by zero below.
  if (w <= 0.0f || h <= 0.0f || reference_.x <= 0.0f || reference_.y <= 0.0f) return 1.0f;
  const float logW = std::log2(w / reference_.x);
  const float logH = std::log2(h / reference_.y);
  // Screen 1080 x 2400 on 1080 x 1920: logW = 0, logH = log2(1.25), so match 0 gives 1, match 1
  // gives 1.25 and match 0.5 about 1.118.
  return std::exp2(logW + (logH - logW) * Clamp01(match_));
}

Rect Canvas::ScreenRect() const {
  if (renderMode_ == CanvasRenderMode::WorldSpace) return Rect{Vec2(0.0f), reference_};
  return Rect{Vec2(0.0f), Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()))};
}

const Canvas& Canvas::RootCanvas() const {
  const Canvas* root = this;
  for (const GameObject* o = gameObject().Parent(); o; o = o->Parent()) {
    // No break here: the last canvas found on the way up is the outermost.
    if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
  }
  return *root;
}

float CanvasGroup::AlphaFor(const GameObject& obj) {
  float a = 1.0f;
  for (const GameObject* o = &obj; o; o = o->Parent()) {
    if (const auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) a *= g->alpha_;
  }
  return a;
}

bool CanvasGroup::InteractableFor(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->Parent()) {
    if (const auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable_) return false;
  }
  return true;
}

bool CanvasGroup::RaycastsFor(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->Parent()) {
    if (const auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->blocksRaycasts_) return false;
  }
  return true;
}

}  // namespace engine
