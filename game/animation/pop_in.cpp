#include "game/animation/pop_in.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

engine::TweenHandle PopIn(engine::GameObject& part, float duration) {
  // A tween still running on the part (an earlier pop-in, a press) would read
  // its start scale late and fight this one: the new pop-in starts over.
  engine::tween::Kill(part);
  part.transform().SetLocalScale(engine::Vec3(0.0f));
  part.SetActive(true);
  return engine::tween::Scale(part.transform(), engine::Vec3(1.0f), duration).SetEase(engine::Ease::OutBack);
}

engine::TweenHandle PopIn(engine::GameObject& part, float duration, const engine::GameObject& owner,
                          engine::TweenCallback onShown) {
  engine::TweenHandle tween = PopIn(part, duration);
  tween.SetLink(&owner).OnComplete(std::move(onShown));
  return tween;
}
