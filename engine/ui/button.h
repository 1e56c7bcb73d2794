#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/input/pointer_events.h"
#include "engine/memory/small_function.h"
#include "engine/scene/component.h"

namespace engine {

// The listeners of a button's click, called in the order they were added.
// Listeners may add or remove listeners while being called; the change
// applies from the next click.
class ClickEvent {
 public:
  using Listener = SmallFunction<void()>;
  void AddListener(Listener listener);
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const { return listeners_.size(); }
  void Invoke();

 private:
  // Shared, so a click in progress keeps its calls alive whatever they do to
  // the list.
  std::vector<std::shared_ptr<const Listener>> listeners_;
};

// A screen-space button: clicks when a press that began on it is released
// over it, while it is interactable (its own flag and every canvas group
// above it) and active.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  ClickEvent onClick;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // Its own flag, the canvas groups above and the component being active.
  bool IsInteractable() const;
  // True between a pointer-down on the button and the following pointer-up.
  bool IsPressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;
  void OnPointerClick(const PointerEventData& eventData) override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine
