/*
 * Bobs the arrow along local z up to 1, and puts back its resting place on disable so the next
 * enable starts there.
 */
#include "game/animation/upgrade_arrow_animation.h"

void UpgradeArrowAnimation::OnEnable() {
  startPosition_ = transform().LocalPosition();
  tween_ = engine::tween::LocalMoveZ(transform(), 1.0f, 0.5f)
               .SetEase(engine::Ease::InOutSine)
               .SetLoops(-1, engine::LoopType::Yoyo);
}

void UpgradeArrowAnimation::OnDisable() {
  tween_.Kill(false);
  tween_.Reset();
  transform().SetLocalPosition(startPosition_);
}
