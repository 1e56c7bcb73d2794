#pragma once
#include "engine/scene/layers.h"

namespace engine {
class GameObject;
}

// The named layers the game uses, looked up by name once, at start-up.
// Indices are for GameObject::SetLayer and raycast results; masks are
// one-bit masks for cameras' culling masks and raycasts.
class Layer {
 public:
  Layer() = delete;

  static inline const int GridObject = engine::LayerMask::NameToLayer("GridObject");
  static inline const int Drag = engine::LayerMask::NameToLayer("Drag");
  static inline const int UI = engine::LayerMask::NameToLayer("UI");
  static inline const int Unit = engine::LayerMask::NameToLayer("Unit");
  static inline const int ItemObject = engine::LayerMask::NameToLayer("ItemObject");

  static inline const int DefaultMask = engine::LayerMask::GetMask("Default");
  static inline const int UIMask = engine::LayerMask::GetMask("UI");
  static inline const int GroundMask = engine::LayerMask::GetMask("Ground");
  static inline const int InventoryMask = engine::LayerMask::GetMask("Inventory");
  static inline const int TileMask = engine::LayerMask::GetMask("Tile");
  static inline const int UnitMask = engine::LayerMask::GetMask("Unit");
  static inline const int GridObjectMask = engine::LayerMask::GetMask("GridObject");
  static inline const int DragMask = engine::LayerMask::GetMask("Drag");

  // Puts `obj` and everything below it on `layer`, depth first.
  static void SetLayerRecursively(engine::GameObject& obj, int layer);
};
