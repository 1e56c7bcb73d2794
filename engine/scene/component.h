#pragma once
#include <cstdint>

#include "engine/routine/routine.h"

namespace engine {

class GameObject;
class Transform;

// The kinds of component the renderer walks the scene for, so that it tells
// them apart with a look at a byte instead of a cast per component per frame.
// A class derived from one of them is of that kind too.
enum class ComponentKind : std::uint8_t { Other, Canvas, CanvasGroup, RectTransform, MeshHolder, Text, Image };

// Base of everything attached to a scene object. The engine calls, in order:
// Awake (once the whole instantiated tree exists), OnEnable, Start (before the
// first Update), Update / LateUpdate each frame while active and enabled,
// OnDisable, and OnDestroy when the object is destroyed.
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  ComponentKind Kind() const { return kind_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Update and LateUpdate run only while the component ticks (the default).
  // An idle component stops ticking so that it costs nothing per frame, and
  // ticks again when there is work; it keeps its place in the scene order.
  bool Ticking() const { return ticking_; }
  void SetTicking(bool ticking);

  // Timed routines owned by this component. The body runs at once, inside
  // this call, up to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

 protected:
  explicit Component(ComponentKind kind) : kind_(kind) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The bodies below are only reached by components that do not override
  // them: the scene then drops the component from that list for good.
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* owner_ = nullptr;
  ComponentKind kind_ = ComponentKind::Other;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  // Scene bookkeeping (see Scene): where the component stands and which of
  // the scene's lists hold it.
  bool ticking_ = true;
  bool noUpdate_ = false;      // Update is the empty default
  bool noLateUpdate_ = false;  // LateUpdate is the empty default
  bool listed_ = false;        // started, active, enabled, ticking: belongs in the update lists
  bool inUpdates_ = false;     // stored in the scene's Update list
  bool inLateUpdates_ = false;  // stored in the scene's LateUpdate list
  bool waitingStart_ = false;  // stored in the scene's list of components to start
  std::uint32_t index_ = 0;      // place among its object's components
  std::uint64_t awakeOrder_ = 0;  // when it woke: the order of Start
};

}  // namespace engine

// Component::GetComponent is defined after GameObject, in game_object.h.
#include "engine/scene/game_object.h"
