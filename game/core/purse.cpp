#include "game/core/purse.h"

#include <algorithm>
#include <limits>

void Purse::IncreaseMoney(double amount) {
  if (!money_) return;
  const double a = amount > 0.0 ? amount : 0.0;
  // Saturates: money past the largest double stays the largest double, so it is never
  // infinite (which no save could hold).
  *money_ = std::min(*money_ + a, std::numeric_limits<double>::max());
  MoneyChanged.Invoke();
}

void Purse::DecreaseMoney(double amount) {
  if (!money_) return;
  *money_ -= amount > 0.0 ? amount : 0.0;
  MoneyChanged.Invoke();
  Paid.Invoke();
}
