#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

// A node of the scene. It owns its children and its components; everything
// else refers to it through plain pointers that stay valid until the frame's
// destroy step (see Scene::Destroy).
class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Scene& GetScene() const { return scene_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  // Creates an (active) child object.
  GameObject* CreateChild(std::string name);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool IsDestroyed() const { return destroyed_; }

  // Adds a component. Outside an instantiation its Awake (and OnEnable, when
  // active) run at once; inside one they run when the whole tree is built.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  // Depth first, this object first, in creation order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Finds a descendant by a path of names separated by '/'.
  GameObject* Find(const std::string& path) const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  void Attach(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);

  Scene& scene_;
  std::string name_;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  int layer_ = 0;
  std::uint32_t siblingIndex_ = 0;  // place among its parent's children (or the scene's roots)
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine
