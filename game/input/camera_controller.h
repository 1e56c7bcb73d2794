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

  // How the in-game view fits the screen, when `fitScreen` is set: on a
  // portrait screen the line runs up it, `portraitSize` high (half the view,
  // world units), zoomed out on a narrow screen until `minHalfWidth` shows
  // on each side of the line; on a landscape screen the line runs across it
  // at the scale the same device shows in portrait (never more than
  // `maxPointsPerUnit` points a world unit, so a wide desktop window shows
  // more of the farm rather than a bigger one). The expansion and aerial
  // views turn with it.
  struct ScreenFit {
    float portraitSize = 16.0f;
    float minHalfWidth = 9.3f;
    float maxPointsPerUnit = 30.0f;
    float pitch = 40.0f;
    float distance = 30.0f;
    // Across the screen the view looks this far past the line (world +z),
    // where the label cards stand, so the road runs along the bottom.
    float acrossLookZ = 2.2f;
  };
  bool fitScreen = false;
  ScreenFit screenFit;
  engine::VirtualCamera* aerialCamera = nullptr;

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
  // Brings the view to the start of the line at once (a glide under way stops): where a farm
  // just entered is first seen.
  void ShowLineStart();

  void SetMainCullingMask(int cullingMask);
  void ResetMainCullingMask();

  bool CanMove() const { return canMove_; }
  void SetCanMove(bool canMove) { canMove_ = canMove; }
  engine::Transform* CameraTarget() const { return cameraTarget; }
  engine::Camera* UICamera() const { return uiCamera; }
  bool IsGliding() const { return swipe_.IsRunning(); }

  // The line of sites runs across the screen (a landscape screen, with
  // `fitScreen`) rather than up it.
  bool LineAcross() const { return across_; }
  // The screen direction in which world +x (the line's far end) lies: up a
  // portrait screen, right across a landscape one. A drag along it slides
  // the view along the line.
  engine::Vec2 LineAxis() const { return across_ ? engine::Vec2(1.0f, 0.0f) : engine::Vec2(0.0f, 1.0f); }
  // The in-game view's half height for a width x height screen whose top
  // `inset` pixels a bar keeps, at `pixelsPerPoint`; and whether the line
  // runs across it.
  static float FitSize(const ScreenFit& fit, float width, float height, float inset, float pixelsPerPoint);
  // Fits the view to the screen now (it also does so by itself each frame
  // the screen changes).
  void FitToScreen();
  // Of the camera's top inset, the pixels a strip hanging under the bar takes (the goal
  // strip): an upright view gives them up at the farm's scale, so it shows a little less of
  // the line rather than a smaller farm; a turned one draws the same depth of the farm a little
  // smaller under them.
  void SetStripPixels(float pixels) { stripPixels_ = pixels > 0.0f ? pixels : 0.0f; }

  // Glides the view along the line until world x `x` stands in the middle
  // of the screen (within the bounds); a drag takes over at once.
  void Focus(float x);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine SwipeRoutine(float force);
  float ViewSize() const;
  float Clamp(float x) const;
  void SetTargetX(float x);
  void FireTrigger(std::string_view trigger);
  engine::Routine FocusRoutine(float x);
  void LateUpdate() override;

  static inline CameraController* instance_ = nullptr;
  int mainCullingMask_ = ~0;
  float screenSize_ = 1.0f;
  engine::RoutineHandle swipe_;
  bool canMove_ = true;
  bool across_ = false;
  float stripPixels_ = 0.0f;
  // The screen the view was last fitted to.
  float fitWidth_ = -1.0f, fitHeight_ = -1.0f, fitInset_ = -1.0f, fitPixelsPerPoint_ = -1.0f;
};
