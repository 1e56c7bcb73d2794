/*
 * Reduces one finger's touch to a tap, a camera drag or flick, or nothing. Update polls the touch
 * source each frame and acts on the touch's phase: Moved may lead to MoveCamera, while Ended goes
 * to OnEnded, which chooses between a tap and SwipeCamera. The pending handler and the two flags
 * carry the decision between frames, and Clear resets them on the first frame without touches.
 */
#include "game/input/input_manager.h"

#include "engine/app/engine.h"
#include "engine/audio/sounds.h"
#include "engine/camera/camera.h"
#include "engine/input/event_system.h"
#include "engine/input/touch_source.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "game/input/camera_controller.h"
#include "game/input/layer.h"

ITapHandler::~ITapHandler() {
  if (InputManager* input = InputManager::Instance(); input && input->CurrentTouchedObject() == this) {
    input->SetCurrentTouchedObject(nullptr);
  }
}

void InputManager::Awake() {
  instance_ = this;
  engine::Engine::Current().Touch().SetMultiTouchEnabled(true);
}

void InputManager::Start() { camera_ = engine::Camera::Main(); }

void InputManager::OnDestroy() {
  // A newer manager may have taken the slot in its Awake; it keeps it.
  if (instance_ == this) instance_ = nullptr;
}

void InputManager::Clear() {
  currentTouchedObject_ = nullptr;
  isPointingOverUIElement_ = false;
  isMovingCamera_ = false;
}

bool InputManager::CanTouchObject() { return !IsPointerOverUIElement(); }

bool InputManager::IsPointerOverUIElement() {
  engine::Engine& engine = engine::Engine::Current();
  RayCasts.clear();
  engine.Events().RaycastAll(engine.Touch().PointerPosition(), RayCasts);
  for (const engine::RaycastResult& hit : RayCasts) {
    if (hit.layer != Layer::UI) continue;
    // The bar at the top catches taps but not drags: one that starts on it still slides the view.
    const auto* graphic = hit.gameObject ? hit.gameObject->GetComponent<engine::Graphic>() : nullptr;
    // Skips only this hit: another UI element under the same point still counts.
    if (graphic && graphic->PassesDrags()) continue;
    return true;
  }
  return false;
}

float InputManager::CameraAspect() const {
  if (camera_) return camera_->Aspect();
  const int h = engine::Screen::Height();
  return h > 0 ? static_cast<float>(engine::Screen::Width()) / static_cast<float>(h) : 1.0f;
}

void InputManager::Update() {
  const engine::TouchSource& source = engine::Engine::Current().Touch();
  const int count = source.ActiveCount();
  if (count == 0) {
    // Between touches: nothing of the last one may carry into the next, even
    // when it ended while a second finger was down.
    Clear();
    return;
  }
  // The state is kept, not cleared, so a drag can go on once one finger is left.
  if (count != 1) return;

  const engine::Touch& touch = *source.FirstActive();
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      if (IsPointerOverUIElement()) isPointingOverUIElement_ = true;
      // The pending handler is left alone here, as its pointer-down may have registered it
      // already.
      startTouchTime_ = touch.time;
      break;
    case engine::TouchPhase::Moved: {
      if (isPointingOverUIElement_) break;
      const float d = glm::distance(touch.startPosition, touch.position);
      // At aspect 0.5 a drag needs 60 pixels (60 × 0.5 = 30), at aspect 2 only 15.
      if (d * CameraAspect() < MagnitudeCameraMove) break;
      MoveCamera(touch);
      currentTouchedObject_ = nullptr;  // a drag cancels the pending tap
      break;
    }
    case engine::TouchPhase::Stationary:
      break;
    case engine::TouchPhase::Canceled:
      currentTouchedObject_ = nullptr;
      isMovingCamera_ = false;
      break;
    case engine::TouchPhase::Ended:
      OnEnded(touch);
      currentTouchedObject_ = nullptr;
      isMovingCamera_ = false;
      break;
  }
}

void InputManager::OnEnded(const engine::Touch& touch) {
  if (isPointingOverUIElement_) return;
  const bool isShort = touch.time - startTouchTime_ < static_cast<double>(settings.defaultTapTime);
  bool tap = false;
  // A touch the source calls a tap never flicks the camera; if it dragged, the handler is already
  // null and nothing happens.
  if (touch.isTap) {
    tap = true;
  } else if (isMovingCamera_) {
    SwipeCamera(touch);
  } else {
    // With the default 0.5 s, a release after 0.4 s is a tap and one after 0.5 s is not.
    tap = isShort;
  }
  if (tap && currentTouchedObject_) {
    engine::audio::Sounds::Play(engine::audio::Effect::Tap);
    currentTouchedObject_->OnTap();
  }
}

float InputManager::AlongLine(const engine::Vec2& delta) {
  // Up a portrait screen, across a landscape one: where the line's far end lies.
  const CameraController* camera = CameraController::Instance();
  // A delta of (3, 4) gives 4 on a portrait screen and 3 on a landscape one.
  return camera ? glm::dot(delta, camera->LineAxis()) : delta.y;
}

void InputManager::MoveCamera(const engine::Touch& touch) {
  isMovingCamera_ = true;
  // Negated so the target moves against the finger and the farm appears to follow it.
  if (CameraController* camera = CameraController::Instance()) camera->Move(-AlongLine(touch.delta));
}

void InputManager::SwipeCamera(const engine::Touch& touch) {
  const float y = AlongLine(touch.delta);
  // Squared so both directions pass: 3 pixels (9) is dropped, -4 (16) flicks.
  if (y * y < MinSwipeForce) return;
  if (CameraController* camera = CameraController::Instance()) camera->Swipe(-y);
}
