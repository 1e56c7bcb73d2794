#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/math.h"

namespace engine {
class GameObject;
}

namespace sim {

// A thing a player can touch, and where: a world point seen through the
// camera, or a point of the screen interface.
struct TapTarget {
  engine::GameObject* object = nullptr;
  engine::Vec3 world{0.0f};
  bool onScreen = false;  // an interface element: `screen` holds its pixel
  engine::Vec2 screen{0.0f};
};

// Resolves the words of a `tap` command (`site 2 unlock`, `truck` …) to what
// a player would touch in the current farm. On failure returns nothing and
// says why in `error`.
std::optional<TapTarget> ResolveTarget(const std::vector<std::string>& words, std::string& error);

// The names `tap` takes, for messages and the README.
const char* TargetNames();

}  // namespace sim
