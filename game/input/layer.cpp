#include "game/input/layer.h"

#include "engine/scene/game_object.h"

void Layer::SetLayerRecursively(engine::GameObject& obj, int layer) {
  obj.SetLayer(layer);
  for (const auto& child : obj.Children()) SetLayerRecursively(*child, layer);
}
