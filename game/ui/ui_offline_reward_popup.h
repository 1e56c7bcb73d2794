#pragma once
#include "engine/scene/component.h"

class Farm;

// Offers the money earned while the game was closed.
class UIOfflineRewardPopup : public engine::Component {
 public:
  void SetOfflineRewardPopUp(Farm* farm);
  bool IsShown() const { return shown_; }
  double Reward() const { return reward_; }

 private:
  bool shown_ = false;
  double reward_ = 0.0;
};
