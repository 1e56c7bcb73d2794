/*
 * Models walkable ground as a union of axis-aligned rectangles at one height and answers
 * containment, snapping and path queries on it. AddRect only collects; Build copies the collected
 * rectangles and the height into the data the queries read, and numbers the connected groups, so
 * added rectangles count from the next Build on. FindPath tries the straight line first, then
 * searches a graph of portals between touching rectangles and straightens the route. Enabled
 * surfaces sit in one shared registry, which FindNearest scans.
 */
#include "engine/nav/nav_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/scene/game_object.h"

namespace engine {

namespace {

// Holds plain pointers and owns nothing, so a surface must take itself out before it dies. As a
// function-local static it is ready whenever it is first used.
std::vector<NavSurface*>& Registry() {
  static std::vector<NavSurface*> surfaces;
  return surfaces;
}

// Bounds are inclusive: x 0..2 and x 2..4 touch along the edge, and a shared corner is enough too.
bool Touch(const NavSurface::Rect& a, const NavSurface::Rect& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minZ <= b.maxZ && b.minZ <= a.maxZ;
}

int Root(std::vector<int>& parent, int i) {
  while (parent[static_cast<std::size_t>(i)] != i) i = parent[static_cast<std::size_t>(i)];
  return i;
}

float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

}  // namespace

NavSurface::~NavSurface() {
  auto& reg = Registry();
  reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
}

void NavSurface::OnEnable() {
  if (!registered_) Registry().push_back(this);
  registered_ = true;
}

void NavSurface::OnDisable() {
  auto& reg = Registry();
  reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
  registered_ = false;
}

void NavSurface::AddRect(float minX, float minZ, float maxX, float maxZ) {
  // Opposite corners may come in any order: (4, 0, 1, 2) is stored as x 1..4, z 0..2. ClampTo
  // relies on min <= max.
  pending_.push_back({std::min(minX, maxX), std::min(minZ, maxZ), std::max(minX, maxX), std::max(minZ, maxZ)});
}

void NavSurface::Clear() {
  pending_.clear();
  rects_.clear();
  component_.clear();
}

void NavSurface::Build() {
  rects_ = pending_;
  builtHeight_ = height;
  const int n = static_cast<int>(rects_.size());
  std::vector<int> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (Touch(rects_[static_cast<std::size_t>(i)], rects_[static_cast<std::size_t>(j)])) {
        // Hangs the group of j under the group of i; if they are already one group the root is
        // written to itself and nothing changes. When 0 touches 1, 1 touches 2 and 3 stands alone,
        // the components become 0, 0, 0, 3.
        parent[static_cast<std::size_t>(Root(parent, j))] = Root(parent, i);
      }
    }
  }
  component_.resize(static_cast<std::size_t>(n));
  // Read only after every pair is merged, since a root may still be hung under another one before
  // that.
  for (int i = 0; i < n; ++i) component_[static_cast<std::size_t>(i)] = Root(parent, i);
}

int NavSurface::RectAt(float x, float z) const {
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    if (rects_[i].Contains(x, z)) return static_cast<int>(i);
  }
  return -1;
}

bool NavSurface::Contains(const Vec3& p) const {
  return std::abs(p.y - builtHeight_) <= kVerticalReach && RectAt(p.x, p.z) >= 0;
}

Vec3 NavSurface::ClampTo(const Rect& r, const Vec3& p, float y) {
  return Vec3(std::clamp(p.x, r.minX, r.maxX), y, std::clamp(p.z, r.minZ, r.maxZ));
}

// Measures in 3D, height included. `out` receives the nearest point even when it lies beyond
// maxDistance and the result is false; without rects it is left untouched.
bool NavSurface::SamplePosition(const Vec3& p, Vec3& out, float maxDistance) const {
  float best = std::numeric_limits<float>::infinity();
  for (const Rect& r : rects_) {
    const Vec3 q = ClampTo(r, p, builtHeight_);
    const float d = glm::length(q - p);
    if (d < best) {
      best = d;
      out = q;
    }
  }
  return best <= maxDistance;
}

Vec3 NavSurface::NearestConnected(const Vec3& from, const Vec3& p) const {
  if (rects_.empty()) return p;
  int start = RectAt(from.x, from.z);
  if (start < 0) {  // not quite on it: use the rect nearest to `from`
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < rects_.size(); ++i) {
      const float d = FlatDistance(ClampTo(rects_[i], from, builtHeight_), from);
      if (d < best) {
        best = d;
        start = static_cast<int>(i);
      }
    }
  }
  const int group = component_[static_cast<std::size_t>(start)];
  float best = std::numeric_limits<float>::infinity();
  Vec3 out = p;
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    // Other groups are skipped however close they are. With separate rects x 0..4 and x 10..14 and
    // `from` in the first, a target at x 11 ends at x 4.
    if (component_[i] != group) continue;
    const Vec3 q = ClampTo(rects_[i], p, builtHeight_);
    const float d = FlatDistance(q, p);
    if (d < best) {
      best = d;
      out = q;
    }
  }
  return out;
}

