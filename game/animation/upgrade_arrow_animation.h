#pragma once
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/tween/tween.h"

// Bobs the arrow that marks an affordable upgrade, while it is enabled.
class UpgradeArrowAnimation : public engine::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Vec3 startPosition_{0.0f};
  engine::TweenHandle tween_;
};
