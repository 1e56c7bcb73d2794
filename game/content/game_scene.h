#pragma once
#include <vector>

#include "engine/scene/scene.h"
#include "game/content/farm_design.h"

namespace content {

struct GameSetup {
  std::vector<engine::Template> farms;
  bool skipOnboarding = false;
  float analyticsInitDelay = 1.0f;  // real seconds before the publisher's service is ready
  // The camera target's range along the farm, and how drags and flicks move it.
  float cameraMinX = 0.0f;
  float cameraMaxX = 30.0f;
  float cameraMoveSpeed = 2.0f;
  float cameraSwipeResistance = 4.0f;
};

GameSetup ShippedSetup();

// Builds the game's scene: analytics first (loading the save may report),
// then the save manager, the resources, the interface, input, camera,
// tutorial and last the game manager, which starts the first farm.
engine::GameObject* CreateGame(engine::Scene& scene, const GameSetup& setup);

}  // namespace content