// The segment lies in the union when the rects' pieces of it cover it end to end.
bool NavSurface::SegmentInside(const Vec3& a, const Vec3& b) const {
  const float dx = b.x - a.x, dz = b.z - a.z;
  float t = 0.0f;
  // t is how much of the segment is covered so far. For x 0 to 10 over rects 0..6 and 5..10 it
  // goes 0, 0.6, 1. A rect can push t forward only once, so size() + 1 passes are enough.
  for (std::size_t guard = 0; guard <= rects_.size(); ++guard) {
    if (t >= 1.0f) return true;
    float reach = t;
    for (const Rect& r : rects_) {
      // Slab intersection of the parametric segment with the rect.
      float lo = 0.0f, hi = 1.0f;
      bool hit = true;
      const float d[2] = {dx, dz}, o[2] = {a.x, a.z}, mn[2] = {r.minX, r.minZ}, mx[2] = {r.maxX, r.maxZ};
      for (int k = 0; k < 2 && hit; ++k) {
        // No movement along this axis: dividing would blow up, so the point just has to lie within
        // the band. A segment of zero length thus passes when its point is in some rect.
        if (std::abs(d[k]) < 1e-9f) {
          hit = o[k] >= mn[k] && o[k] <= mx[k];
        } else {
          float t0 = (mn[k] - o[k]) / d[k], t1 = (mx[k] - o[k]) / d[k];
          // Going in the negative direction meets the max side first.
          if (t0 > t1) std::swap(t0, t1);
          lo = std::max(lo, t0);
          hi = std::min(hi, t1);
          hit = lo <= hi;
        }
      }
      // The rect must already cover t, or a gap would be jumped. The small tolerance lets rects
      // that only share an edge join up despite rounding.
      if (hit && lo <= t + 1e-6f && hi > reach) reach = hi;
    }
    if (reach <= t) return false;
    t = reach;
  }
  return t >= 1.0f;
}

// `corners` leaves out the start and ends with the goal; it stays empty when the result is false.
bool NavSurface::FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  const float y = builtHeight_;
  const Vec3 a(from.x, y, from.z), b(to.x, y, to.z);
  if (SegmentInside(a, b)) {
    corners.push_back(b);
    return true;
  }
  // Graph: node 0 = start, 1 = goal, then one portal (centre of the shared
  // part) per pair of touching rects. Nodes sharing a rect see each other.
  struct Node {
    Vec3 p;
    int r0, r1;  // the rects the node lies in (-1: test by containment)
  };
  std::vector<Node> nodes{{a, -1, -1}, {b, -1, -1}};
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    for (std::size_t j = i + 1; j < rects_.size(); ++j) {
      const Rect& r = rects_[i];
      const Rect& s = rects_[j];
      if (!Touch(r, s)) continue;
      // Centre of the overlap: x 0..4 and x 3..10 share 3..4, which gives 3.5. For rects that meet
      // at an edge it falls on that edge.
      const float x = 0.5f * (std::max(r.minX, s.minX) + std::min(r.maxX, s.maxX));
      const float z = 0.5f * (std::max(r.minZ, s.minZ) + std::min(r.maxZ, s.maxZ));
      nodes.push_back({Vec3(x, y, z), static_cast<int>(i), static_cast<int>(j)});
    }
  }
  auto in = [&](const Node& n, std::size_t r) {
    if (n.r0 >= 0) return n.r0 == static_cast<int>(r) || n.r1 == static_cast<int>(r);
    return rects_[r].Contains(n.p.x, n.p.z);
  };
  auto linked = [&](const Node& u, const Node& v) {
    for (std::size_t r = 0; r < rects_.size(); ++r) {
      // A rect is convex, so two nodes in the same one are joined by a straight walkable line, and
      // their flat distance is the cost.
      if (in(u, r) && in(v, r)) return true;
    }
    return false;
  };
  const std::size_t n = nodes.size();
  std::vector<float> dist(n, std::numeric_limits<float>::infinity());
  std::vector<int> prev(n, -1);
  std::vector<bool> done(n, false);
  dist[0] = 0.0f;
  for (;;) {
    std::size_t u = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (!done[i] && std::isfinite(dist[i]) && (u == n || dist[i] < dist[u])) u = i;
    }
    // The open node with the smallest distance is final, so the search can stop as soon as that is
    // the goal, or when nothing reachable is left.
    if (u == n || u == 1) break;
    done[u] = true;
    for (std::size_t v = 0; v < n; ++v) {
      if (done[v] || !linked(nodes[u], nodes[v])) continue;
      const float d = dist[u] + FlatDistance(nodes[u].p, nodes[v].p);
      if (d < dist[v]) {
        dist[v] = d;
        prev[v] = static_cast<int>(u);
      }
    }
  }
  if (!std::isfinite(dist[1])) return false;
  std::vector<Vec3> route;
  // Runs from the goal back to the start, whose prev stays -1 and ends the loop.
  for (int v = 1; v >= 0; v = prev[static_cast<std::size_t>(v)]) route.push_back(nodes[static_cast<std::size_t>(v)].p);
  std::reverse(route.begin(), route.end());
  // Pull the string: from each corner, go straight to the farthest one in view.
  std::size_t i = 0;
  while (i + 1 < route.size()) {
    // Neighbours on the route share a rect, so i + 1 needs no test and the loop always advances.
    // If the start sees the second portal but not the goal, the corners are that portal and the
    // goal.
    std::size_t j = route.size() - 1;
    while (j > i + 1 && !SegmentInside(route[i], route[j])) --j;
    corners.push_back(route[j]);
    i = j;
  }
  return true;
}

NavSurface* NavSurface::FindNearest(const Scene& scene, const Vec3& p, float maxDistance) {
  NavSurface* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (NavSurface* s : Registry()) {
    if (!s->HasData() || &s->gameObject().GetScene() != &scene || s->gameObject().IsDestroyed()) continue;
    Vec3 q;
    s->SamplePosition(p, q, maxDistance);
    // Measured here because the result of SamplePosition is ignored. Height counts, so of two
    // stacked floors the one closer to p wins; on a tie the surface registered first stays.
    const float d = glm::length(q - p);
    if (d <= maxDistance && d < bestDistance) {
      bestDistance = d;
      best = s;
    }
  }
  return best;
}

}  // namespace engine
