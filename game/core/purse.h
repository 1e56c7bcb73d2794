#pragma once
#include "engine/event/event.h"

// The player's money as the sites, workers and labels see it: read it, pay from it, add to it,
// and hear when it changes. The game manager is the one purse of the game (it binds the money
// of the saved game and registers itself while it lives), so nothing that pays or earns needs
// to include the game manager.
class Purse {
 public:
  static Purse* Current() { return current_; }

  double Money() const { return money_ ? *money_ : 0.0; }
  bool HasEnoughMoney(double value) const { return value <= Money(); }
  // Negative amounts count as nothing. Both raise `MoneyChanged`; a payment then raises `Paid`.
  void IncreaseMoney(double amount);
  void DecreaseMoney(double amount);

  engine::Event<> MoneyChanged;
  engine::Event<> Paid;

  Purse(const Purse&) = delete;
  Purse& operator=(const Purse&) = delete;

 protected:
  Purse() = default;
  ~Purse() { UnregisterPurse(); }
  void BindMoney(double* money) { money_ = money; }
  void RegisterPurse() { current_ = this; }
  void UnregisterPurse() {
    if (current_ == this) current_ = nullptr;
  }

 private:
  static inline Purse* current_ = nullptr;
  double* money_ = nullptr;
};
