#pragma once
#include "engine/scene/component.h"
#include "engine/scene/math.h"

// Pops a decorative object in or out with a short scale tween after a random
// delay, or shows and hides it at once.
class PropAnimation : public engine::Component {
 public:
  static constexpr float Duration = 0.25f;

  virtual void Show();
  virtual void Hide();
  virtual void InstantShow();
  virtual void InstantHide();

  engine::Vec2 delay{0.0f, 0.0f};  // design data: min and max start delay, seconds
};
