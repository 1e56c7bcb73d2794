#pragma once

namespace engine {
class GameObject;
}

// The game's own layers. Everything of the screen interface is on UI: a
// touch that starts over a UI-layer element is the interface's, not a tap on
// the world (InputManager::CanTouchObject). The rest of the scene stays on
// the engine's Default layer.
class Layer {
 public:
  Layer() = delete;

  static constexpr int UI = 5;

  // Gives the game's layers their names in the engine's table ("UI"); the
  // game scene calls it when it is built. Safe to call again.
  static void RegisterNames();

  // Puts `obj` and everything below it on `layer`, depth first.
  static void SetLayerRecursively(engine::GameObject& obj, int layer);
};
