/*
 * Names the UI layer and puts whole object trees on a layer, recursing through the children.
 */
#include "game/input/layer.h"

#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"

void Layer::RegisterNames() { engine::LayerMask::SetName(UI, "UI"); }

void Layer::SetLayerRecursively(engine::GameObject& obj, int layer) {
  obj.SetLayer(layer);
  for (const auto& child : obj.Children()) SetLayerRecursively(*child, layer);
}
