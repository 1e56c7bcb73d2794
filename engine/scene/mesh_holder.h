#pragma once
#include <string>
#include <utility>

#include "engine/scene/component.h"
#include "engine/scene/look_slot.h"

namespace engine {

// Shows one mesh on its object, named by a string id ("carrot_step1"); the
// renderer maps ids to meshes. Swapping the mesh is changing the id.
class MeshHolder : public Component {
 public:
  MeshHolder() : Component(ComponentKind::MeshHolder) {}
  explicit MeshHolder(std::string mesh) : Component(ComponentKind::MeshHolder), mesh_(std::move(mesh)) {}

  const std::string& Mesh() const { return mesh_; }
  void SetMesh(std::string mesh) {
    mesh_ = std::move(mesh);
    lookSlot_ = LookSlot{};
  }
  // Where the mesh's look stands in the renderer's catalogue (see LookSlot).
  LookSlot& CachedLook() const { return lookSlot_; }

 private:
  std::string mesh_;
  mutable LookSlot lookSlot_;
};

}  // namespace engine
