#pragma once
#include <string>
#include <utility>

#include "engine/scene/component.h"

namespace engine {

// Shows one mesh on its object, named by a string id ("carrot_step1"); the
// renderer maps ids to meshes. Swapping the mesh is changing the id.
class MeshHolder : public Component {
 public:
  MeshHolder() = default;
  explicit MeshHolder(std::string mesh) : mesh_(std::move(mesh)) {}

  const std::string& Mesh() const { return mesh_; }
  void SetMesh(std::string mesh) { mesh_ = std::move(mesh); }

 private:
  std::string mesh_;
};

}  // namespace engine
