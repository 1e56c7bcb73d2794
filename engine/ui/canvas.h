#pragma once
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

enum class CanvasRenderMode {
  ScreenSpaceOverlay,  // drawn over the scene, laid out on the screen
  WorldSpace,          // stands in the 3D scene (labels); not hit by UI raycasts
};

// The root of a UI tree. Screen-space canvases are laid out on a reference
// resolution (1080 x 1920 portrait by default) scaled to the screen: with
// matchWidthOrHeight 0 the width decides, 1 the height, in between a
// logarithmic blend of both. Higher sort orders are drawn and hit on top.
class Canvas : public Component {
 public:
  Canvas() : Component(ComponentKind::Canvas) {}
  CanvasRenderMode RenderMode() const { return renderMode_; }
  void SetRenderMode(CanvasRenderMode mode) { renderMode_ = mode; }
  const Vec2& ReferenceResolution() const { return reference_; }
  void SetReferenceResolution(const Vec2& r) { reference_ = r; }
  float MatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = m; }
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int order) { sortOrder_ = order; }

  // Screen pixels per layout unit (1 for world-space canvases).
  float ScaleFactor() const;
  // The whole screen for screen-space canvases.
  Rect ScreenRect() const;
  // The outermost canvas above (or at) this one: its sort order rules.
  const Canvas& RootCanvas() const;

 private:
  CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
  Vec2 reference_{1080.0f, 1920.0f};
  float match_ = 0.0f;
  int sortOrder_ = 0;
};

// Fades and gates a subtree. Alphas multiply down the tree; a group that does
// not block raycasts lets hits pass through everything below it; a group that
// is not interactable keeps every button below it from clicking (they still
// block hits). Disabled groups have no effect.
class CanvasGroup : public Component {
 public:
  CanvasGroup() : Component(ComponentKind::CanvasGroup) {}
  float Alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = Clamp01(a); }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }

  // The product of the alphas of the groups at and above `obj`.
  static float AlphaFor(const GameObject& obj);
  static bool InteractableFor(const GameObject& obj);
  static bool RaycastsFor(const GameObject& obj);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace engine
