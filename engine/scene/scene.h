#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/memory/small_function.h"
#include "engine/scene/game_object.h"

namespace engine {

class Engine;

// A builder of a tree of objects and components: the engine's stand-in for a
// designer's prefab. Build fills the given (fresh) root object. Copies share
// the one builder.
class Template {
 public:
  using Builder = SmallFunction<void(GameObject& root)>;
  Template() = default;
  Template(std::string name, Builder build)
      : name_(std::move(name)), build_(build ? std::make_shared<const Builder>(std::move(build)) : nullptr) {}
  const std::string& Name() const { return name_; }
  explicit operator bool() const { return build_ != nullptr; }
  void Build(GameObject& root) const {
    if (build_) (*build_)(root);  // an empty template builds a bare object
  }

 private:
  std::string name_;
  std::shared_ptr<const Builder> build_;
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
  // Counts the objects marked destroyed in every scene of the process: work
  // that watches for destroyed objects looks again only when it moved.
  static std::uint64_t DestroyMarks() { return destroyMarks_; }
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
  void SetComponentEnabledState(Component& c, bool nowActive);
  void CollectActive(GameObject& obj, std::vector<Component*>& out);
  void DestroyNow(GameObject* obj);
  std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* parent);
  // Moves an object under another parent (a root when null), last among its
  // new siblings.
  void Reparent(GameObject& obj, GameObject* parent);

  // The component's OnEnable / OnDisable is about to run.
  void Activated(Component& c);
  void Deactivated(Component& c);
  // Puts a started, active, enabled component in the update lists: at once
  // when it ticks again during a pass that has not reached its place yet,
  // otherwise from the next pass on.
  void Join(Component& c, bool resumed);
  void Resume(Component& c) { Join(c, true); }
  void Leave(Component& c);
  // Before a pass: drops the components that left, places those that
  // joined, and restores the scene order after a change of parents.
  void PrepareLists();
  // Scene order of two components: depth first, creation order.
  static bool Before(const Component* a, const Component* b);
  static inline std::uint64_t destroyMarks_ = 0;
  template <class Call>
  void RunPass(std::vector<Component*>& list, Call call);

  Engine& engine_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  // The lists the frame runs, in place of walking the tree:
  // - waitingStart_: awake, active and enabled components that have not
  //   started, in the order they woke; Start runs in that order.
  // - updates_ / lateUpdates_: started, active, enabled and ticking
  //   components whose class overrides Update / LateUpdate, in scene order
  //   (depth first from the roots, an object's components before its
  //   children, creation order among siblings), the order a walk of the
  //   tree gives and the game relies on. A pass visits the members it had
  //   when it began; a component that joins during a pass waits for the next
  //   one (except one ticking again whose place is still ahead). Components
  //   that leave are skipped at once and dropped before the next pass.
  std::vector<Component*> waitingStart_;
  std::vector<Component*> updates_;
  std::vector<Component*> lateUpdates_;
  std::vector<Component*> joining_;
  std::vector<Component*>* pass_ = nullptr;  // the list being run
  std::size_t passAt_ = 0, passEnd_ = 0;
  bool listsDirty_ = false;   // some member left
  bool orderDirty_ = false;   // an object changed parents
  bool holes_ = false;        // freed components left empty places in the lists
  std::uint64_t awakeCount_ = 0;
  std::vector<Component*> frameList_;  // pause and quit broadcasts
  std::vector<GameObject*> destroyQueue_;
  int building_ = 0;
};

}  // namespace engine
