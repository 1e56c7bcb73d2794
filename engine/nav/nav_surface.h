#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {

class Scene;

// A walkable area on the plane y = `height`, made of axis-aligned rectangles
// in world x/z. The game adds rectangles (a site's ground, a path between two
// sites) and calls Build(); agents only see built data. Rectangles that
// overlap or touch are connected: agents route through their shared part.
//
// While active and enabled a surface is listed in a registry, so agents find
// the surface they stand on (see FindNearest).
class NavSurface : public Component {
 public:
  struct Rect {
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
  };

  // How far above or below the plane a point may be and still count as on it.
  static constexpr float kVerticalReach = 1.0f;

  float height = 0.0f;  // world y of the plane, read by Build

  void AddRect(float minX, float minZ, float maxX, float maxZ);
  void AddRect(const Vec2& minXZ, const Vec2& maxXZ) { AddRect(minXZ.x, minXZ.y, maxXZ.x, maxXZ.y); }
  // Drops the rectangles and the built data.
  void Clear();
  // Makes the rectangles added so far the walkable data.
  void Build();
  bool HasData() const { return !rects_.empty(); }
  const std::vector<Rect>& Rects() const { return rects_; }
  float Height() const { return builtHeight_; }

  // The point is over a walkable rectangle and within kVerticalReach of the plane.
  bool Contains(const Vec3& p) const;
  // Nearest walkable point (on the plane); true when it lies within
  // maxDistance of p (3D distance).
  bool SamplePosition(const Vec3& p, Vec3& out, float maxDistance) const;

  // Straight-line route on the surface from `from` to `to`, both already on
  // it and connected. Fills `corners` with the points after `from`, ending at
  // `to`; false when they are not connected.
  bool FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
  // Nearest walkable point that is connected to `from` (on the surface).
  Vec3 NearestConnected(const Vec3& from, const Vec3& p) const;

  // The enabled surface with data in `scene` whose walkable point nearest to
  // p is closest, within maxDistance; nullptr if none.
  static NavSurface* FindNearest(const Scene& scene, const Vec3& p, float maxDistance);

  ~NavSurface() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int RectAt(float x, float z) const;            // first rect holding the point, -1 if none
  bool SegmentInside(const Vec3& a, const Vec3& b) const;
  static Vec3 ClampTo(const Rect& r, const Vec3& p, float y);

  std::vector<Rect> pending_;
  std::vector<Rect> rects_;
  std::vector<int> component_;  // connected group of each built rect
  float builtHeight_ = 0.0f;
  bool registered_ = false;
};

}  // namespace engine
