#pragma once
#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace engine {
class Image;
}

// A punch of a counter's icon, for design-time events.
class UIIconAnimator : public engine::Component {
 public:
  engine::Transform& IconTransform() const;
  void AnimateIcon(bool forceAnimation);

  engine::Image* icon = nullptr;  // design data

 private:
  engine::TweenHandle starTween_;
  bool canAnimate_ = false;  // nothing sets it: only forced animations play
};
