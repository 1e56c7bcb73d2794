/*
 * Keeps one process-wide table of layer names and turns names into indices and bit masks. An empty
 * slot means an unnamed layer, and a name once set stays, so a name belongs to one layer and views
 * returned by LayerToName keep pointing at valid text.
 */
#include "engine/scene/layers.h"

#include <array>
#include <string>

namespace engine {

namespace {

std::array<std::string, LayerMask::kLayerCount>& Names() {
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> n;
    n[LayerMask::kDefault] = "Default";
    n[LayerMask::kIgnoreRaycast] = "Ignore Raycast";
    return n;
  }();
  return names;
}

}  // namespace

bool LayerMask::SetName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount || name.empty()) return false;
  std::string& slot = Names()[static_cast<std::size_t>(layer)];
  if (slot == name) return true;
  if (!slot.empty() || NameToLayer(name) >= 0) return false;
  slot = name;
  return true;
}

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty query would otherwise match the first of them.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i) {
    if (names[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::string_view name) {
  const int layer = NameToLayer(name);
  // "Ignore Raycast" is layer 2, giving 1 << 2 = 4; an unknown name adds no bit to a union.
  return layer < 0 ? 0 : 1 << layer;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view n : names) mask |= GetMask(n);
  return mask;
}

}  // namespace engine
