#pragma once
#include <array>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

// What the player sees of money coming and going, on a screen layer over the
// interface: on each sale a "+amount" rising from the market and a few coins
// flying from it to the money counter; on each purchase (a level, a site, an
// automation) a short burst of coins where the finger pressed; on collecting
// the offline reward its amount rising over COLLECT and a shower of coins from
// there to the counter.
//
// Only looks: it reads the money after each change (`MoneyChanged`) and
// changes nothing of the game, draws no random number, and works from pools
// made once in Awake, so a frame of effects allocates nothing. A pool that is
// all in use drops the new effect.
class UIFeedback : public engine::Component {
 public:
  static constexpr int kRisingCount = 6;
  static constexpr int kCoinCount = 24;
  static constexpr int kBurstCount = 3;
  static constexpr int kBurstCoins = 8;
  static constexpr int kCoinsPerSale = 4;
  static constexpr int kCoinsPerReward = 12;
  static constexpr float kRisingTime = 1.2f;  // seconds a "+amount" shows
  static constexpr float kRisingHeight = 150.0f;  // canvas units it rises
  static constexpr float kCoinTime = 0.7f;    // a coin's flight to the counter
  static constexpr float kCoinStagger = 0.07f;
  static constexpr float kBurstTime = 0.45f;

  // The "+amount" texts in flight, for checks: the text, its age in seconds.
  struct Rising {
    engine::RectTransform* rect = nullptr;
    engine::Text* text = nullptr;
    engine::Text* shadow = nullptr;
    engine::Vec2 from{0.0f};  // canvas units from the bottom-left corner
    float age = 0.0f;
    bool live = false;
  };
  const std::array<Rising, kRisingCount>& RisingTexts() const { return rising_; }
  int CoinsInFlight() const;
  int BurstsShowing() const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  struct Coin {
    engine::RectTransform* rect = nullptr;
    engine::Vec2 from{0.0f}, to{0.0f};  // canvas units
    float age = 0.0f;  // negative while waiting for its turn
    bool live = false;
    bool lands = false;  // punches the counter's icon when it arrives
  };
  struct Burst {
    std::array<engine::RectTransform*, kBurstCoins> coins{};
    engine::Vec2 at{0.0f};
    float age = 0.0f;
    bool live = false;
  };

  void Watch();
  void OnMoneyChanged();
  void ShowSale(double amount);
  // A "+amount" rising from `at` (canvas units).
  void Rise(engine::Vec2 at, double amount);
  void ShowReward();
  void ShowPurchase();
  void SendCoins(engine::Vec2 from, int count);
  // Screen pixels (y up) to this layer's units, and the counter's centre.
  float Scale() const;
  engine::Vec2 ToCanvas(engine::Vec2 screen) const;
  bool CounterCentre(engine::Vec2& out) const;
  bool MarketPoint(engine::Vec2& out, bool& onScreen) const;
  static bool PopupOpen();

  std::array<Rising, kRisingCount> rising_{};
  std::array<Coin, kCoinCount> coins_{};
  std::array<Burst, kBurstCount> bursts_{};
  engine::Subscription moneyChanged_;
  bool watching_ = false;
  double lastMoney_ = 0.0;
  bool rewardShownThisFrame_ = false;
};
