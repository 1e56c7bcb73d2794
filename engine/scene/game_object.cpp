/*
 * Grows the object tree and passes changes of the active state down it. SetActive changes the
 * object's own flag, and UpdateActiveInHierarchy combines it with the parent's state and tells
 * Scene about each component affected. Attach wakes a new component at once unless an
 * instantiation is in progress.
 */
#include "engine/scene/game_object.h"

#include "engine/scene/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::CreateChild(std::string name) { return scene_.CreateObject(std::move(name), &transform_); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // An unchanged result leaves the subtree unchanged too, so activating an object under an
  // inactive parent stops here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // OnEnable or OnDisable may add components and reallocate the vector, so it is walked by index.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    scene_.SetComponentEnabledState(*components_[i], now);
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  c->index_ = static_cast<std::uint32_t>(components_.size());
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (!scene_.IsBuilding()) scene_.AwakeComponent(ref);
}

GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* cur = this;
  std::size_t start = 0;
  // For "a/b", start goes from 0 to 2; with a trailing slash, start equals the size and an empty
  // name is looked up.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (const auto& c : cur->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

}  // namespace engine
