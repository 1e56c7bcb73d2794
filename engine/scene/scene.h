#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

class Engine;

// A builder of a tree of objects and components: the engine's stand-in for a
// designer's prefab. Build fills the given (fresh) root object.
class Template {
 public:
  using Builder = std::function<void(GameObject& root)>;
  Template() = default;
  Template(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}
  const std::string& Name() const { return name_; }
  explicit operator bool() const { return static_cast<bool>(build_); }
  void Build(GameObject& root) const { build_(root); }

 private:
  std::string name_;
  Builder build_;
};

// Owns the root objects and runs the lifecycle steps of the frame.
class Scene {
 public:
  explicit Scene(Engine& engine) : engine_(engine) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& GetEngine() const { return engine_; }

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Builds the template under `parent` (a root when null) at a local position
  // and rotation; Awake has run for the whole tree when this returns.
  GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
  GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  template <class T>
  T* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
    return Instantiate(t, position, rotation, parent)->GetComponent<T>();
  }

  // Marks the object and everything below it; they are freed at the frame's
  // destroy step, children first.
  void Destroy(GameObject* obj);
  // Destroys everything now (shutdown).
  void Clear();

  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& r : roots_) {
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& r : roots_) r->GetComponentsInChildren(out, includeInactive);
    return out;
  }
  GameObject* Find(const std::string& path) const;

  bool IsBuilding() const { return building_ > 0; }

  // Frame steps (called by Engine::Frame).
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunDestroys();
  void BroadcastPause(bool paused);
  void BroadcastQuit();

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void AwakeTree(GameObject& root);
  void AwakeComponent(Component& c);
  void NotifyActiveChanged(GameObject& obj, bool wasActive);
  void SetComponentEnabledState(Component& c, bool nowActive);
  void CollectActive(GameObject& obj, std::vector<Component*>& out);
  void DestroyNow(GameObject* obj);
  std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* parent);

  Engine& engine_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> frameList_;  // reused each frame
  std::vector<GameObject*> destroyQueue_;
  int building_ = 0;
};

}  // namespace engine
