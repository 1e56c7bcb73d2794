#include "game/input/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/app/screen.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_rig.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"

void CameraController::Awake() {
  instance_ = this;
  // The longer side is used, so drag scaling is the same in portrait and landscape.
  screenSize_ = static_cast<float>(std::max(engine::Screen::Width(), engine::Screen::Height()));
  if (mainCamera) mainCullingMask_ = mainCamera->CullingMask();
}

float CameraController::FitSize(const ScreenFit& fit, float width, float height, float inset, float pixelsPerPoint) {
  const auto portraitSize = [&fit](float w, float viewHeight) {
    // Zoomed out on a narrow screen so the farm's width always shows.
    return w > 0.0f && viewHeight > 0.0f ? std::max(fit.portraitSize, fit.minHalfWidth * viewHeight / w) : fit.portraitSize;
  };
  const float viewHeight = std::max(height - inset, 1.0f);
  if (width <= height) return portraitSize(width, viewHeight);
  // Landscape: the scale the same device shows held upright (its sides
  // swapped, the bar as high), no larger than the cap.
  const float uprightView = std::max(width - inset, 1.0f);
  float pixelsPerUnit = uprightView / (2.0f * portraitSize(height, uprightView));
  pixelsPerUnit = std::min(pixelsPerUnit, fit.maxPointsPerUnit * pixelsPerPoint);
  return viewHeight / (2.0f * pixelsPerUnit);
}

void CameraController::FitToScreen() {
  const float w = static_cast<float>(engine::Screen::Width());
  const float h = static_cast<float>(engine::Screen::Height());
  const float inset = mainCamera ? mainCamera->TopInset() : 0.0f;
  const float ppp = engine::Screen::PixelsPerPoint();
  fitWidth_ = w;
  fitHeight_ = h;
  fitInset_ = inset;
  fitPixelsPerPoint_ = ppp;
  across_ = w > h;
  // Held upright the line's far end is at the top; turned, at the right.
  const float yaw = across_ ? 0.0f : 90.0f;
  // Fitted as with the bar alone. Upright, the view is then cut to what the strip leaves at
  // the same scale (the line runs on past the top edge); turned, the labels stand along the
  // top edge, so the same depth of the farm is drawn a little smaller under the strip.
  const float barInset = std::max(inset - stripPixels_, 0.0f);
  const float cut = across_ ? 1.0f : std::max(h - inset, 1.0f) / std::max(h - barInset, 1.0f);
  const float size = FitSize(screenFit, w, h, barInset, ppp) * cut;
  const engine::Vec3 look(0.0f, 0.0f, across_ ? screenFit.acrossLookZ : 0.0f);
  if (inGameCamera) {
    inGameCamera->SetOrbit(screenFit.pitch, yaw, screenFit.distance);
    inGameCamera->SetFollowOffset(inGameCamera->FollowOffset() + look);
    inGameCamera->SetOrthographicSize(size);
  }
  if (expansionCamera) {
    expansionCamera->SetOrbit(screenFit.pitch, yaw, screenFit.distance);
    expansionCamera->SetFollowOffset(expansionCamera->FollowOffset() + look);
    expansionCamera->SetOrthographicSize(size * 0.75f);
  }
  if (aerialCamera) {
    aerialCamera->SetOrbit(60.0f, yaw, 40.0f);
    aerialCamera->SetFollowOffset(aerialCamera->FollowOffset() + look);
    aerialCamera->SetOrthographicSize(size * 1.875f);
  }
}

void CameraController::LateUpdate() {
  if (!fitScreen) return;
  // Only a change of screen, density or bar needs a new fit.
  const float inset = mainCamera ? mainCamera->TopInset() : 0.0f;
  if (static_cast<float>(engine::Screen::Width()) == fitWidth_ &&
      static_cast<float>(engine::Screen::Height()) == fitHeight_ && inset == fitInset_ &&
      engine::Screen::PixelsPerPoint() == fitPixelsPerPoint_) {
    return;
  }
  FitToScreen();
  // A turned screen shows the same place at once, not after a blend.
  if (cameraRig) cameraRig->SnapToActive();
}

