#pragma once
// The sign at the end of a farm's line that leads to the next farm: shown once every site of
// the line is bought; its first tap buys the next farm for its price and goes there, later taps
// go there for nothing.
#include <string>

#include "engine/event/event.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class Farm;
class WorldButton;

class FarmSign : public engine::Component {
 public:
  // Whether the sign stands (every site bought) and what a tap does now.
  bool IsShown() const;
  bool NextFarmBought() const;
  bool CanPay() const;
  void OnClick();

  // Design data.
  Farm* farm = nullptr;  // the farm whose line it ends
  int nextFarm = 1;
  double price = 0.0;
  engine::GameObject* board = nullptr;  // shown with the sign; the button and texts on it
  WorldButton* button = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* priceText = nullptr;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Refresh();

  engine::Subscription lineUnlocked_;
  engine::Subscription moneyChanged_;
  int textsShown_ = -1;  // the texts on the board: -1 none yet, 0 the price to pay, 1 the way there
};
