#pragma once
#include "engine/scene/component.h"

namespace engine {
class Image;
}

// A fill bar above a working character or vehicle.
class UILoadBar : public engine::Component {
 public:
  void SetCompletion(float value);
  float Completion() const { return completion_; }
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }

  engine::Image* fill = nullptr;  // design data; may be absent in headless tests

 private:
  float completion_ = 0.0f;
};
