#pragma once
// How each mesh id of the scene looks: a few coloured primitives. Plain data,
// free of any graphics API, in the engine's core library so that the game can
// fill it from its design data without linking the renderer, which draws it.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/look_slot.h"
#include "engine/scene/math.h"
#include "engine/ui/color.h"

namespace engine {

// The primitive meshes, each centred on its origin:
//   Box       1 x 1 x 1
//   Cylinder  diameter 1, height 1, axis y
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   Sphere    diameter 1
//   Capsule   diameter 1, height 2 (a cylinder of height 1 between half spheres)
//   Quad      1 x 1 in the x-z plane, facing +y
enum class Primitive { Box, Cylinder, Cone, Sphere, Capsule, Quad };
inline constexpr std::size_t kPrimitiveCount = 6;

inline constexpr std::array<std::string_view, kPrimitiveCount> kPrimitiveNames = {"box",    "cylinder", "cone",
                                                                                   "sphere", "capsule",  "quad"};

// The primitive of a name ("box" …); false when there is none.
inline bool PrimitiveFromName(std::string_view name, Primitive& out) {
  for (std::size_t i = 0; i < kPrimitiveCount; ++i) {
    if (kPrimitiveNames[i] == name) {
      out = static_cast<Primitive>(i);
      return true;
    }
  }
  return false;
}

// One primitive of a look, placed in the object's local space.
struct LookPart {
  Primitive primitive = Primitive::Box;
  Color color = Color::White();
  Vec3 offset{0.0f};
  Vec3 rotation{0.0f};  // Euler degrees, as Transform takes them
  Vec3 scale{1.0f};
  // The part's matrix in the object's space, kept with the part.
  Mat4 local{1.0f};
};

struct Look {
  std::vector<LookPart> parts;
};

// How an interface sprite is drawn: a shape and a tint (multiplied with the
// image's colour), and optionally an icon of the atlas's icon face drawn over
// the shape in its own ink (or alone, with the shape None).
enum class SpriteShape { Box, RoundedBox, Circle, Coin, None };

struct SpriteLook {
  SpriteShape shape = SpriteShape::RoundedBox;
  Color color = Color::White();
  std::uint32_t glyph = 0;  // code point in the icon face; 0: no icon
  Color ink = Color::White();
  float iconScale = 0.7f;   // the icon's side as a fraction of the shape's
  Vec2 iconOffset{0.0f};    // the icon's centre from the shape's, as fractions of its side (y up)
  float iconOutline = 0.0f; // a dark outline around the icon (distance-field units, 0: none)
  // A second icon drawn over the first in its own ink, in the same square (a
  // fruit's leaves over its body); 0: none.
  std::uint32_t detailGlyph = 0;
  Color detailInk = Color::White();
};

inline bool SpriteShapeFromName(std::string_view name, SpriteShape& out) {
  static constexpr std::pair<std::string_view, SpriteShape> kNames[] = {
      {"box", SpriteShape::Box}, {"rounded", SpriteShape::RoundedBox}, {"circle", SpriteShape::Circle},
      {"coin", SpriteShape::Coin}, {"none", SpriteShape::None}};
  for (const auto& [n, shape] : kNames) {
    if (n == name) {
      out = shape;
      return true;
    }
  }
  return false;
}

// Mesh id -> look. Ids without a look fall back to a small magenta box, so a
// missing entry is plain to see.
class LookCatalog {
 public:
  // Adds (or replaces) the look of an id; computes each part's matrix.
  void Add(std::string id, Look look) {
    for (LookPart& p : look.parts) {
      p.local = glm::translate(Mat4(1.0f), p.offset) * glm::mat4_cast(EulerToQuat(p.rotation)) *
                glm::scale(Mat4(1.0f), p.scale);
    }
    version_.Next();
    if (auto it = index_.find(id); it != index_.end()) {
      looks_[it->second] = std::move(look);
      return;
    }
    index_.emplace(std::move(id), looks_.size());
    looks_.push_back(std::move(look));
  }

  // The look of an id through its slot: hashed only when the slot is not
  // this catalogue's current one. nullptr when there is none.
  const Look* Find(std::string_view id, LookSlot& slot) const {
    if (!Current(slot)) {
      const auto it = index_.find(id);
      Fill(slot, it == index_.end() ? -1 : static_cast<std::int32_t>(it->second));
    }
    return slot.index < 0 ? nullptr : &looks_[static_cast<std::size_t>(slot.index)];
  }

  // The look of an id, or nullptr.
  const Look* Find(std::string_view id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : &looks_[it->second];
  }

  bool Contains(std::string_view id) const { return Find(id) != nullptr; }

  void AddSprite(std::string name, SpriteLook look) {
    version_.Next();
    if (auto it = spriteIndex_.find(name); it != spriteIndex_.end()) {
      sprites_[it->second].second = look;
      return;
    }
    spriteIndex_.emplace(name, sprites_.size());
    sprites_.emplace_back(std::move(name), look);
  }
  // The look of an interface sprite, or nullptr (a plain rounded box).
  const SpriteLook* FindSprite(std::string_view name) const {
    const auto it = spriteIndex_.find(name);
    return it == spriteIndex_.end() ? nullptr : &sprites_[it->second].second;
  }
  // The same through a slot, as Find.
  const SpriteLook* FindSprite(std::string_view name, LookSlot& slot) const {
    if (!Current(slot)) {
      const auto it = spriteIndex_.find(name);
      Fill(slot, it == spriteIndex_.end() ? -1 : static_cast<std::int32_t>(it->second));
    }
    return slot.index < 0 ? nullptr : &sprites_[static_cast<std::size_t>(slot.index)].second;
  }
  std::size_t Size() const { return looks_.size(); }
  // Every sprite look, for checks over the whole catalogue.
  template <typename F>
  void ForEachSprite(F&& f) const {
    for (const auto& [name, look] : sprites_) f(std::string_view(name), look);
  }

  // What an unknown id draws.
  static const Look& Fallback() {
    static const Look fallback = [] {
      LookPart p;
      p.primitive = Primitive::Box;
      p.color = Color{1.0f, 0.0f, 1.0f, 1.0f};
      p.offset = Vec3(0.0f, 0.25f, 0.0f);
      p.scale = Vec3(0.5f);
      p.local = glm::translate(Mat4(1.0f), p.offset) * glm::scale(Mat4(1.0f), p.scale);
      Look l;
      l.parts.push_back(p);
      return l;
    }();
    return fallback;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Unique across every catalogue of the run, and a copy takes a new one:
  // a slot filled by one catalogue is never taken for another's.
  class Version {
   public:
    Version() { Next(); }
    Version(const Version&) { Next(); }
    Version& operator=(const Version&) {
      Next();
      return *this;
    }
    void Next() {
      static std::atomic<std::uint64_t> counter{0};
      value_ = ++counter;
    }
    std::uint64_t Value() const { return value_; }

   private:
    std::uint64_t value_ = 0;
  };

  bool Current(const LookSlot& slot) const { return slot.catalog == this && slot.version == version_.Value(); }
  void Fill(LookSlot& slot, std::int32_t index) const { slot = LookSlot{this, version_.Value(), index}; }

  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
  std::vector<Look> looks_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> spriteIndex_;
  std::vector<std::pair<std::string, SpriteLook>> sprites_;
  Version version_;
};

}  // namespace engine
