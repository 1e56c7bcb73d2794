/*
 * Scales a prop between zero and full size after a random delay, and keeps it active just while it
 * has something to show.
 */
#include "game/animation/prop_animation.h"

#include "engine/app/random.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tween.h"

void PropAnimation::Show() {
  // Zero scale comes before activation, so the prop stays invisible through the delay instead of
  // flashing at full size.
  transform().SetLocalScale(engine::Vec3(0.0f));
  gameObject().SetActive(true);
  engine::tween::Scale(transform(), 1.0f, Duration)
      .SetEase(engine::Ease::OutBack)
      .SetDelay(engine::Random::Range(delay.x, delay.y));
}

void PropAnimation::Hide() {
  engine::GameObject* obj = &gameObject();
  // The tween dies with the object, so the callback never outlives it.
  engine::tween::Scale(transform(), 0.0f, Duration)
      .SetEase(engine::Ease::InBack)
      .SetDelay(engine::Random::Range(delay.x, delay.y))
      .OnComplete([obj] { obj->SetActive(false); });
}

void PropAnimation::InstantShow() { gameObject().SetActive(true); }

void PropAnimation::InstantHide() { gameObject().SetActive(false); }
