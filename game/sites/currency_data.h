#pragma once
#include <string>

// Design data naming a currency: its id, display name and icon sprite.
struct CurrencyData {
  std::string id;
  std::string textName;
  std::string icon;  // sprite name
};
