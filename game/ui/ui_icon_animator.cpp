/*
 * Plays a short scale punch on the icon, or on this object when no icon is set.
 */
#include "game/ui/ui_icon_animator.h"

#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"

engine::Transform& UIIconAnimator::IconTransform() const { return icon ? icon->transform() : transform(); }

void UIIconAnimator::AnimateIcon(bool forceAnimation) {
  if (!forceAnimation && !canAnimate_) return;
  engine::Transform& t = IconTransform();
  if (starTween_.IsActive()) {
    starTween_.Kill(false);
    // A punch cut short can leave the icon off size, so the next starts from 1.
    t.SetLocalScale(engine::Vec3(1.0f));
  }
  starTween_ = engine::tween::PunchScale(t, engine::Vec3(0.5f), 0.2f, 10, 1.0f);
}
