/*
 * Scrolls the view by moving a target along x between two bounds, and changes views by firing
 * triggers on the camera rig. Move shifts the target directly, while Swipe starts a routine that
 * glides it with a fading force; both go through SetTargetX, and either one ends a glide already
 * running.
 */
#include "game/input/camera_controller.h"

#include <algorithm>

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
