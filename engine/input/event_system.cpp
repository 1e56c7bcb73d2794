/*
 * Turns the first active touch into pointer calls on scene objects. Process has TopHit walk the
 * scene and rank what lies under the finger, then UpdateHover and Release deliver the calls
 * through Execute. All handlers get the same data_, which is updated before the calls that report
 * it. A handler may switch the system off, which clears the touch state, so tracking_ is tested
 * between deliveries and the rest is dropped once it is false.
 */
#include "engine/input/event_system.h"

#include <algorithm>
#include <utility>

#include "engine/app/engine.h"
#include "engine/camera/camera.h"
#include "engine/input/box_collider.h"
#include "engine/input/touch_source.h"
#include "engine/scene/layers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
enum class CanvasState { None, Screen, Off };

bool Holds(const std::vector<GameObject*>& list, const GameObject* obj) {
  return std::find(list.begin(), list.end(), obj) != list.end();
}
}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  // Starting capacities, not limits: the lists grow when a scene needs more.
  hits_.reserve(16);
  uiCandidates_.reserve(32);
  worldHits_.reserve(16);
  chain_.reserve(16);
  leaving_.reserve(16);
  hovered_.reserve(16);
}

void EventSystem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) Clear();
}

// Forgets the touch silently: no up or exit is delivered from here. The rest of that touch is then
// ignored until a new Began.
void EventSystem::Clear() {
  tracking_ = false;
  fingerId_ = -1;
  pressed_ = nullptr;
  hovered_.clear();
  data_ = PointerEventData{};
}

template <class Handler>
bool EventSystem::HasHandler(const GameObject& obj) {
  for (const auto& c : obj.Components()) {
    if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
  }
  return false;
}

// The search starts at the object itself, so a hit on a button's label can reach the handler on
// the button. A null object gives nullptr.
template <class Handler>
GameObject* EventSystem::FindHandler(GameObject* obj) {
  for (GameObject* o = obj; o; o = o->Parent()) {
    if (!o->IsDestroyed() && HasHandler<Handler>(*o)) return o;
  }
  return nullptr;
}

template <class Handler, class Call>
bool EventSystem::Execute(GameObject* obj, Call call) {
  if (!obj || obj->IsDestroyed()) return false;
  bool any = false;
  // By index: a handler may add components to the object.
  for (std::size_t i = 0; i < obj->Components().size(); ++i) {
    Component* c = obj->Components()[i].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<Handler*>(c)) {
      any = true;
      call(*h);
      // Once a handler destroys the object or disables the system, the object's remaining
      // components are not called.
      if (obj->IsDestroyed() || !enabled_) break;
    }
  }
  return any;
}

