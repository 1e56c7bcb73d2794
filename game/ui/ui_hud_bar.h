#pragma once
// The bar along the top of the screen: it holds the money counter and the
// settings button, and keeps its strip of the screen for itself, so the
// in-game view starts below it and no world object hides under it.
#include "engine/scene/component.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

class UIHudBar : public engine::Component {
 public:
  // The bar's height in density-independent points: the same size on a phone
  // at 3 pixels a point and a desktop window at 1.
  static constexpr float kHeightPoints = 64.0f;
  // Upright, at most this share of the screen's height: on a short window the
  // popups' tops (their close buttons) stay clear of the bar, which is drawn
  // and touched over them.
  static constexpr float kMaxShareOfHeight = 0.1f;

  // Its height in points and in screen pixels now.
  float HeightPoints() const;
  float HeightPixels() const;
  // The strip that hangs under it (the goal strip), in points, 0 when none: the bar keeps
  // that much more of the screen out of the camera's view, so no label stands under it.
  void SetStripPoints(float points);
  // The strip's height and the bar's with it, in screen pixels: the latter is the camera's
  // top inset.
  float StripPixels() const;
  float ReservedPixels() const;
  // Sizes the bar for the screen and leaves its strip out of the main
  // camera's view. Runs by itself when the screen changes.
  void Layout();

  // Design data: the bar's box (a direct child of the canvas) and the canvas.
  engine::RectTransform* bar = nullptr;
  const engine::Canvas* canvas = nullptr;

 protected:
  void Start() override { Layout(); }
  void LateUpdate() override;

 private:
  int width_ = -1;
  int height_ = -1;
  float pixelsPerPoint_ = -1.0f;
  float scale_ = -1.0f;
  float stripPoints_ = 0.0f;
  const void* camera_ = nullptr;  // the camera last told, compared only
};
