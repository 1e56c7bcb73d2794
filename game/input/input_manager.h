#pragma once
#include <vector>

#include "engine/input/pointer_events.h"
#include "engine/scene/component.h"

namespace engine {
class Camera;
struct Touch;
}  // namespace engine

// Something in the world that a tap acts on. It registers itself with
// InputManager on its pointer-down; the tap itself is decided by InputManager.
// A handler that dies while registered is forgotten, so a tap never reaches
// a freed object.
class ITapHandler {
 public:
  virtual ~ITapHandler();
  virtual void OnTap() = 0;
};

// Design data of the touch input.
struct TouchInputSettings {
  // A touch released sooner than this (seconds) after it began may be a tap.
  float defaultTapTime = 0.5f;
};

// Reads the one-finger touch each frame and routes it: a tap on the
// registered tappable object, a drag or a flick of the camera, or nothing when
// the touch began over the user interface. Two or more fingers are ignored.
class InputManager : public engine::Component {
 public:
  // Smallest square of the last vertical delta (pixels²) that flicks the camera.
  static constexpr float MinSwipeForce = 10.0f;
  // Distance from the start point (pixels × camera aspect) before a drag.
  static constexpr float MagnitudeCameraMove = 30.0f;

  TouchInputSettings settings;  // set at design time

  // Hits of the last UI test; one list reused by every test.
  static inline std::vector<engine::RaycastResult> RayCasts;

  static InputManager* Instance() { return instance_; }

  // True when the pointer is not over a UI-layer element. Tappable objects
  // ask this in their pointer-down before registering.
  bool CanTouchObject();

  // Forgets the current touch: no pending tap, no drag, not over the UI.
  void Clear();

  ITapHandler* CurrentTouchedObject() const { return currentTouchedObject_; }
  void SetCurrentTouchedObject(ITapHandler* handler) { currentTouchedObject_ = handler; }
  const TouchInputSettings& Settings() const { return settings; }

  bool IsPointingOverUIElement() const { return isPointingOverUIElement_; }
  bool IsMovingCamera() const { return isMovingCamera_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool IsPointerOverUIElement();
  void OnEnded(const engine::Touch& touch);
  // A finger's movement along the line of sites on screen, in pixels.
  static float AlongLine(const engine::Vec2& delta);
  void MoveCamera(const engine::Touch& touch);
  void SwipeCamera(const engine::Touch& touch);
  float CameraAspect() const;

  static inline InputManager* instance_ = nullptr;
  engine::Camera* camera_ = nullptr;
  bool isPointingOverUIElement_ = false;
  bool isMovingCamera_ = false;
  double startTouchTime_ = 0.0;
  ITapHandler* currentTouchedObject_ = nullptr;
};
