/*
 * Keeps the list of enabled cameras and converts between world space and screen pixels for an
 * orthographic view. The projection and both point conversions use the same half extents:
 * orthographicSize_ upwards, and that times Aspect sideways. Screen y grows upwards from the
 * bottom, so topInset_ shortens the view from above.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/engine.h"

namespace engine {

namespace {
// Enabled cameras in the order they were enabled.
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

// Covers a camera destroyed while still listed; after OnDisable there is nothing left to erase.
Camera::~Camera() { std::erase(Registry(), this); }

void Camera::OnEnable() { Registry().push_back(this); }

void Camera::OnDisable() { std::erase(Registry(), this); }

Camera* Camera::Main() {
  if (!Engine::HasCurrent()) return nullptr;
  const Scene* scene = &Engine::Current().GetScene();
  for (Camera* c : Registry()) {
    // The list is shared by the whole process, so cameras of another engine's scene are passed
    // over.
    if (c->taggedMain_ && &c->gameObject().GetScene() == scene && !c->gameObject().IsDestroyed()) return c;
  }
  return nullptr;
}

float Camera::PixelWidth() const { return static_cast<float>(Screen::Width()); }
// With height 1920 and inset 120 this is 1800; an inset of 1920 leaves 1.
float Camera::PixelHeight() const {
  const float h = static_cast<float>(Screen::Height());
  // The view keeps at least a pixel whatever the bar asks for.
  return std::max(h - topInset_, std::min(h, 1.0f));
}

float Camera::Aspect() const {
  const float h = PixelHeight();
  return h > 0.0f ? PixelWidth() / h : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  const Mat4 world = glm::translate(Mat4(1.0f), transform().Position()) * glm::mat4_cast(transform().Rotation());
  // Our objects look along +z; flip z so the view space looks down -z.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
  const float halfH = orthographicSize_;
  const float halfW = halfH * Aspect();
  return glm::ortho(-halfW, halfW, -halfH, halfH, near_, far_);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 rel = world - transform().Position();
  const Quat rot = transform().Rotation();
  const float halfH = orthographicSize_;
  const float halfW = halfH * Aspect();
  const float x = glm::dot(rel, rot * Vec3(1, 0, 0)) / halfW;  // -1 .. 1 across the view
  const float y = glm::dot(rel, rot * Vec3(0, 1, 0)) / halfH;
  const float depth = glm::dot(rel, rot * Vec3(0, 0, 1));
  // With size 5 and aspect 0.6, halfW is 3, so a point 1.5 to the right has x 0.5 and lands at
  // pixel 810 of 1080.
  return Vec3((x * 0.5f + 0.5f) * PixelWidth(), (y * 0.5f + 0.5f) * PixelHeight(), depth);
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  const Quat rot = transform().Rotation();
  const float halfH = orthographicSize_;
  const float halfW = halfH * Aspect();
  // Undoes WorldToScreenPoint: pixel 810 of 1080 gives 0.5, times halfW 3 is 1.5. The floor of 1
  // avoids dividing by zero.
  const float x = (screen.x / std::max(PixelWidth(), 1.0f) * 2.0f - 1.0f) * halfW;
  const float y = (screen.y / std::max(PixelHeight(), 1.0f) * 2.0f - 1.0f) * halfH;
  const Vec3 forward = glm::normalize(rot * Vec3(0, 0, 1));
  Ray ray;
  // Starts on the near plane; the view is orthographic, so the pixel moves the origin and never
  // the direction.
  ray.origin = transform().Position() + rot * Vec3(x, y, 0.0f) + forward * near_;
  ray.direction = forward;
  return ray;
}

}  // namespace engine
