/*
 * Virtual cameras enter a shared list on construction and leave it on destruction, and the rig
 * checks its stored pointers against that list before using them. Setting a trigger only records a
 * selection; nothing moves until Apply runs, from LateUpdate or SnapToActive. Apply resolves the
 * selection, takes the camera's pose and writes position, rotation and size to the main camera,
 * either directly or through a blend from where the main camera stood.
 */
#include "engine/camera/camera_rig.h"

#include <algorithm>

#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/camera/camera.h"

namespace engine {

namespace {
std::vector<VirtualCamera*>& LiveCameras() {
  static std::vector<VirtualCamera*> cameras;
  return cameras;
}
std::uint64_t g_nextId = 0;

// Eases in and out: 0.1 s into a 0.4 s blend, t = 0.25 gives about 0.156. The clamp stops a long
// frame from overshooting the target.
float SmoothStep(float t) {
  t = Clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}
}  // namespace

// Ids start at 1, which leaves 0 to mean "no camera" in bindings and in shownId_.
VirtualCamera::VirtualCamera() : id_(++g_nextId) { LiveCameras().push_back(this); }

VirtualCamera::~VirtualCamera() { std::erase(LiveCameras(), this); }

const std::vector<VirtualCamera*>& VirtualCamera::All() { return LiveCameras(); }

// The pointer is only compared until a live entry matches, so a freed camera may be passed. The id
// tells it from a newer camera allocated at the same address.
VirtualCamera* VirtualCamera::FindLive(const VirtualCamera* camera, std::uint64_t id) {
  if (!camera) return nullptr;
  for (VirtualCamera* c : LiveCameras()) {
    if (c == camera && c->id_ == id) return c;
  }
  return nullptr;
}

void VirtualCamera::SetFollow(Transform* target) {
  // Dropped first, so that the old target's destruction cannot clear the new follow.
  followWatch_.Reset();
  follow_ = nullptr;
  if (!target || target->gameObject().IsDestroyed()) return;
  GameObject& obj = target->gameObject();
  auto* anchor = obj.GetComponent<detail::FollowAnchor>();
  if (!anchor) anchor = obj.AddComponent<detail::FollowAnchor>();
  follow_ = target;
  followWatch_ = anchor->destroying.Subscribe([this] { follow_ = nullptr; });
}

void VirtualCamera::SetRotationEuler(const Vec3& degrees) {
  rotation_ = EulerToQuat(degrees);
  hasRotation_ = true;
}

void VirtualCamera::SetOrbit(float pitch, float yaw, float distance) {
  SetRotationEuler(Vec3(pitch, yaw, 0.0f));
  // Needs the rotation set just above: stepping back against its forward keeps the follow point in
  // the view's centre. With pitch and yaw 0 and distance 30 the offset is (0, 0, -30).
  offset_ = -(rotation_ * Vec3(0, 0, 1)) * distance;
}

CameraPose VirtualCamera::Pose() const {
  CameraPose p;
  p.position = follow_ ? follow_->Position() + offset_ : transform().Position();
  p.rotation = hasRotation_ ? rotation_ : transform().Rotation();
  p.orthographicSize = orthographicSize_;
  return p;
}

void CameraRig::SetTriggerCamera(std::string_view trigger, VirtualCamera* camera) {
  for (Binding& b : bindings_) {
    if (b.trigger == trigger) {
      b.camera = camera;
      b.id = camera ? camera->Id() : 0;
      return;
    }
  }
  bindings_.push_back(Binding{std::string(trigger), camera, camera ? camera->Id() : 0});
}

void CameraRig::SetTrigger(std::string_view trigger) {
  for (const Binding& b : bindings_) {
    if (b.trigger == trigger) {
      activeTrigger_ = b.trigger;
      // Copied from the binding: rebinding this trigger later has no effect until it is set again.
      selected_ = b.camera;
      selectedId_ = b.id;
      return;
    }
  }
  Log::Warning("camera rig: no camera for trigger " + std::string(trigger));
}

VirtualCamera* CameraRig::ActiveCamera() const {
  VirtualCamera* chosen = VirtualCamera::FindLive(selected_, selectedId_);
  if (chosen && chosen->IsActiveAndEnabled() && !chosen->gameObject().IsDestroyed()) return chosen;
  chosen = nullptr;
  for (VirtualCamera* c : VirtualCamera::All()) {
    if (&c->gameObject().GetScene() != &gameObject().GetScene()) continue;
    if (!c->IsActiveAndEnabled() || c->gameObject().IsDestroyed()) continue;
    // Strictly greater, so among equal priorities the camera constructed first wins.
    if (!chosen || c->Priority() > chosen->Priority()) chosen = c;
  }
  return chosen;
}

void CameraRig::SnapToActive() { Apply(true, 0.0f); }

void CameraRig::LateUpdate() { Apply(false, Time::UnscaledDeltaTime()); }

void CameraRig::Apply(bool snap, float dt) {
  Camera* cam = Camera::Main();
  const VirtualCamera* vc = ActiveCamera();
  if (!cam || !vc) return;
  Transform& t = cam->transform();
  if (vc->Id() != shownId_) {
    // A new camera: cut on the first pose, blend afterwards.
    const bool cut = snap || shownId_ == 0 || blendTime_ <= 0.0f;
    shownId_ = vc->Id();
    blending_ = !cut;
    blendElapsed_ = 0.0f;
    // Taken from the main camera itself, so a change in the middle of a blend goes on from the
    // present view without a jump.
    blendFrom_ = CameraPose{t.Position(), t.Rotation(), cam->OrthographicSize()};
  } else if (snap) {
    blending_ = false;
  }
  // Read anew each frame, so a blend homes in on a follow target that is still moving.
  const CameraPose target = vc->Pose();
  if (blending_) {
    blendElapsed_ += dt;
    const float k = SmoothStep(blendElapsed_ / blendTime_);
    t.SetPosition(glm::mix(blendFrom_.position, target.position, k));
    t.SetRotation(glm::slerp(blendFrom_.rotation, target.rotation, k));
    cam->SetOrthographicSize(glm::mix(blendFrom_.orthographicSize, target.orthographicSize, k));
    if (blendElapsed_ >= blendTime_) blending_ = false;
    return;
  }
  t.SetPosition(target.position);
  t.SetRotation(target.rotation);
  cam->SetOrthographicSize(target.orthographicSize);
}

}  // namespace engine
