#include <ostream>

#include <gtest/gtest.h>

#include "engine/render/meshes.h"

namespace {

using engine::Primitive;
using engine::Vec3;

struct PrimitiveBounds {
  Primitive primitive;
  Vec3 min;
  Vec3 max;
};

void PrintTo(const PrimitiveBounds& c, std::ostream* os) {
  *os << engine::kPrimitiveNames[static_cast<std::size_t>(c.primitive)];
}

class Primitives : public ::testing::TestWithParam<PrimitiveBounds> {};

// Looks are written against these sizes: each primitive must fill exactly
// the box the catalogue documents, inside its bounding sphere (used to cull
// it).
TEST_P(Primitives, FillTheirDocumentedBoxWithRealTriangles) {
  const auto mesh = engine::render::BuildPrimitive(GetParam().primitive);
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (const auto i : mesh.indices) ASSERT_LT(i, mesh.positions.size());
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& p : mesh.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], GetParam().min[axis], 1e-4f) << "axis " << axis;
    EXPECT_NEAR(hi[axis], GetParam().max[axis], 1e-4f) << "axis " << axis;
  }
  const float radius = engine::render::BoundingRadius(GetParam().primitive);
  for (const Vec3& p : mesh.positions) EXPECT_LE(glm::length(p), radius) << "outside the bounding sphere";
  // Every face is a real triangle, turned counter-clockwise seen from outside
  // (the flat quad faces up), so culling back faces drops only hidden ones.
  const Vec3 inside = GetParam().primitive == Primitive::Quad ? Vec3(0.0f, -1.0f, 0.0f) : Vec3(0.0f);
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const Vec3& a = mesh.positions[mesh.indices[i]];
    const Vec3& b = mesh.positions[mesh.indices[i + 1]];
    const Vec3& c = mesh.positions[mesh.indices[i + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    EXPECT_GT(glm::length(n), 1e-6f) << "triangle " << i / 3;
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - inside), 0.0f) << "triangle " << i / 3 << " faces inwards";
  }
  // Neighbouring faces share corners: a box has its eight.
  if (GetParam().primitive == Primitive::Box) {
    EXPECT_EQ(mesh.positions.size(), 8u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, Primitives,
    ::testing::Values(PrimitiveBounds{Primitive::Box, Vec3(-0.5f), Vec3(0.5f)},
                      PrimitiveBounds{Primitive::Cylinder, Vec3(-0.5f), Vec3(0.5f)},
                      PrimitiveBounds{Primitive::Cone, Vec3(-0.5f), Vec3(0.5f)},
                      PrimitiveBounds{Primitive::Sphere, Vec3(-0.5f), Vec3(0.5f)},
                      PrimitiveBounds{Primitive::Capsule, Vec3(-0.5f, -1.0f, -0.5f), Vec3(0.5f, 1.0f, 0.5f)},
                      PrimitiveBounds{Primitive::Quad, Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.5f, 0.0f, 0.5f)}),
    [](const auto& info) {
      return std::string(engine::kPrimitiveNames[static_cast<std::size_t>(info.param.primitive)]);
    });

}  // namespace
