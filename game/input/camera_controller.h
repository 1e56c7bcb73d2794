#pragma once
#include <string_view>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {
class Camera;
class CameraRig;
class Transform;
class VirtualCamera;
}  // namespace engine

// Moves the view along the farm and switches the camera modes.
//
// The farm runs along world x. The in-game camera follows `cameraTarget`,
// which drags (Move) and flicks (Swipe) slide along x within the bounds; the
// target always stays on the x axis. Camera modes are the rig's triggers.
class CameraController : public engine::Component {
 public:
  static constexpr std::string_view InGameTrigger = "InGame";
  static constexpr std::string_view ShowExpansionTrigger = "ShowExpansion";
  static constexpr std::string_view AerialTrigger = "Aerial";

  // Set at design time.
  engine::CameraRig* cameraRig = nullptr;          // switches modes on the triggers above
  engine::VirtualCamera* inGameCamera = nullptr;   // its orthographic size scales drags
  engine::VirtualCamera* expansionCamera = nullptr;  // frames a given object
  engine::Camera* mainCamera = nullptr;
  engine::Camera* uiCamera = nullptr;
  engine::Transform* cameraTarget = nullptr;
  float movSpeed = 1.0f;         // multiplier of drag and swipe movement
  float swipeResistance = 5.0f;  // decay rate of a swipe, per second
  engine::Vec2 cameraMaxBounds{0.0f};  // only x is used
  engine::Vec2 cameraMinBounds{0.0f};  // only x is used

  static CameraController* Instance() { return instance_; }

  // Drags the target by `newPosition` screen pixels; ends a running glide.
  void Move(float newPosition);
  // Starts a glide with an initial `force` in screen pixels per frame; the
  // first step moves the target at once.
  void Swipe(float force);

  void ShowInGameCamera();
  void ShowAerialCamera();
  // Frames `target` with the expansion camera.
  void ShowTargetCamera(engine::Transform* target);
  // Kept for the farm switch; the view needs no reset.
  void ResetCamera() {}

  void SetMainCullingMask(int cullingMask);
  void ResetMainCullingMask();

  bool CanMove() const { return canMove_; }
  void SetCanMove(bool canMove) { canMove_ = canMove; }
  engine::Transform* CameraTarget() const { return cameraTarget; }
  engine::Camera* UICamera() const { return uiCamera; }
  bool IsGliding() const { return swipe_.IsRunning(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine SwipeRoutine(float force);
  float ViewSize() const;
  float Clamp(float x) const;
  void SetTargetX(float x);
  void FireTrigger(std::string_view trigger);

  static inline CameraController* instance_ = nullptr;
  int mainCullingMask_ = ~0;
  float screenSize_ = 1.0f;
  engine::RoutineHandle swipe_;
  bool canMove_ = true;
};
