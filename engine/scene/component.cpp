/*
 * Turns enable, ticking and routine requests into calls on the owner's scene and the engine's
 * scheduler. enableNotified_ pairs the callbacks: OnEnable goes out when it turns true and
 * OnDisable when it turns false, so repeated changes send no duplicates. Routines are started with
 * the component as owner, which lets StopAllRoutines find them.
 */
#include "engine/scene/component.h"

#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/scene/scene.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Awake just the flag changes; Scene reads it when it wakes the component.
  if (awoken_ && !destroyed_) {
    if (IsActiveAndEnabled() && !enableNotified_) {
      enableNotified_ = true;
      owner_->GetScene().Activated(*this);
      OnEnable();
    } else if (!IsActiveAndEnabled() && enableNotified_) {
      enableNotified_ = false;
      owner_->GetScene().Deactivated(*this);
      OnDisable();
    }
  }
}

void Component::SetTicking(bool ticking) {
  if (ticking_ == ticking) return;
  ticking_ = ticking;
  if (!owner_ || destroyed_) return;
  if (ticking) {
    // Without a Start yet, nothing is needed: RunStarts calls Join afterwards, which reads
    // ticking_.
    if (started_ && enableNotified_) owner_->GetScene().Resume(*this);
  } else {
    owner_->GetScene().Leave(*this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_->ActiveInHierarchy() || destroyed_) {
    Log::Warning("a routine was not started because " + owner_->Name() + " is inactive");
    return {};
  }
  return Engine::Current().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
  Engine::Current().Routines().Stop(handle);
  handle.Reset();
}

void Component::StopAllRoutines() { Engine::Current().Routines().StopAll(this); }

}  // namespace engine
