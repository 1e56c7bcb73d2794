#pragma once
#include "engine/camera/ray.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "engine/scene/math.h"

namespace engine {

// An orthographic camera on its object's transform: it looks along the
// transform's forward (+z), with the transform's up as screen up. Its pixel
// rect is the screen (Screen::Width() x Screen::Height()), origin at the
// bottom-left, y up, less a strip along the top edge that an interface bar
// may keep for itself (TopInset): the view then starts below the bar.
class Camera : public Component {
 public:
  ~Camera() override;

  // Half the view height, in world units.
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  // Layers this camera draws and raycasts into.
  int CullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  // Tagged main: Camera::Main() picks the first enabled camera so tagged.
  bool TaggedMain() const { return taggedMain_; }
  void SetTaggedMain(bool main) { taggedMain_ = main; }

  // Pixels along the screen's top edge the view leaves out (0 by default).
  float TopInset() const { return topInset_; }
  void SetTopInset(float pixels) { topInset_ = pixels > 0.0f ? pixels : 0.0f; }

  // Width / height of the view.
  float Aspect() const;
  float PixelWidth() const;
  float PixelHeight() const;

  // World to view space: right-handed, the camera looking down -z (the usual
  // convention of GPU projection matrices).
  Mat4 ViewMatrix() const;
  // View to clip space, depth from -1 (near) to 1 (far).
  Mat4 ProjectionMatrix() const;

  // Screen pixels of a world point; z is its depth in world units in front
  // of the camera.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // The ray through a screen pixel, starting on the near plane and running
  // along the camera's forward.
  Ray ScreenPointToRay(const Vec2& screen) const;

  // The first enabled camera tagged main in the current engine's scene.
  static Camera* Main();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float orthographicSize_ = 5.0f;
  float topInset_ = 0.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  int cullingMask_ = LayerMask::kEverything;
  bool taggedMain_ = false;
};

}  // namespace engine