void EventSystem::Process() {
  if (!enabled_) {
    Clear();
    return;
  }
  const Touch* touch = engine_.Touch().FirstActive();
  if (!touch) {
    if (tracking_) Clear();
    return;
  }
  if (touch->phase == TouchPhase::Began) {
    if (tracking_) Clear();  // a press whose end we never saw
    tracking_ = true;
    fingerId_ = touch->fingerId;
    data_.pointerId = touch->fingerId;
    data_.position = touch->position;
    data_.delta = touch->delta;
    data_.pressPosition = touch->position;
    data_.pressTime = touch->time;
    GameObject* over = TopHit(touch->position);
    // TopHit has just filled in the current raycast. It is copied now because later moves
    // overwrite it.
    data_.pointerPressRaycast = data_.pointerCurrentRaycast;
    UpdateHover(over);
    if (!tracking_) return;  // a handler switched the system off
    GameObject* target = FindHandler<IPointerDownHandler>(over);
    if (target) {
      Execute<IPointerDownHandler>(target, [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    } else {
      target = FindHandler<IPointerClickHandler>(over);
    }
    // Testing tracking_ rather than enabled_ also catches a handler that switched the system off
    // and on again, since the press was cleared in between.
    if (!tracking_) return;
    // Set only after the down call, because that handler may destroy the target. During
    // OnPointerDown, pointerPress is therefore still null.
    pressed_ = target && !target->IsDestroyed() ? target : nullptr;
    data_.pointerPress = pressed_;
    return;
  }
  // Only the finger that began the press can move or end it.
  if (!tracking_ || touch->fingerId != fingerId_) return;
  data_.position = touch->position;
  data_.delta = touch->delta;
  switch (touch->phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      // Objects may also move away under a still finger.
      UpdateHover(TopHit(touch->position));
      break;
    case TouchPhase::Ended:
      Release(*touch, false);
      break;
    case TouchPhase::Canceled:
      Release(*touch, true);
      break;
    case TouchPhase::Began:
      break;
  }
}

void EventSystem::Release(const Touch& touch, bool canceled) {
  GameObject* over = canceled ? nullptr : TopHit(touch.position);
  // A local copy, since a handler that disables the system resets pressed_ during the calls below.
  GameObject* pressed = pressed_;
  if (pressed) {
    Execute<IPointerUpHandler>(pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    if (!tracking_) return;
    // The search from the release point must end at the very object that took the press. Pressing
    // a button's icon and releasing on its label still clicks, as both lead up to the button;
    // sliding off it does not.
    if (!canceled && !pressed->IsDestroyed() && FindHandler<IPointerClickHandler>(over) == pressed) {
      Execute<IPointerClickHandler>(pressed, [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
      if (!tracking_) return;
    }
  }
  UpdateHover(nullptr);  // the lifted finger leaves everything
  Clear();
}

// Compares the old and new ancestor chains and reports only the difference. Going from A under P
// to B under P exits A and enters B, while P, in both chains, hears nothing. Exits come before
// enters, and both run from the inner object outwards.
void EventSystem::UpdateHover(GameObject* over) {
  chain_.clear();
  for (GameObject* o = over; o; o = o->Parent()) {
    if (!o->IsDestroyed()) chain_.push_back(o);
  }
  data_.pointerEnter = over;
  leaving_.assign(hovered_.begin(), hovered_.end());
  // Stored before any call, so hovered_ already describes the new state while handlers run. The
  // loops use the two scratch lists instead.
  hovered_.assign(chain_.begin(), chain_.end());
  for (std::size_t i = 0; i < leaving_.size(); ++i) {
    if (Holds(chain_, leaving_[i])) continue;
    Execute<IPointerExitHandler>(leaving_[i], [this](IPointerExitHandler& h) { h.OnPointerExit(data_); });
    if (!tracking_) return;
  }
  for (std::size_t i = 0; i < chain_.size(); ++i) {
    if (Holds(leaving_, chain_[i])) continue;
    Execute<IPointerEnterHandler>(chain_[i], [this](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
    if (!tracking_) return;
  }
}

// Also records the hit in data_; a miss resets that record to an empty result.
GameObject* EventSystem::TopHit(Vec2 screenPoint) {
  RaycastAll(screenPoint, hits_);
  data_.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
  return hits_.empty() ? nullptr : hits_.front().gameObject;
}

// Reads each held object's destroyed flag, so it must run after objects are marked destroyed but
// before they are freed. The raycast lists are simply emptied, as each raycast rebuilds them.
void EventSystem::ForgetDestroyedObjects() {
  auto dead = [](GameObject* o) { return o && o->IsDestroyed(); };
  std::erase_if(hovered_, dead);
  std::erase_if(chain_, dead);
  std::erase_if(leaving_, dead);
  if (dead(pressed_)) pressed_ = nullptr;
  for (GameObject** p : {&data_.pointerPress, &data_.pointerEnter, &data_.pointerCurrentRaycast.gameObject,
                         &data_.pointerPressRaycast.gameObject}) {
    if (dead(*p)) *p = nullptr;
  }
  hits_.clear();
  worldHits_.clear();
  uiCandidates_.clear();
}

void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& out) {
  out.clear();
  uiCandidates_.clear();
  worldHits_.clear();
  walkOrder_ = 0;
  Ray ray;
  // Stays null without an enabled main camera; then only UI can be hit.
  const Ray* rayPtr = nullptr;
  float maxDistance = 0.0f;
  int mask = 0;
  if (Camera* cam = Camera::Main(); cam && cam->IsActiveAndEnabled()) {
    ray = cam->ScreenPointToRay(screenPoint);
    rayPtr = &ray;
    // The ray starts on the near plane, so this length ends on the far plane: 1000 - 0.3 = 999.7
    // with the default planes.
    maxDistance = cam->FarClipPlane() - cam->NearClipPlane();
    mask = cam->CullingMask();
  }
  const auto& roots = engine_.GetScene().Roots();
  for (std::size_t i = 0; i < roots.size(); ++i) {
    Walk(*roots[i], screenPoint, rayPtr, maxDistance, mask, 0, false, true);
  }
  // Canvas order outranks hierarchy: sort order 5 at position 3 comes before sort order 0 at
  // position 40. Positions are unique, so no two candidates tie and an unstable sort is enough.
  std::sort(uiCandidates_.begin(), uiCandidates_.end(), [](const UiCandidate& a, const UiCandidate& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder > b.sortOrder;
    return a.order > b.order;
  });
  for (const UiCandidate& c : uiCandidates_) {
    GameObject& obj = c.graphic->gameObject();
    out.push_back(RaycastResult{&obj, obj.Layer(), 0.0f, Vec3(screenPoint, 0.0f), true, c.sortOrder});
  }
  // Nearest first; equal distances keep scene order. Insertion sort: a few
  // hits, stable, and no temporary buffer.
  for (std::size_t i = 1; i < worldHits_.size(); ++i) {
    for (std::size_t j = i; j > 0 && worldHits_[j].distance < worldHits_[j - 1].distance; --j) {
      std::swap(worldHits_[j], worldHits_[j - 1]);
    }
  }
  out.insert(out.end(), worldHits_.begin(), worldHits_.end());
}

// The last three parameters are passed by value, so what an object changes applies to itself and
// its descendants, not to its siblings.
void EventSystem::Walk(GameObject& obj, const Vec2& point, const Ray* ray, float maxDistance, int cullingMask,
                       int rootSortOrder, bool inScreenCanvas, bool uiRaycasts) {
  if (!obj.ActiveInHierarchy() || obj.IsDestroyed()) return;
  // Numbered before the children, so a child ranks above its parent on the same canvas.
  const std::size_t order = walkOrder_++;
  // inScreenCanvas: inside an enabled screen-space root canvas. Graphics of
  // world-space or disabled canvases are reached through colliders only.
  if (const Canvas* canvas = obj.GetComponent<Canvas>(); canvas && &canvas->RootCanvas() == canvas) {
    inScreenCanvas = canvas->Enabled() && canvas->RenderMode() == CanvasRenderMode::ScreenSpaceOverlay;
    rootSortOrder = canvas->SortOrder();
  }
  if (const auto* group = obj.GetComponent<CanvasGroup>(); group && group->Enabled() && !group->BlocksRaycasts()) {
    // Nothing further down turns this back on. Colliders in the subtree can still be hit.
    uiRaycasts = false;
  }
  if (inScreenCanvas && uiRaycasts) {
    for (const auto& c : obj.Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->Enabled() || !g->RaycastTarget()) continue;
      const auto* rt = obj.GetComponent<RectTransform>();
      if (rt && rt->Contains(point)) uiCandidates_.push_back(UiCandidate{g, rootSortOrder, order});
      // The first enabled raycast target settles it, inside the rect or not, so an object yields
      // at most one UI candidate.
      break;
    }
  }
  if (ray && LayerMask::Contains(cullingMask, obj.Layer()) && obj.Layer() != LayerMask::kIgnoreRaycast) {
    // Negative means no hit yet, as real distances are never below 0. Several boxes on one object
    // give a single result, at the nearest entry point.
    float best = -1.0f;
    for (const auto& c : obj.Components()) {
      auto* box = dynamic_cast<BoxCollider*>(c.get());
      if (!box || !box->Enabled()) continue;
      if (auto d = box->Raycast(*ray, maxDistance); d && (best < 0.0f || *d < best)) best = *d;
    }
    if (best >= 0.0f) {
      worldHits_.push_back(RaycastResult{&obj, obj.Layer(), best, ray->GetPoint(best), false, 0});
    }
  }
  for (std::size_t i = 0; i < obj.Children().size(); ++i) {
    Walk(*obj.Children()[i], point, ray, maxDistance, cullingMask, rootSortOrder, inScreenCanvas, uiRaycasts);
  }
}

}  // namespace engine
