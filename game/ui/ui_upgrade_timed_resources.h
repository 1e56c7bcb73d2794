#pragma once
#include <vector>

#include "engine/event/event.h"
#include "game/ui/ui_upgrade.h"

namespace engine {
class Image;
}  // namespace engine
class TimedResourceField;
class UITimedResourceSlot;

// The upgrade popup of a timed-resource building: everything UIUpgrade shows
// and does (title, icon, rows, both purchase buttons, opening and closing),
// plus a header picture and one card per recipe slot. The cards are brought
// up to date with the rest of the popup, and also on every completion of a
// recipe of the building while the popup is open.
//
// The building's upgrade button calls Initialise(building) then
// Show(building); the close control calls Hide.
class UIUpgradeTimedResources : public UIUpgrade {
 public:
  // Sets the building and its cards up. Ignored while the popup is open, so
  // the building shown stays the one shown.
  void Initialise(TimedResourceField* field);
  // Closes as UIUpgrade does, then clears the cards at once and stops
  // following the building.
  void Hide() override;

  // The building set up by Initialise, until Hide.
  TimedResourceField* CurrentTimedResourceField() const { return currentTimedResourceField_; }

  // Design data.
  engine::Image* topBackground = nullptr;   // header picture
  std::vector<UITimedResourceSlot*> slots;  // recipe cards, in slot order

 protected:
  // Rows, buttons and prices, then the cards.
  void Refresh() override;
  void OnDestroy() override;

 private:
  void RefreshSlots();
  void OnRecipeCompleted(int index);

  TimedResourceField* currentTimedResourceField_ = nullptr;
  engine::Subscription recipeCompleted_;
};
