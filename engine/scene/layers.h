#pragma once
#include <initializer_list>
#include <string_view>

namespace engine {

// The named layers of the project. A scene object carries one layer index
// (GameObject::Layer); cameras and raycasts select layers with bit masks.
//
//   0 Default   1 TransparentFX   2 Ignore Raycast   4 Water   5 UI
//   8 Ground    9 GridObject     10 Drag            11 Unit    12 ItemObject
//  13 Inventory 14 Tile
class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kEverything = ~0;
  static constexpr int kNothing = 0;

  // The layer index of a name, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // The name of a layer index, or "" when it has none.
  static std::string_view LayerToName(int layer);
  // The one-bit mask of a named layer (0 for an unknown name).
  static int GetMask(std::string_view name);
  // The union of the masks of several names.
  static int GetMask(std::initializer_list<std::string_view> names);
  // Whether `layer` is selected by `mask`.
  static bool Contains(int mask, int layer) {
    return layer >= 0 && layer < kLayerCount && (mask & (1 << layer)) != 0;
  }
};

}  // namespace engine
