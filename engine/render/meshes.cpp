#include "engine/render/meshes.h"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace engine::render {

namespace {

constexpr int kRoundSegments = 12;  // around cylinders, cones, spheres and capsules
constexpr int kSphereRings = 6;     // from pole to pole

void Tri(MeshData& m, const Vec3& a, const Vec3& b, const Vec3& c) {
  m.positions.push_back(a);
  m.positions.push_back(b);
  m.positions.push_back(c);
}

// Turns the triangle soup into shared corners and indices. Corners equal to
// within rounding (a ring's last point is its first) become one. Every
// triangle is turned counter-clockwise seen from outside, i.e. away from
// `inside` (the primitives are convex), so back faces can be culled.
MeshData Indexed(const MeshData& soup, const Vec3& inside = Vec3(0.0f)) {
  MeshData m;
  std::map<std::tuple<long, long, long>, std::uint16_t> seen;
  auto index = [&](const Vec3& p) {
    const auto key = std::make_tuple(std::lround(p.x * 1e5f), std::lround(p.y * 1e5f), std::lround(p.z * 1e5f));
    auto [it, added] = seen.emplace(key, static_cast<std::uint16_t>(m.positions.size()));
    if (added) m.positions.push_back(p);
    return it->second;
  };
  for (std::size_t i = 0; i + 2 < soup.positions.size(); i += 3) {
    const Vec3 &a = soup.positions[i], &b = soup.positions[i + 1], &c = soup.positions[i + 2];
    const bool outward = glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - inside) >= 0.0f;
    m.indices.push_back(index(a));
    m.indices.push_back(index(outward ? b : c));
    m.indices.push_back(index(outward ? c : b));
  }
  return m;
}

void QuadFace(MeshData& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  Tri(m, a, b, c);
  Tri(m, a, c, d);
}

Vec3 Ring(int i, float radius, float y) {
  const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kRoundSegments;
  return Vec3(std::cos(a) * radius, y, std::sin(a) * radius);
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  const Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                     {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  QuadFace(m, p[0], p[1], p[2], p[3]);  // back
  QuadFace(m, p[5], p[4], p[7], p[6]);  // front
  QuadFace(m, p[4], p[0], p[3], p[7]);  // left
  QuadFace(m, p[1], p[5], p[6], p[2]);  // right
  QuadFace(m, p[3], p[2], p[6], p[7]);  // top
  QuadFace(m, p[4], p[5], p[1], p[0]);  // bottom
  return m;
}

MeshData Cylinder() {
  MeshData m;
  const Vec3 top(0.0f, 0.5f, 0.0f), bottom(0.0f, -0.5f, 0.0f);
  for (int i = 0; i < kRoundSegments; ++i) {
    const Vec3 a0 = Ring(i, 0.5f, -0.5f), a1 = Ring(i + 1, 0.5f, -0.5f);
    const Vec3 b0 = Ring(i, 0.5f, 0.5f), b1 = Ring(i + 1, 0.5f, 0.5f);
    QuadFace(m, a0, a1, b1, b0);
    Tri(m, top, b1, b0);
    Tri(m, bottom, a0, a1);
  }
  return m;
}

MeshData Cone() {
  MeshData m;
  const Vec3 apex(0.0f, 0.5f, 0.0f), bottom(0.0f, -0.5f, 0.0f);
  for (int i = 0; i < kRoundSegments; ++i) {
    const Vec3 a0 = Ring(i, 0.5f, -0.5f), a1 = Ring(i + 1, 0.5f, -0.5f);
    Tri(m, apex, a1, a0);
    Tri(m, bottom, a0, a1);
  }
  return m;
}

// A UV sphere of radius 0.5 whose upper half is lifted by `stretch` and lower
// half lowered by it, joined by a straight band (stretch 0: a sphere; 0.5: a
// capsule of height 2).
MeshData RoundBody(float stretch) {
  MeshData m;
  constexpr int kHalf = kSphereRings / 2;
  auto point = [&](int ring, int seg, float lift) {
    const float phi = std::numbers::pi_v<float> * static_cast<float>(ring) / kSphereRings;  // 0 top .. pi bottom
    return Ring(seg, 0.5f * std::sin(phi), 0.5f * std::cos(phi) + lift);
  };
  for (int ring = 0; ring < kSphereRings; ++ring) {
    const float lift = ring < kHalf ? stretch : -stretch;
    for (int seg = 0; seg < kRoundSegments; ++seg) {
      const Vec3 a = point(ring, seg, lift), b = point(ring, seg + 1, lift);
      const Vec3 c = point(ring + 1, seg + 1, lift), d = point(ring + 1, seg, lift);
      if (ring == 0) {
        Tri(m, a, c, d);
      } else if (ring == kSphereRings - 1) {
        Tri(m, a, b, c);
      } else {
        QuadFace(m, a, b, c, d);
      }
    }
  }
  if (stretch > 0.0f) {
    for (int seg = 0; seg < kRoundSegments; ++seg) {
      QuadFace(m, Ring(seg, 0.5f, stretch), Ring(seg + 1, 0.5f, stretch), Ring(seg + 1, 0.5f, -stretch),
               Ring(seg, 0.5f, -stretch));
    }
  }
  return m;
}

MeshData FlatQuad() {
  MeshData m;
  QuadFace(m, {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f});
  return m;
}

}  // namespace

MeshData BuildPrimitive(Primitive primitive) {
  switch (primitive) {
    case Primitive::Box:
      return Indexed(Box());
    case Primitive::Cylinder:
      return Indexed(Cylinder());
    case Primitive::Cone:
      return Indexed(Cone());
    case Primitive::Sphere:
      return Indexed(RoundBody(0.0f));
    case Primitive::Capsule:
      return Indexed(RoundBody(0.5f));
    case Primitive::Quad:
      return Indexed(FlatQuad(), Vec3(0.0f, -1.0f, 0.0f));  // faces up
  }
  return Indexed(Box());
}

float BoundingRadius(Primitive primitive) {
  switch (primitive) {
    case Primitive::Box:
      return 0.8661f;  // half the diagonal of the unit cube
    case Primitive::Cylinder:
    case Primitive::Cone:
      return 0.7072f;
    case Primitive::Sphere:
      return 0.5f;
    case Primitive::Capsule:
      return 1.0f;
    case Primitive::Quad:
      return 0.7072f;
  }
  return 1.0f;
}

}  // namespace engine::render
