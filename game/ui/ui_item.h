#pragma once
#include <string>

#include "engine/scene/component.h"

// A counter with an icon: the money shown on screen.
class UIItem : public engine::Component {
 public:
  double Count() const { return count_; }
  void SetCount(double value);
  const std::string& Text() const { return text_; }

 private:
  double count_ = 0.0;
  std::string text_;
};
