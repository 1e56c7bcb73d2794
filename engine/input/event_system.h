#pragma once
#include <cstddef>
#include <vector>

#include "engine/input/pointer_events.h"
#include "engine/scene/math.h"

namespace engine {

class Engine;
class Component;
class GameObject;
class Graphic;
struct Ray;
struct Touch;

// Raycasts the pointer into UI elements and world colliders and delivers
// pointer-down, pointer-up, click, enter and exit to the objects hit.
//
// Each frame it reads the first active touch of the touch source:
// - Began: the top hit under the finger is entered, and takes the press:
//   the nearest object from the hit up through its ancestors with a
//   pointer-down handler gets OnPointerDown (or, with none, the nearest with
//   a click handler takes the press silently);
// - Moved / Stationary: the hit is taken again; objects the pointer left get
//   OnPointerExit once, objects it reached get OnPointerEnter;
// - Ended / Canceled: the pressed object gets OnPointerUp, then (Ended only)
//   OnPointerClick when the object now under the finger leads to the same
//   click handler; a lifted finger leaves everything it was over (exit).
// Up, click, enter and exit go to the named object only, not to its
// ancestors. Handlers are called on active, enabled components of live
// objects only. While disabled nothing is delivered and a press in progress
// is forgotten.
class EventSystem {
 public:
  explicit EventSystem(Engine& engine);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void Process();
  void ForgetDestroyedObjects();

  // Everything under a screen point, top first: screen-space UI graphics
  // (raycast targets of active canvases; higher canvas sort order first, then
  // later in the hierarchy first), then world box colliders seen by the main
  // camera (its culling mask; not the "Ignore Raycast" layer), nearest first.
  void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& out);

  // The object that took the current press, or nullptr.
  GameObject* PressedObject() const { return pressed_; }

 private:
  struct UiCandidate {
    Graphic* graphic;
    int sortOrder;
    std::size_t order;  // depth-first position in the scene
  };

  void Walk(GameObject& obj, const Vec2& point, const Ray* ray, float maxDistance, int cullingMask,
            int rootSortOrder, bool inScreenCanvas, bool uiRaycasts);
  GameObject* TopHit(Vec2 screenPoint);
  void UpdateHover(GameObject* over);
  void Release(const Touch& touch, bool canceled);
  void Clear();

  template <class Handler>
  static bool HasHandler(const GameObject& obj);
  template <class Handler>
  static GameObject* FindHandler(GameObject* obj);
  template <class Handler, class Call>
  bool Execute(GameObject* obj, Call call);

  Engine& engine_;
  bool enabled_ = true;
  bool tracking_ = false;
  int fingerId_ = -1;
  GameObject* pressed_ = nullptr;
  std::vector<GameObject*> hovered_;  // the entered object and its ancestors
  PointerEventData data_;

  // Scratch space, reused so that frames do not allocate.
  std::vector<RaycastResult> hits_;
  std::vector<UiCandidate> uiCandidates_;
  std::vector<RaycastResult> worldHits_;
  std::size_t walkOrder_ = 0;
  std::vector<GameObject*> chain_;
  std::vector<GameObject*> leaving_;
};

}  // namespace engine
