#include "engine/ui/button.h"

#include "engine/audio/sounds.h"

#include "engine/ui/canvas.h"

namespace engine {

void ClickEvent::AddListener(Listener listener) {
  listeners_.push_back(std::make_shared<const Listener>(std::move(listener)));
}

void ClickEvent::Invoke() {
  // A copy: a listener may clear or extend the list (a popup unbinding its
  // buttons as it closes) without touching the calls in progress.
  const std::vector<std::shared_ptr<const Listener>> calls = listeners_;
  for (const auto& call : calls) {
    if (*call) (*call)();
  }
}

bool Button::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && CanvasGroup::InteractableFor(gameObject());
}

void Button::OnPointerDown(const PointerEventData&) { pressed_ = true; }

void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  audio::Sounds::Play(audio::Effect::Tap);
  onClick.Invoke();
}

}  // namespace engine
