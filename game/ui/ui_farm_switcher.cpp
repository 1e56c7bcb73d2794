/*
 * Picks the farm a tap leads to, then shows or hides the button and writes its label to match;
 * without a played farm or a save there is no target and the button goes off.
 */
#include "game/ui/ui_farm_switcher.h"

#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/core/farm.h"
#include "game/save/save_manager.h"

void UIFarmSwitcher::Refresh(const Farm* played) {
  const SaveContainer* save = SaveManager::SaveContainer();
  target_ = -1;
  if (played && save) {
    // The next open farm after this one, round the list: with two farms, the other one.
    const auto& farms = save->progression.farmsData;
    const int count = static_cast<int>(farms.size());
    for (int step = 1; step < count && target_ < 0; ++step) {
      // Wraps past the end: playing index 1 of 3, the steps try 2, then 0, which counts as open
      // whatever its save entry says.
      const int i = (played->Index() + step) % count;
      if (i == 0 || farms[static_cast<std::size_t>(i)].isUnlocked) target_ = i;
    }
  }
  const bool shown = target_ >= 0;
  if (button && button->ActiveSelf() != shown) button->SetActive(shown);
  if (!shown || !label) return;
  const std::string name = "Farm " + std::to_string(target_ + 1);
  text_ = target_ > played->Index() ? name + " >" : "< " + name;
  label->SetText(text_);
}
