#pragma once
#include "engine/routine/routine.h"

namespace engine {

class GameObject;
class Transform;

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

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Timed routines owned by this component. The body runs at once, inside
  // this call, up to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
};

}  // namespace engine

// Component::GetComponent is defined after GameObject, in game_object.h.
#include "engine/scene/game_object.h"
