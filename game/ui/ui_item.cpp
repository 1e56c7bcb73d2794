#include "game/ui/ui_item.h"

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/core/utility_value_to_text.h"

void UIItem::SetCount(double value) {
  count_ = value;
  if (countText) countText->SetText(UtilityValueToText::FormatNumber(value));
}

void UIItem::SetIcon(const std::string& sprite) {
  if (sprite == icon_) return;
  icon_ = sprite;
  // A cleared sprite leaves the image showing the one it had.
  if (!sprite.empty() && icon) icon->SetSprite(sprite);
}
