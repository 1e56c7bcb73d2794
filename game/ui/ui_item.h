#pragma once
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class UIIconAnimator;

// A counter with an icon: the money shown on screen.
class UIItem : public engine::Component {
 public:
  double Count() const { return count_; }
  void SetCount(double value);
  const std::string& Icon() const { return icon_; }
  void SetIcon(const std::string& sprite);  // empty: no sprite
  UIIconAnimator* IconAnimator() const { return iconAnimator; }
  bool CanBeShown() const { return canBeShown_; }
  void SetCanBeShown(bool v) { canBeShown_ = v; }

  // Design data.
  engine::Image* icon = nullptr;
  engine::Text* countText = nullptr;
  UIIconAnimator* iconAnimator = nullptr;

 private:
  double count_ = 0.0;
  bool counted_ = false;
  std::string icon_;
  bool canBeShown_ = true;
};
