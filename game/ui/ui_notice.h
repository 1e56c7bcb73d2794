#pragma once
// The notice line that hangs under the bar along the top: it shows the
// engine's notice board's most severe notice (saving does not work, say) in
// calm colours, until its cause clears it, and is gone while there is none.
#include <cstdint>

#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class UINotice : public engine::Component {
 public:
  // Sizes in the bar's units (points).
  static constexpr float kFontSize = 21.0f;
  static constexpr float kLineHeight = 26.0f;
  static constexpr float kPadding = 10.0f;
  // The text face's mean glyph width, in ems: how many characters a line holds.
  static constexpr float kMeanGlyphWidth = 0.56f;

  bool IsShown() const;
  // Redraws from the board now (LateUpdate does it when the board changes).
  void Refresh();

  // Design data: the line's box (shown while there is a notice), its
  // background and its text.
  engine::GameObject* box = nullptr;
  engine::RectTransform* rect = nullptr;
  engine::Image* background = nullptr;
  engine::Text* text = nullptr;

 protected:
  void Start() override { Refresh(); }
  void LateUpdate() override;

 private:
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  int width_ = -1;
  float pixelsPerPoint_ = -1.0f;
};
