#pragma once
#include "engine/scene/component.h"

namespace engine {
class Image;
class Transform;
}  // namespace engine

// A fill bar above a working character or vehicle: a filled image, or in the
// world a bar whose length (its local z scale) follows the completion.
class UILoadBar : public engine::Component {
 public:
  void SetCompletion(float value);
  float Completion() const { return completion_; }
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }

  engine::Image* fill = nullptr;  // design data; may be absent in headless tests
  engine::Transform* fillBar = nullptr;  // design data: a world bar grown from its pivot
  float fillBarLength = 1.0f;            // its z scale when full

 private:
  float completion_ = 0.0f;
};
