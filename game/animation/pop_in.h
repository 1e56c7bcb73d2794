#pragma once
#include "engine/tween/tween.h"

namespace engine {
class GameObject;
}

// The one pop-in of the game's parts (a site's unlocked part, a label's
// button, a recipe card, the truck): every tween still running on `part` is
// killed (the pop-in owns its scale), the part is activated at zero scale and
// grows to its full size with an overshoot (OutBack) in `duration` seconds.
//
// Lifetime: the tween targets `part` and is linked to `owner`, the object
// whose state `onShown` changes; it dies silently with either, so `onShown`
// never reaches a freed object. Capture in `onShown` nothing that `owner`'s
// object does not hold.
engine::TweenHandle PopIn(engine::GameObject& part, float duration);
engine::TweenHandle PopIn(engine::GameObject& part, float duration, const engine::GameObject& owner,
                          engine::TweenCallback onShown);
