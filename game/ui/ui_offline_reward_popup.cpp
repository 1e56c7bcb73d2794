#include "game/ui/ui_offline_reward_popup.h"

#include "engine/audio/sounds.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/farm.h"
#include "game/core/purse.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/camera_controller.h"
#include "game/save/save_manager.h"

void UIOfflineRewardPopup::SetOfflineRewardPopUp(Farm* farm) {
  if (!farm) return;
  // What the farm earned away was taken into the save's offer when it
  // loaded (with any offer not collected before): that is what opens.
  if (const auto kept = SaveManager::OfflineRewardOnOffer()) SetOfflineReward(kept->amount, kept->secondsAway);
}

void UIOfflineRewardPopup::SetOfflineReward(double reward, int secondsAway) {
  secondStriked_ = secondsAway;
  moneyRewardValue_ = reward;
  // Nothing earned (or a clock set back) opens nothing.
  if (!(reward > 0.0)) return;
  Show();
  SaveManager::KeepOfflineReward(reward, secondsAway);  // until collected
}

double UIOfflineRewardPopup::Lerp(double a, double b, float t) {
  return a + (b - a) * static_cast<double>(std::clamp(t, 0.0f, 1.0f));
}

void UIOfflineRewardPopup::Show() {
  isDisplayed_ = true;
  isCompletelyDisplayed_ = false;
  // Offered again before an earlier showing ended: its tweens must not
  // finish (a closing shrink would hide this one).
  StopTweens();
  Root().SetActive(true);

  if (engine::CanvasGroup* group = canvasGroup) {
    group->SetBlocksRaycasts(true);
    group->SetAlpha(0.0f);
    fade_ = engine::tween::To([group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 1.0f,
                              FadeDuration)
                .SetTarget(group)
                .SetLink(&group->gameObject());
  }
  if (layout) {
    scale_ = engine::tween::Scale(layout->transform(), 1.0f, ScaleDuration).SetEase(engine::Ease::OutBack);
  }

  ShowCount(0.0f);
  countUp_ = engine::tween::Float(0.0f, 1.0f, CountUpDuration, [this](float f) { ShowCount(f); })
                 .SetLink(&gameObject())
                 .OnComplete([this] {
                   isCompletelyDisplayed_ = true;
                   ShowCount(1.0f);
                 });
}

void UIOfflineRewardPopup::ShowCount(float f) {
  // At the end the texts show the exact values, not a product with f.
  const bool done = f >= 1.0f;
  const double amount = done ? moneyRewardValue_ : Lerp(0.0, moneyRewardValue_, f);
  const int seconds = done ? secondStriked_ : static_cast<int>(static_cast<double>(secondStriked_) * f);
  if (moneyRewardText) moneyRewardText->SetText(MoneySprite + UtilityValueToText::FormatNumber(amount));
  if (offlineDurationText) offlineDurationText->SetText(UtilityValueToText::SetCooldownVisual(seconds, false, false));
}

void UIOfflineRewardPopup::OnClick_GetOfflineReward() {
  if (!isCompletelyDisplayed_) return;
  engine::audio::Sounds::Play(engine::audio::Effect::OfflineReward);
  Pay();
  // Saved at once, with the money and without the reward on offer, so it is never paid twice.
  SaveManager::OfflineRewardCollected();
  SaveManager::RequestPurchaseSave();
  Close(0.0f);
}

void UIOfflineRewardPopup::Pay() const {
  Purse* game = Purse::Current();
  if (!game) return;
  // Paid in pieces so the counter ticks up: ten tenths of a large reward,
  // or whole units and then the fraction of a small one.
  const double reward = moneyRewardValue_;
  if (reward >= 10.0) {
    const double piece = reward / 10.0;
    for (int i = 0; i < 10; ++i) game->IncreaseMoney(piece);
  } else if (reward > 0.0) {
    double left = reward;
    while (left >= 1.0) {
      game->IncreaseMoney(1.0);
      left -= 1.0;
    }
    if (left > 0.0) game->IncreaseMoney(left);
  }
}

void UIOfflineRewardPopup::Close(float delay) {
  isDisplayed_ = false;
  isCompletelyDisplayed_ = false;

  if (engine::CanvasGroup* group = canvasGroup) {
    group->SetBlocksRaycasts(false);  // fading away, it lets taps through to the farm
    engine::tween::KillTarget(group, false);
    fade_ = engine::tween::To([group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 0.0f,
                              FadeDuration)
                .SetDelay(delay)
                .SetTarget(group)
                .SetLink(&group->gameObject());
  }
  engine::GameObject* root = &Root();
  if (layout) {
    engine::tween::Kill(layout->gameObject(), false);
    scale_ = engine::tween::Scale(layout->transform(), 0.0f, ScaleDuration)
                 .SetEase(engine::Ease::InBack)
                 .SetDelay(delay)
                 .OnComplete([root] { root->SetActive(false); });
  } else {
    root->SetActive(false);
  }

  if (CameraController* camera = CameraController::Instance()) camera->ShowInGameCamera();
}

void UIOfflineRewardPopup::StopTweens() {
  fade_.Kill(false);
  scale_.Kill(false);
  countUp_.Kill(false);
  if (canvasGroup) engine::tween::KillTarget(canvasGroup, false);
  if (layout) engine::tween::Kill(layout->gameObject(), false);
}

void UIOfflineRewardPopup::OnDestroy() {
  fade_.Kill(false);
  scale_.Kill(false);
  countUp_.Kill(false);
}
