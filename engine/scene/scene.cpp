#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/app/engine.h"

namespace engine {

Scene::~Scene() { Clear(); }

std::vector<std::unique_ptr<GameObject>>& Scene::SiblingsOf(GameObject* parent) {
  return parent ? parent->children_ : roots_;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  GameObject* p = parent ? &parent->gameObject() : nullptr;
  raw->parent_ = p;
  raw->activeInHierarchy_ = p ? p->ActiveInHierarchy() : true;
  SiblingsOf(p).push_back(std::move(obj));
  return raw;
}

GameObject* Scene::Instantiate(const Template& t, Transform* parent) {
  ++building_;
  GameObject* root = CreateObject(t.Name(), parent);
  t.Build(*root);
  --building_;
  // Only the outermost instantiation wakes the tree, so a template built from
  // other templates wakes as one batch.
  if (building_ == 0) AwakeTree(*root);
  return root;
}

GameObject* Scene::Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
  ++building_;
  GameObject* root = CreateObject(t.Name(), parent);
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  t.Build(*root);
  --building_;
  if (building_ == 0) AwakeTree(*root);
  return root;
}

void Scene::AwakeComponent(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  pendingStart_.push_back(&c);
  c.Awake();
  if (!c.destroyed_ && c.IsActiveAndEnabled() && !c.enableNotified_) {
    c.enableNotified_ = true;
    c.OnEnable();
  }
}

void Scene::AwakeTree(GameObject& root) {
  // Awake for the whole tree first, then OnEnable, so every component exists
  // and has woken before any of them is enabled.
  std::vector<Component*> woken;
  std::function<void(GameObject&)> wake = [&](GameObject& obj) {
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
      Component& c = *obj.components_[i];
      if (c.awoken_) continue;
      c.awoken_ = true;
      pendingStart_.push_back(&c);
      woken.push_back(&c);
      c.Awake();
    }
    for (std::size_t i = 0; i < obj.children_.size(); ++i) wake(*obj.children_[i]);
  };
  wake(root);
  for (Component* c : woken) {
    if (!c->destroyed_ && c->IsActiveAndEnabled() && !c->enableNotified_) {
      c->enableNotified_ = true;
      c->OnEnable();
    }
  }
}

void Scene::SetComponentEnabledState(Component& c, bool objectActive) {
  if (!c.awoken_ || c.destroyed_) return;
  const bool shouldBe = objectActive && c.enabled_;
  if (shouldBe && !c.enableNotified_) {
    c.enableNotified_ = true;
    c.OnEnable();
  } else if (!shouldBe && c.enableNotified_) {
    c.enableNotified_ = false;
    if (!objectActive) engine_.Routines().StopAll(&c);  // deactivation stops routines
    c.OnDisable();
  } else if (!objectActive) {
    engine_.Routines().StopAll(&c);
  }
}

void Scene::CollectActive(GameObject& obj, std::vector<Component*>& out) {
  if (!obj.activeInHierarchy_ || obj.destroyed_) return;
  for (const auto& c : obj.components_) out.push_back(c.get());
  for (const auto& child : obj.children_) CollectActive(*child, out);
}

void Scene::RunStarts() {
  const std::size_t n = pendingStart_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    if (c->destroyed_) {
      pendingStart_[i] = nullptr;
      continue;
    }
    if (c->IsActiveAndEnabled()) {
      pendingStart_[i] = nullptr;
      c->started_ = true;
      c->Start();
    }
  }
  std::erase(pendingStart_, nullptr);
}

void Scene::RunUpdates() {
  frameList_.clear();
  for (std::size_t i = 0; i < roots_.size(); ++i) CollectActive(*roots_[i], frameList_);
  for (Component* c : frameList_) {
    if (!c->destroyed_ && c->started_ && c->IsActiveAndEnabled()) c->Update();
  }
}

void Scene::RunLateUpdates() {
  frameList_.clear();
  for (std::size_t i = 0; i < roots_.size(); ++i) CollectActive(*roots_[i], frameList_);
  for (Component* c : frameList_) {
    if (!c->destroyed_ && c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
  }
}

void Scene::BroadcastPause(bool paused) {
  frameList_.clear();
  for (std::size_t i = 0; i < roots_.size(); ++i) CollectActive(*roots_[i], frameList_);
  for (Component* c : frameList_) {
    if (!c->destroyed_ && c->awoken_) c->OnApplicationPause(paused);
  }
}

void Scene::BroadcastQuit() {
  frameList_.clear();
  for (std::size_t i = 0; i < roots_.size(); ++i) CollectActive(*roots_[i], frameList_);
  for (Component* c : frameList_) {
    if (!c->destroyed_ && c->awoken_) c->OnApplicationQuit();
  }
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyed_ = true;
    for (auto& child : o.children_) mark(*child);
  };
  mark(*obj);
  destroyQueue_.push_back(obj);
}

void Scene::DestroyNow(GameObject* obj) {
  std::function<void(GameObject&)> finish = [&](GameObject& o) {
    for (std::size_t i = 0; i < o.children_.size(); ++i) finish(*o.children_[i]);
    for (auto& c : o.components_) {
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      engine_.Routines().StopAll(c.get());
      if (c->awoken_) {
        if (c->enableNotified_) {
          c->enableNotified_ = false;
          c->OnDisable();
        }
        c->OnDestroy();
      }
    }
  };
  finish(*obj);
  std::erase_if(pendingStart_, [&](Component* c) { return c && c->owner_ && c->owner_->destroyed_; });
  auto& siblings = SiblingsOf(obj->parent_);
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == obj; });
  if (it != siblings.end()) siblings.erase(it);
}

void Scene::RunDestroys() {
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(destroyQueue_);
    engine_.OnObjectsDestroying();
    // Objects whose ancestor is destroyed too are freed with that ancestor.
    std::vector<GameObject*> tops;
    for (GameObject* obj : batch) {
      if (!(obj->parent_ && obj->parent_->destroyed_)) tops.push_back(obj);
    }
    for (GameObject* obj : tops) DestroyNow(obj);
  }
}

void Scene::Clear() {
  for (auto& r : roots_) Destroy(r.get());
  RunDestroys();
}

GameObject* Scene::Find(const std::string& path) const {
  const std::size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->Name() == first) return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
  }
  return nullptr;
}

}  // namespace engine
