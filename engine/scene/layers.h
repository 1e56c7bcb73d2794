#pragma once
#include <initializer_list>
#include <string_view>

namespace engine {

// Layers: a scene object carries one layer index (GameObject::Layer, 0 to 31);
// cameras and raycasts select layers with bit masks. The engine names only
// the two layers it gives a meaning: 0 "Default" and 2 "Ignore Raycast"
// (raycasts pass through it). The application names the layers it uses
// with SetName.
class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kEverything = ~0;
  static constexpr int kNothing = 0;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;

  // Names a layer. Naming it again with the same name does nothing; false
  // (and no change) for an index out of range, an empty name, a name that
  // another layer has, or a layer that already has another name.
  static bool SetName(int layer, std::string_view name);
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
