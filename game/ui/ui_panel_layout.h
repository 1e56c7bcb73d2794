#pragma once
// Lays a screen's interface out for the way the screen is held. Upright, the
// canvas is a portrait 1080 x 1920 reference scaled by the screen's width
// (by its height on a screen squarer than 9:16, so the reference stays whole);
// turned (wider than high), a 1920 x 1080 one scaled by its height, so a
// turned phone shows its popups at the size it shows them upright. Popups
// whose portrait panel is too tall for a turned screen name the boxes that
// move, with where they stand when turned.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

class UIPanelLayout : public engine::Component {
 public:
  // A box placed by one point: its anchor, which is also its pivot, moved by
  // `offset`, `size` large (reference units).
  struct Place {
    engine::Vec2 anchor{0.5f};
    engine::Vec2 offset{0.0f};
    engine::Vec2 size{0.0f};
  };

  // The canvas whose reference follows the screen (one layout per canvas
  // does it), or none.
  engine::Canvas* canvas = nullptr;

  // Moves `rect` to `turned` on a turned screen and back to where it stands
  // now on an upright one.
  void Add(engine::RectTransform* rect, const Place& turned);

  static bool Turned();
  // Upright but squarer than the 9:16 reference.
  static bool Squat();

 protected:
  void Start() override { Apply(Turned()); }
  void LateUpdate() override;

 private:
  struct Entry {
    engine::RectTransform* rect;
    Place upright;
    Place turned;
  };
  void Apply(bool turned);
  static void Put(engine::RectTransform& rect, const Place& place);

  std::vector<Entry> entries_;
  bool applied_ = false;
  bool turned_ = false;
  bool squat_ = false;
};
