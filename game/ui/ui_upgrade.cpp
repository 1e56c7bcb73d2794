#include "game/ui/ui_upgrade.h"

#include "engine/scene/game_object.h"

void UIUpgrade::Show(IUpgradeable* upgradeable) {
  current_ = upgradeable;
  gameObject().SetActive(upgradeable != nullptr);
}

void UIUpgrade::Hide() {
  current_ = nullptr;
  gameObject().SetActive(false);
}
