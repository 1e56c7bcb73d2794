#include "game/ui/label_card.h"

#include "engine/scene/transform.h"
#include "game/input/camera_controller.h"

namespace {

bool LineAcrossNow() {
  const CameraController* camera = CameraController::Instance();
  return camera && camera->LineAcross();
}

}  // namespace

void LabelCard::Start() { Turn(LineAcrossNow()); }

void LabelCard::LateUpdate() {
  const bool across = LineAcrossNow();
  if (!placed_ || across != across_) Turn(across);
}

void LabelCard::Turn(bool lineAcross) {
  across_ = lineAcross;
  placed_ = true;
  engine::Transform& t = transform();
  if (!lineAcross) {
    // Up the screen, +z is the screen's left: the card's right edge on the site's edge.
    t.SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalPosition(attach + engine::Vec3(0.0f, 0.0f, width * 0.5f));
  } else {
    // Across the screen, +z is up it: turned a quarter about the vertical,
    // the card's bottom edge on the site's edge.
    t.SetLocalRotation(engine::EulerToQuat(engine::Vec3(0.0f, -90.0f, 0.0f)));
    t.SetLocalPosition(acrossAttach + engine::Vec3(0.0f, 0.0f, height * 0.5f * Depth));
  }
}
