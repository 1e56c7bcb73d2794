#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {

// Where a camera stands and how much it sees.
struct CameraPose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float orthographicSize = 5.0f;
};

namespace detail {
// Put on a followed object so that followers hear of its destruction before
// it is freed.
class FollowAnchor : public Component {
 public:
  Event<> destroying;

 protected:
  void OnDestroy() override { destroying.Invoke(); }
};
}  // namespace detail

// A camera pose the rig can move the main camera to. With a follow target it
// stands at the target's world position plus `FollowOffset`; without one, at
// its own transform's position. It looks along its fixed rotation when one is
// set, else along its own transform's rotation.
//
// The in-game view of the farm (which runs along world x) uses
// SetOrbit(40, 90, 30): pitched 40 degrees down, yawed so world +x runs up a
// portrait screen, so a vertical drag slides the view along the farm.
class VirtualCamera : public Component {
 public:
  VirtualCamera();
  ~VirtualCamera() override;

  Transform* Follow() const { return follow_; }
  // Follows `target` (nullptr: none). The follow ends by itself when the
  // target's object is destroyed.
  void SetFollow(Transform* target);
  const Vec3& FollowOffset() const { return offset_; }
  void SetFollowOffset(const Vec3& offset) { offset_ = offset; }
  // Fixed rotation in Euler degrees (x pitch, y yaw, z roll).
  void SetRotationEuler(const Vec3& degrees);
  void ClearFixedRotation() { hasRotation_ = false; }
  // Looks at the follow point from `distance` away, pitched down `pitch`
  // degrees and turned `yaw` degrees about the world up.
  void SetOrbit(float pitch, float yaw, float distance);

  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  // Among cameras that no trigger selected, the highest priority wins.
  int Priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }

  CameraPose Pose() const;

  // Identity for holders that must tell a live camera from a freed one.
  std::uint64_t Id() const { return id_; }
  // The camera with this id, if it still exists.
  static VirtualCamera* FindLive(const VirtualCamera* camera, std::uint64_t id);
  static const std::vector<VirtualCamera*>& All();

 private:
  Transform* follow_ = nullptr;
  Subscription followWatch_;
  Vec3 offset_{0.0f};
  Quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool hasRotation_ = false;
  float orthographicSize_ = 5.0f;
  int priority_ = 10;
  std::uint64_t id_;
};

// Moves the main camera to the active virtual camera each LateUpdate. Named
// triggers ("InGame", "ShowExpansion", "Aerial" in the game) select the
// virtual camera the game bound to them; before any trigger, or when the
// selected camera is gone or inactive, the highest-priority active virtual
// camera of the scene is used. A change of camera blends over BlendTime()
// seconds of real time (0: cut).
class CameraRig : public Component {
 public:
  void SetTriggerCamera(std::string_view trigger, VirtualCamera* camera);
  // Selects the camera bound to `trigger`; an unknown trigger is logged and
  // ignored.
  void SetTrigger(std::string_view trigger);
  const std::string& ActiveTrigger() const { return activeTrigger_; }
  VirtualCamera* ActiveCamera() const;

  float BlendTime() const { return blendTime_; }
  void SetBlendTime(float seconds) { blendTime_ = seconds; }
  bool IsBlending() const { return blending_; }
  // Puts the main camera on the active pose now, ending any blend.
  void SnapToActive();

 protected:
  void LateUpdate() override;

 private:
  struct Binding {
    std::string trigger;
    VirtualCamera* camera = nullptr;
    std::uint64_t id = 0;
  };
  void Apply(bool snap, float dt);

  std::vector<Binding> bindings_;
  std::string activeTrigger_;
  VirtualCamera* selected_ = nullptr;
  std::uint64_t selectedId_ = 0;
  std::uint64_t shownId_ = 0;  // camera the main camera was last moved to
  float blendTime_ = 0.4f;
  float blendElapsed_ = 0.0f;
  bool blending_ = false;
  CameraPose blendFrom_;
};

}  // namespace engine
