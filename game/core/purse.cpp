#include "game/core/purse.h"

void Purse::IncreaseMoney(double amount) {
  if (!money_) return;
  *money_ += amount > 0.0 ? amount : 0.0;
  MoneyChanged.Invoke();
}

void Purse::DecreaseMoney(double amount) {
  if (!money_) return;
  *money_ -= amount > 0.0 ? amount : 0.0;
  MoneyChanged.Invoke();
  Paid.Invoke();
}
