#pragma once
#include "engine/scene/component.h"

class IUpgradeable;

// The upgrade popup of a site, the barn or the market: its rows, price and
// automation buttons. Show opens it on one upgradeable; Hide closes it.
class UIUpgrade : public engine::Component {
 public:
  void Show(IUpgradeable* upgradeable);
  void Hide();
  bool IsShown() const { return current_ != nullptr; }
  IUpgradeable* Current() const { return current_; }

 private:
  IUpgradeable* current_ = nullptr;
};
