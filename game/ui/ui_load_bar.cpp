#include "game/ui/ui_load_bar.h"

#include "engine/ui/graphic.h"

void UILoadBar::SetCompletion(float value) {
  completion_ = value;
  if (fill) fill->SetFillAmount(value);
}
