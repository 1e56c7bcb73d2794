/*
 * Shows one completion value on an image, a world bar or both.
 */
#include "game/ui/ui_load_bar.h"

#include "engine/scene/transform.h"
#include "engine/ui/graphic.h"

void UILoadBar::SetCompletion(float value) {
  completion_ = value;
  if (fill) fill->SetFillAmount(value);
  if (fillBar) {
    // With fillBarLength 2, a value of 1.5 still gives 2.
    const float c = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    fillBar->SetLocalScale(engine::Vec3(1.0f, 1.0f, c * fillBarLength));
  }
}
