#include "game/ui/ui_item.h"

#include "engine/audio/sounds.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/core/utility_value_to_text.h"

void UIItem::SetCount(double value) {
  // Money coming in is a sale's coin, going out a purchase; the first count
  // (the farm loading) is silent.
  if (counted_ && value > count_) engine::audio::Sounds::Play(engine::audio::Effect::Sale);
  if (counted_ && value < count_) engine::audio::Sounds::Play(engine::audio::Effect::Purchase);
  counted_ = true;
  count_ = value;
  if (countText) countText->SetText(UtilityValueToText::FormatNumber(value));
}

void UIItem::SetIcon(const std::string& sprite) {
  if (sprite == icon_) return;
  icon_ = sprite;
  // A cleared sprite leaves the image showing the one it had.
  if (!sprite.empty() && icon) icon->SetSprite(sprite);
}
