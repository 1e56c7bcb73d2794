#pragma once
// The farm switcher at the left end of the top bar: shown once a second farm is bought, it
// names the farm a tap goes to ("Farm 2 >", "< Farm 1"). Whoever builds it binds the tap to
// the journey; the switcher itself only shows where it leads.
#include <string>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "game/core/farm_screen.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class UIFarmSwitcher : public engine::Component {
 public:
  // The farm a tap leads to, or -1 when no other farm is open.
  int Target() const { return target_; }
  // Looks again at the farms that are open and the one played.
  void Refresh(const Farm* played);

  // Design data.
  engine::GameObject* button = nullptr;
  engine::Text* label = nullptr;

 private:
  int target_ = -1;
  std::string text_;
  engine::Subscription farmBegin_ = FarmScreen::FarmBegin.Subscribe([this](Farm* farm) { Refresh(farm); });
};
