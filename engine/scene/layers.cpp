#include "engine/scene/layers.h"

#include <array>

namespace engine {

namespace {
struct NamedLayer {
  std::string_view name;
  int index;
};
constexpr std::array<NamedLayer, 12> kLayers{{
    {"Default", 0},
    {"TransparentFX", 1},
    {"Ignore Raycast", 2},
    {"Water", 4},
    {"UI", 5},
    {"Ground", 8},
    {"GridObject", 9},
    {"Drag", 10},
    {"Unit", 11},
    {"ItemObject", 12},
    {"Inventory", 13},
    {"Tile", 14},
}};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  for (const auto& l : kLayers) {
    if (l.name == name) return l.index;
  }
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  for (const auto& l : kLayers) {
    if (l.index == layer) return l.name;
  }
  return {};
}

int LayerMask::GetMask(std::string_view name) {
  const int layer = NameToLayer(name);
  return layer < 0 ? 0 : 1 << layer;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view n : names) mask |= GetMask(n);
  return mask;
}

}  // namespace engine
