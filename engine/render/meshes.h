#pragma once
// The primitive meshes as indexed triangle lists. Faces carry no normals (the
// shader shades each face flat from its own slope), so neighbouring faces
// share their corners.
#include <cstdint>
#include <vector>

#include "engine/scene/look_catalog.h"
#include "engine/scene/math.h"

namespace engine::render {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<std::uint16_t> indices;  // three per triangle, counter-clockwise seen from outside
};

// The radius of the sphere around the origin that holds a primitive.
float BoundingRadius(Primitive primitive);

// The triangles of a primitive, in the sizes look_catalog.h gives.
MeshData BuildPrimitive(Primitive primitive);

}  // namespace engine::render
