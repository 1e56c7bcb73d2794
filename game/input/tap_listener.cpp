/*
 * Ties a tap area to its target through a listener and a link that point at each other, and clears
 * both sides whichever end goes first.
 */
#include "game/input/tap_listener.h"

#include "engine/scene/game_object.h"

TapListener& TapListener::Attach(engine::GameObject& area, Target& target, TapLink& link) {
  // An earlier listener must let go of the link first, or its later OnDestroy would clear the new
  // listener_.
  link.Reset();
  TapListener* listener = area.AddComponent<TapListener>();
  listener->target_ = &target;
  listener->link_ = &link;
  link.listener_ = listener;
  return *listener;
}

void TapListener::OnPointerDown(const engine::PointerEventData&) {
  if (!target_ || !target_->TakesTaps()) return;
  InputManager* input = InputManager::Instance();
  if (input && input->CanTouchObject()) input->SetCurrentTouchedObject(this);
}

void TapListener::OnTap() {
  if (target_) target_->OnAreaTap();
}

void TapListener::OnDestroy() {
  if (link_) link_->listener_ = nullptr;
  link_ = nullptr;
  target_ = nullptr;
}

void TapLink::Reset() {
  if (listener_) {
    listener_->target_ = nullptr;
    listener_->link_ = nullptr;
  }
  listener_ = nullptr;
}
