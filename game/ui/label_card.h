#pragma once
// A site's label card standing on the meadow beside it: a flat card with the
// site's texts and buttons on it, laid out as seen on screen (right, up).
// The line of sites runs up a portrait screen and across a landscape one, so
// the card turns with the view: beside its site when the line runs up the
// screen, above it when the line runs across, the same way up on screen.
#include "engine/scene/component.h"
#include "engine/scene/math.h"

class LabelCard : public engine::Component {
 public:
  // World units along the ground a unit of screen height stands for: the
  // view is pitched 40 degrees down, so depth reads shortened by sin 40.
  static constexpr float Depth = 1.5557f;

  // A point of the card, `u` right and `v` up from its centre in screen-sized
  // world units, `y` above the ground, in the card's own space.
  static engine::Vec3 At(float u, float v, float y = 0.0f) { return {v * Depth, y, -u}; }

  // Design data: the card's size in screen-sized world units, and the
  // point of its site's edge it stands out from (the card's own parent's
  // space), towards +z.
  float width = 5.0f;
  float height = 4.4f;
  engine::Vec3 attach{0.0f};
  // Where it stands out from when the line runs across the screen: further
  // out, clear of what stands tall on the site (trees, roofs reach up the
  // screen then).
  engine::Vec3 acrossAttach{0.0f, 0.0f, 7.0f};

  // Places the card for the view now.
  void Turn(bool lineAcross);
  bool Across() const { return across_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  bool across_ = false;
  bool placed_ = false;
};
