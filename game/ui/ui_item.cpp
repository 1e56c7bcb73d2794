#include "game/ui/ui_item.h"

#include <cstdio>

void UIItem::SetCount(double value) {
  count_ = value;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", value);
  text_ = buf;
}
