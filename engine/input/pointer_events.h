#pragma once
#include "engine/scene/math.h"

namespace engine {

class GameObject;

// One object under a screen point.
struct RaycastResult {
  GameObject* gameObject = nullptr;
  int layer = 0;         // the object's layer
  float distance = 0.0f; // world units along the camera ray; 0 for UI
  Vec3 worldPosition{0.0f};
  bool isUI = false;     // a screen-space UI element (these come first)
  int sortingOrder = 0;  // the canvas sort order of a UI hit
};

// What a pointer handler is told.
struct PointerEventData {
  int pointerId = 0;            // finger id of the touch
  Vec2 position{0.0f};          // screen pixels, origin bottom-left, y up
  Vec2 delta{0.0f};             // movement since the previous frame
  Vec2 pressPosition{0.0f};     // where the press began
  double pressTime = 0.0;       // real time of the press
  RaycastResult pointerCurrentRaycast;  // the top hit under the pointer now
  RaycastResult pointerPressRaycast;    // the top hit when the press began
  GameObject* pointerPress = nullptr;   // the object that took the press
  GameObject* pointerEnter = nullptr;   // the top object under the pointer
};

// Components implement these to hear the pointer. The event system calls the
// handlers of active, enabled components only, and never of destroyed objects.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};

}  // namespace engine
