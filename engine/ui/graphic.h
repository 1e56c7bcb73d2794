#pragma once
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/look_slot.h"
#include "engine/ui/color.h"

namespace engine {

// Something a UI element draws. With raycastTarget it also catches pointer
// hits inside its RectTransform.
class Graphic : public Component {
 public:
  const Color& GetColor() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }
  // A surface that catches taps (nothing behind it is touched) but lets a
  // drag that starts on it slide the view, as the bar at the top does.
  bool PassesDrags() const { return passesDrags_; }
  void SetPassesDrags(bool v) { passesDrags_ = v; }
  // The colour as drawn: alpha multiplied by the canvas groups above.
  Color EffectiveColor() const;

 protected:
  explicit Graphic(ComponentKind kind) : Component(kind) {}

 private:
  Color color_ = Color::White();
  bool raycastTarget_ = true;
  bool passesDrags_ = false;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite by name, tinted by the colour. A filled image shows only the
// fraction fillAmount of itself, growing from its fill origin (0: left or
// bottom, 1: right or top) in the fill direction.
class Image : public Graphic {
 public:
  Image() : Graphic(ComponentKind::Image) {}
  explicit Image(std::string sprite) : Graphic(ComponentKind::Image), sprite_(std::move(sprite)) {}

  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string sprite) {
    sprite_ = std::move(sprite);
    lookSlot_ = LookSlot{};
  }
  // Where the sprite's look stands in the renderer's catalogue (see LookSlot).
  LookSlot& CachedLook() const { return lookSlot_; }
  ImageType Type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  // 0 (nothing) .. 1 (all); clamped.
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }
  // On a button that cannot be pressed the image is drawn grey, unless this
  // is off (a button that is only busy, such as a recipe card while it cooks).
  bool GreyWhenDisabled() const { return greyWhenDisabled_; }
  void SetGreyWhenDisabled(bool v) { greyWhenDisabled_ = v; }

 private:
  std::string sprite_;
  mutable LookSlot lookSlot_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.0f;
  bool greyWhenDisabled_ = true;
};

}  // namespace engine
