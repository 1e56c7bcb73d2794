#include "game/ui/ui_hud_bar.h"

#include <algorithm>

#include "engine/app/screen.h"
#include "engine/camera/camera.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/input/camera_controller.h"
#include "game/ui/ui_panel_layout.h"

float UIHudBar::HeightPoints() const {
  const float ppp = engine::Screen::PixelsPerPoint();
  if (UIPanelLayout::Turned() || ppp <= 0.0f) return kHeightPoints;
  return std::min(kHeightPoints, kMaxShareOfHeight * static_cast<float>(engine::Screen::Height()) / ppp);
}

float UIHudBar::HeightPixels() const { return HeightPoints() * engine::Screen::PixelsPerPoint(); }

// The strip hangs in the bar's units, so it shrinks with the bar.
float UIHudBar::StripPixels() const {
  return stripPoints_ * HeightPoints() / kHeightPoints * engine::Screen::PixelsPerPoint();
}

float UIHudBar::ReservedPixels() const { return HeightPixels() + StripPixels(); }

void UIHudBar::SetStripPoints(float points) {
  if (points == stripPoints_) return;
  stripPoints_ = points;
  Layout();
}

void UIHudBar::LateUpdate() {
  // Only a change of screen, density, canvas scale or camera needs a new layout.
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  if (engine::Screen::Width() == width_ && engine::Screen::Height() == height_ &&
      engine::Screen::PixelsPerPoint() == pixelsPerPoint_ && scale == scale_ && engine::Camera::Main() == camera_) {
    return;
  }
  Layout();
}

void UIHudBar::Layout() {
  width_ = engine::Screen::Width();
  height_ = engine::Screen::Height();
  pixelsPerPoint_ = engine::Screen::PixelsPerPoint();
  scale_ = canvas ? canvas->ScaleFactor() : 1.0f;
  engine::Camera* camera = engine::Camera::Main();
  camera_ = camera;
  if (CameraController* controller = CameraController::Instance()) controller->SetStripPixels(StripPixels());
  if (camera) camera->SetTopInset(ReservedPixels());
  if (!bar || scale_ <= 0.0f) return;
  // The bar's own units are points, kHeightPoints high (what its money
  // counter and gear are laid out in): scaled from the canvas's layout units
  // to the bar's height now, a full screen wide, hanging from the top edge.
  const float shrink = HeightPoints() / kHeightPoints;
  const float k = pixelsPerPoint_ * shrink / scale_;
  bar->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
  bar->SetPivot({0.0f, 1.0f});
  bar->SetAnchoredPosition({0.0f, 0.0f});
  bar->SetSizeDelta({static_cast<float>(width_) / (pixelsPerPoint_ * shrink), kHeightPoints});
  bar->transform().SetLocalScale(engine::Vec3(k, k, 1.0f));
}
