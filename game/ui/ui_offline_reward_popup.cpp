#include "game/ui/ui_offline_reward_popup.h"

#include "game/core/farm.h"

void UIOfflineRewardPopup::SetOfflineRewardPopUp(Farm* farm) {
  if (!farm) return;
  reward_ = farm->GetOfflineReward();
  shown_ = reward_ != 0.0;
}