void CameraController::Focus(float x) {
  if (!cameraTarget) return;
  if (swipe_.IsRunning()) StopRoutine(swipe_);
  swipe_ = StartRoutine(FocusRoutine(Clamp(x)));
}

engine::Routine CameraController::FocusRoutine(float x) {
  // Eased over about half a second; the last step lands exactly.
  for (int i = 0; i < 120; ++i) {
    if (!cameraTarget) co_return;
    const float from = cameraTarget->Position().x;
    const float step = (x - from) * std::min(1.0f, 10.0f * engine::Time::DeltaTime());
    if (std::abs(x - from) < 0.02f) break;
    SetTargetX(from + step);
    co_await engine::NextFrame();
  }
  if (cameraTarget) SetTargetX(x);
}

void CameraController::Start() {
  if (fitScreen) {
    FitToScreen();
    if (cameraRig) cameraRig->SnapToActive();
  }
}

void CameraController::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

float CameraController::ViewSize() const {
  if (inGameCamera) return inGameCamera->OrthographicSize();
  // With no camera the size is 0, which makes drags and swipes move nothing.
  return mainCamera ? mainCamera->OrthographicSize() : 0.0f;
}

float CameraController::Clamp(float x) const {
  if (x < cameraMinBounds.x) return cameraMinBounds.x;
  if (x > cameraMaxBounds.x) return cameraMaxBounds.x;
  return x;
}

// Callers must have checked cameraTarget; y and z are reset to 0 on each move.
void CameraController::SetTargetX(float x) { cameraTarget->SetPosition(engine::Vec3(Clamp(x), 0.0f, 0.0f)); }

void CameraController::Move(float newPosition) {
  if (!canMove_ || !cameraTarget) return;
  // A glide left running would keep pushing the target against the new drag.
  if (swipe_.IsRunning()) StopRoutine(swipe_);
  swipe_.Reset();
  // Pixels become world units: with a view size of 10, a 1920-pixel screen and movSpeed 1, a value
  // of 192 shifts the target by 1.
  SetTargetX(cameraTarget->Position().x + ViewSize() * newPosition / screenSize_ * movSpeed);
}

void CameraController::Swipe(float force) {
  if (!canMove_ || !cameraTarget) return;
  if (swipe_.IsRunning()) StopRoutine(swipe_);
  swipe_ = StartRoutine(SwipeRoutine(force));
}

engine::Routine CameraController::SwipeRoutine(float force) {
  float f = force * ViewSize() / screenSize_;
  // Squaring covers both directions; the glide ends once the step is 0.1 or less either way.
  while (f * f > 0.01f) {
    // The target is tested again each frame, since it may be gone after a wait.
    if (!cameraTarget) co_return;
    SetTargetX(cameraTarget->Position().x + f * movSpeed);
    // Never let one long frame flip or grow the glide: a decay of more than
    // the whole force simply ends it.
    f -= f * std::min(1.0f, swipeResistance * engine::Time::DeltaTime());
    co_await engine::NextFrame();
  }
}

void CameraController::FireTrigger(std::string_view trigger) {
  if (cameraRig) cameraRig->SetTrigger(trigger);
}

void CameraController::ShowInGameCamera() { FireTrigger(InGameTrigger); }

void CameraController::ShowLineStart() {
  if (swipe_.IsRunning()) StopRoutine(swipe_);
  swipe_.Reset();
  if (cameraTarget) SetTargetX(0.0f);
}

void CameraController::ShowAerialCamera() { FireTrigger(AerialTrigger); }

void CameraController::ShowTargetCamera(engine::Transform* target) {
  // The follow target is set first, so the expansion view already has its subject when the trigger
  // fires.
  if (expansionCamera) expansionCamera->SetFollow(target);
  FireTrigger(ShowExpansionTrigger);
}

void CameraController::SetMainCullingMask(int cullingMask) {
  if (mainCamera) mainCamera->SetCullingMask(cullingMask);
}

void CameraController::ResetMainCullingMask() { SetMainCullingMask(mainCullingMask_); }
