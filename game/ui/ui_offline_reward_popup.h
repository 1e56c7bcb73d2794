#pragma once
#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/tween/tween.h"
#include "game/core/farm_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine
class Farm;

// Offers the money the farm earned while the game was closed: pops in,
// counts the amount and the time away up from zero, and pays the amount when
// the player collects it (only once the count-up has finished).
class UIOfflineRewardPopup : public engine::Component {
 public:
  static constexpr float FadeDuration = 0.3f;
  static constexpr float ScaleDuration = 0.4f;
  static constexpr float CountUpDuration = 0.8f;
  // Inline coin drawn before the amount.
  static constexpr const char* MoneySprite = "<sprite=0> ";

  // Called when a farm has been loaded and is on screen (`FarmScreen::FarmShown`):
  // opens the popup when the farm's offline reward (plus one offered before and
  // not collected) is not zero.
  void SetOfflineRewardPopUp(Farm* farm);
  // The same with the values given: `reward` money for `secondsAway` seconds,
  // kept in the save until it is collected.
  void SetOfflineReward(double reward, int secondsAway);
  // The collect button: pays the reward once the count-up is over, then closes.
  void OnClick_GetOfflineReward();

  // a + (b - a) * t, with t clamped to [0, 1].
  static double Lerp(double a, double b, float t);

  bool IsDisplayed() const { return isDisplayed_; }
  bool IsShown() const { return isDisplayed_; }
  bool IsCompletelyDisplayed() const { return isCompletelyDisplayed_; }
  double Reward() const { return moneyRewardValue_; }
  int SecondsAway() const { return secondStriked_; }

  // Design data.
  engine::GameObject* popup = nullptr;  // the root shown and hidden; this object when null
  engine::CanvasGroup* canvasGroup = nullptr;
  engine::RectTransform* layout = nullptr;  // the panel, scaled in and out
  engine::Text* moneyRewardText = nullptr;
  engine::Text* offlineDurationText = nullptr;
  engine::Button* collectButton = nullptr;  // bound to OnClick_GetOfflineReward by whoever builds the popup

 protected:
  void OnDestroy() override;

 private:
  engine::GameObject& Root() const { return popup ? *popup : gameObject(); }
  void Show();
  void Close(float delay);
  void ShowCount(float f);
  void Pay() const;
  void StopTweens();

  double moneyRewardValue_ = 0.0;
  int secondStriked_ = 0;
  bool isDisplayed_ = false;
  bool isCompletelyDisplayed_ = false;
  engine::TweenHandle fade_;
  engine::TweenHandle scale_;
  engine::TweenHandle countUp_;
  // Heard from the moment the popup exists, shown or not, and dropped with it.
  engine::Subscription farmShown_ = FarmScreen::FarmShown.Subscribe([this](Farm* farm) { SetOfflineRewardPopUp(farm); });
};
