// Sections:
//   objects and templates
//   awake and activation
//   the frame's lists and passes
//   destruction and reparenting
//   clear and find

#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/app/engine.h"

namespace engine {

// --- objects and templates -----------------------------------------------------------------------

Scene::~Scene() { Clear(); }

// A null parent stands for the scene itself, so roots and children share the same insert, erase
// and index code.
std::vector<std::unique_ptr<GameObject>>& Scene::SiblingsOf(GameObject* parent) {
  return parent ? parent->children_ : roots_;
}

// The parent's child list (or roots_) owns the new object; the caller gets a borrowed pointer.
GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  GameObject* p = parent ? &parent->gameObject() : nullptr;
  raw->parent_ = p;
  raw->activeInHierarchy_ = p ? p->ActiveInHierarchy() : true;
  auto& siblings = SiblingsOf(p);
  // siblingIndex_ must equal the position in the sibling list, because Before compares it to order
  // components.
  raw->siblingIndex_ = static_cast<std::uint32_t>(siblings.size());
  siblings.push_back(std::move(obj));
  return raw;
}

GameObject* Scene::Instantiate(const Template& t, Transform* parent) {
  // While building_ is above zero, GameObject::Attach does not wake components, so none wakes in a
  // half-built tree.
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
  // The pose is set before Build and AwakeTree, so code running in either already finds the object
  // in place.
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  t.Build(*root);
  --building_;
  if (building_ == 0) AwakeTree(*root);
  return root;
}

// --- awake and activation ------------------------------------------------------------------------

void Scene::AwakeComponent(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  c.awakeOrder_ = ++awakeCount_;
  c.Awake();
  // Awake may have destroyed or disabled the component, or sent OnEnable itself by switching
  // enabled off and on; the checks keep OnEnable from going out wrongly or twice.
  if (!c.destroyed_ && c.IsActiveAndEnabled() && !c.enableNotified_) {
    c.enableNotified_ = true;
    Activated(c);
    c.OnEnable();
  }
}

void Scene::AwakeTree(GameObject& root) {
  // Awake for the whole tree first, then OnEnable, so every component exists
  // and has woken before any of them is enabled.
  std::vector<Component*> woken;
  // Recursive lambdas take themselves as their first argument.
  auto wake = [&](auto& self, GameObject& obj) -> void {
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
      Component& c = *obj.components_[i];
      if (c.awoken_) continue;
      c.awoken_ = true;
      c.awakeOrder_ = ++awakeCount_;
      woken.push_back(&c);
      c.Awake();
    }
    for (std::size_t i = 0; i < obj.children_.size(); ++i) self(self, *obj.children_[i]);
  };
  wake(wake, root);
  for (Component* c : woken) {
    if (!c->destroyed_ && c->IsActiveAndEnabled() && !c->enableNotified_) {
      c->enableNotified_ = true;
      Activated(*c);
      c->OnEnable();
    }
  }
}

// Applies a change of the object's active state to one component. The flag and the scene lists are
// updated before the callback, so OnEnable and OnDisable see the new state.
void Scene::SetComponentEnabledState(Component& c, bool objectActive) {
  if (!c.awoken_ || c.destroyed_) return;
  const bool shouldBe = objectActive && c.enabled_;
  if (shouldBe && !c.enableNotified_) {
    c.enableNotified_ = true;
    Activated(c);
    c.OnEnable();
  } else if (!shouldBe && c.enableNotified_) {
    c.enableNotified_ = false;
    Deactivated(c);
    if (!objectActive) engine_.Routines().StopAll(&c);  // deactivation stops routines
    c.OnDisable();
  } else if (!objectActive) {
    // A disabled component can still have running routines, since StartRoutine checks the object
    // and not the enabled flag. They must stop with the object although no OnDisable is due.
    engine_.Routines().StopAll(&c);
  }
}

// Tests the object's state but not the component's enabled flag, so disabled components on active
// objects are collected too.
void Scene::CollectActive(GameObject& obj, std::vector<Component*>& out) {
  if (!obj.activeInHierarchy_ || obj.destroyed_) return;
  for (const auto& c : obj.components_) out.push_back(c.get());
  for (const auto& child : obj.children_) CollectActive(*child, out);
}

// Sends a component to the list it needs next: waitingStart_ until its Start has run, and the
// update lists through Join after that.
void Scene::Activated(Component& c) {
  if (!c.started_) {
    if (c.waitingStart_) return;
    c.waitingStart_ = true;
    // Kept in waking order: usually the newest, so a search from the back.
    auto at = waitingStart_.end();
    while (at != waitingStart_.begin() && (*(at - 1))->awakeOrder_ > c.awakeOrder_) --at;
    waitingStart_.insert(at, &c);
    return;
  }
  Join(c, false);
}

// Undoes Activated: a component still waiting for Start leaves that list and queues again in its
// waking order when it is next activated.
void Scene::Deactivated(Component& c) {
  if (c.waitingStart_) {
    c.waitingStart_ = false;
    waitingStart_.erase(std::find(waitingStart_.begin(), waitingStart_.end(), &c));
  }
  Leave(c);
}

// Marks the component as listed and queues it for PrepareLists, which does the sorted insertion.
// With resumed set, it may also enter the list of the running pass at once.
void Scene::Join(Component& c, bool resumed) {
  if (c.listed_ || !c.ticking_ || c.destroyed_ || (c.noUpdate_ && c.noLateUpdate_)) return;
  c.listed_ = true;
  const bool needUpdates = !c.noUpdate_ && !c.inUpdates_;
  const bool needLates = !c.noLateUpdate_ && !c.inLateUpdates_;
  if (!needUpdates && !needLates) return;  // still stored: it counts again at once
  // A component ticking again during a pass that would have reached it
  // takes its place now, as it would have had it never stopped.
  if (resumed && pass_ && !orderDirty_ && !holes_ && ((pass_ == &updates_ && needUpdates) || (pass_ == &lateUpdates_ && needLates))) {
    // The binary search needs a sorted list without null entries, which is why orderDirty_ and
    // holes_ rule this path out.
    auto at = std::lower_bound(pass_->begin(), pass_->end(), &c, Before);
    const auto pos = static_cast<std::size_t>(at - pass_->begin());
    // A place at or before the running component has had its turn, so the newcomer then waits for
    // the next PrepareLists. With passAt_ = 3, position 4 still runs in this pass and position 3
    // does not.
    if (pos > passAt_ && pos <= passEnd_) {
      pass_->insert(at, &c);
      ++passEnd_;
      (pass_ == &updates_ ? c.inUpdates_ : c.inLateUpdates_) = true;
    }
  }
  // Queued even after a direct insertion, since the other list may still lack it; the inUpdates_
  // and inLateUpdates_ flags prevent a second entry.
  joining_.push_back(&c);
}

// Clears the flag and leaves the stored pointers for PrepareLists to remove. Erasing here would
// shift entries under a running pass, which skips unlisted components instead.
void Scene::Leave(Component& c) {
  if (!c.listed_) return;
  c.listed_ = false;
  listsDirty_ = true;
}

// --- the frame's lists and passes ----------------------------------------------------------------

bool Scene::Before(const Component* a, const Component* b) {
  // Orders components as a depth-first walk of the tree meets them: by index_ within one object,
  // otherwise by the place of their objects. Both objects are lifted to equal depth, then climbed
  // together until they are siblings.
  const GameObject* x = a->owner_;
  const GameObject* y = b->owner_;
  if (x == y) return a->index_ < b->index_;
  int dx = 0, dy = 0;
  for (const GameObject* o = x->parent_; o; o = o->parent_) ++dx;
  for (const GameObject* o = y->parent_; o; o = o->parent_) ++dy;
  // An object's components come before its descendants'.
  for (; dx > dy; --dx) {
    x = x->parent_;
    // Climbing from a's object reached b's object, so b belongs to an ancestor and comes first.
    if (x == y) return false;
  }
  for (; dy > dx; --dy) {
    y = y->parent_;
    if (y == x) return true;
  }
  // Ends at the latest at two roots, whose parents are both null.
  while (x->parent_ != y->parent_) {
    x = x->parent_;
    y = y->parent_;
  }
  return x->siblingIndex_ < y->siblingIndex_;
}

namespace {
// Stable and in place: after an object changed parents the lists are nearly
// in order, so this is about one pass and needs no buffer (std::stable_sort
// would allocate one every time). A list far out of order goes to stable_sort.
template <class Less>
void SortNearlySorted(std::vector<Component*>& list, Less less) {
  // For 100 entries the budget is 864 moves; a fully reversed list would need 4950 and so switches
  // to stable_sort.
  const std::size_t budget = 8 * list.size() + 64;
  std::size_t moves = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    Component* c = list[i];
    std::size_t j = i;
    while (j > 0 && less(c, list[j - 1])) {
      list[j] = list[j - 1];
      --j;
      if (++moves > budget) {
        // The shifting left a duplicate in this slot; c must go back in before the full sort, or
        // its pointer would be lost.
        list[j] = c;
        std::stable_sort(list.begin(), list.end(), less);
        return;
      }
    }
    list[j] = c;
  }
}
}  // namespace

// Brings both lists up to date before a pass. The order matters: purging removes null entries that
// Before would dereference, and sorting must precede the binary searches that insert the joining
// components.
void Scene::PrepareLists() {
  if (listsDirty_) {
    listsDirty_ = false;
    holes_ = false;
    std::erase_if(updates_, [](Component* c) {
      if (c && c->listed_ && !c->noUpdate_) return false;
      if (c) c->inUpdates_ = false;
      return true;
    });
    std::erase_if(lateUpdates_, [](Component* c) {
      if (c && c->listed_ && !c->noLateUpdate_) return false;
      if (c) c->inLateUpdates_ = false;
      return true;
    });
  }
  if (orderDirty_) {
    orderDirty_ = false;
    SortNearlySorted(updates_, Before);
    SortNearlySorted(lateUpdates_, Before);
  }
  // DestroyNow nulls the queue entries of freed components.
  std::erase(joining_, nullptr);
  for (Component* c : joining_) {
    // It may have left again since it was queued. One that left and rejoined can be queued twice,
    // and the stored flags make the second entry harmless.
    if (!c->listed_) continue;
    if (!c->noUpdate_ && !c->inUpdates_) {
      c->inUpdates_ = true;
      updates_.insert(std::upper_bound(updates_.begin(), updates_.end(), c, Before), c);
    }
    if (!c->noLateUpdate_ && !c->inLateUpdates_) {
      c->inLateUpdates_ = true;
      lateUpdates_.insert(std::upper_bound(lateUpdates_.begin(), lateUpdates_.end(), c, Before), c);
    }
  }
  joining_.clear();
}

void Scene::RunStarts() {
  // Those that woke before this step, in waking order; a component woken by
  // a Start waits for the next frame.
  const std::uint64_t last = awakeCount_;
  std::uint64_t done = 0;
  for (;;) {
    // Searches afresh by waking order each time, since a Start may insert or erase entries. With
    // orders 3, 5 and 8 waiting and last = 8, a component woken during the Start of 3 gets 9 or
    // more and stays queued.
    auto at = std::upper_bound(waitingStart_.begin(), waitingStart_.end(), done,
                               [](std::uint64_t v, const Component* c) { return v < c->awakeOrder_; });
    if (at == waitingStart_.end() || (*at)->awakeOrder_ > last) break;
    Component* c = *at;
    done = c->awakeOrder_;
    waitingStart_.erase(at);
    c->waitingStart_ = false;
    if (c->destroyed_) continue;
    c->started_ = true;
    c->Start();
    // Start may have disabled the component; enabling it later then joins it through Activated.
    if (!c->destroyed_ && c->enableNotified_) Join(*c, false);
  }
}

template <class Call>
void Scene::RunPass(std::vector<Component*>& list, Call call) {
  // Lists are prepared before pass_ is set and not compacted during the pass, so passAt_ stays a
  // valid index. Destroyed entries turn null in place, and insertions by Join move passEnd_ along.
  PrepareLists();
  pass_ = &list;
  passEnd_ = list.size();
  for (passAt_ = 0; passAt_ < passEnd_; ++passAt_) {
    Component* c = list[passAt_];
    // IsActiveAndEnabled, spelled out: this runs for every listed component twice a frame.
    if (!c || !c->listed_ || c->destroyed_ || !c->started_ || c->owner_->destroyed_ || !c->enabled_ ||
        !c->owner_->ActiveInHierarchy()) {
      continue;
    }
    call(*c);
  }
  pass_ = nullptr;
}

void Scene::RunUpdates() {
  RunPass(updates_, [this](Component& c) {
    c.Update();
    // The flag is set when the empty base Update has just run; the next PrepareLists then drops
    // the component from this list.
    if (c.noUpdate_) listsDirty_ = true;
  });
}

void Scene::RunLateUpdates() {
  RunPass(lateUpdates_, [this](Component& c) {
    c.LateUpdate();
    if (c.noLateUpdate_) listsDirty_ = true;
  });
}

void Scene::BroadcastPause(bool paused) {
  // Collects the receivers first, so a handler that creates or activates objects does not disturb
  // the walk over the tree.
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

// --- destruction and reparenting -----------------------------------------------------------------

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  auto mark = [](auto& self, GameObject& o) -> void {
    o.destroyed_ = true;
    for (auto& child : o.children_) self(self, *child);
  };
  mark(mark, *obj);
  ++destroyMarks_;
  destroyQueue_.push_back(obj);
}

void Scene::DestroyNow(GameObject* obj) {
  auto finish = [this](auto& self, GameObject& o) -> void {
    for (std::size_t i = 0; i < o.children_.size(); ++i) self(self, *o.children_[i]);
    for (auto& c : o.components_) {
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      engine_.Routines().StopAll(c.get());
      if (c->awoken_) {
        if (c->enableNotified_) {
          c->enableNotified_ = false;
          Deactivated(*c);
          c->OnDisable();
        }
        c->OnDestroy();
      }
    }
  };
  finish(finish, *obj);
  // The freed components leave every list now; a pass that may be running
  // skips the emptied places.
  auto forget = [this](std::vector<Component*>& list) {
    for (Component*& c : list) {
      if (c && c->destroyed_) {
        c = nullptr;
        holes_ = true;
      }
    }
  };
  forget(updates_);
  forget(lateUpdates_);
  forget(joining_);
  std::erase_if(waitingStart_, [](Component* c) { return c->destroyed_; });
  listsDirty_ = true;
  auto& siblings = SiblingsOf(obj->parent_);
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == obj; });
  if (it != siblings.end()) {
    it = siblings.erase(it);
    for (; it != siblings.end(); ++it) --(*it)->siblingIndex_;
  }
}

// Moves ownership from one sibling list to the end of another. Taking the second of three siblings
// changes the third's index from 2 to 1. The object must be in the list of its current parent.
void Scene::Reparent(GameObject& obj, GameObject* parent) {
  auto& from = SiblingsOf(obj.parent_);
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &obj; });
  std::unique_ptr<GameObject> self = std::move(*it);
  it = from.erase(it);
  for (; it != from.end(); ++it) --(*it)->siblingIndex_;
  auto& to = SiblingsOf(parent);
  obj.siblingIndex_ = static_cast<std::uint32_t>(to.size());
  to.push_back(std::move(self));
  obj.parent_ = parent;
  // The move changes what Before returns for the subtree's components, so both lists need sorting
  // before the next pass.
  orderDirty_ = true;
}

void Scene::RunDestroys() {
  // Destroys requested by OnDisable or OnDestroy land in the emptied queue and are handled by
  // another turn of this loop, within the same call.
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(destroyQueue_);
    engine_.OnObjectsDestroying();
    // Objects whose ancestor is destroyed too are freed with that ancestor.
    std::vector<GameObject*> tops;
    for (GameObject* obj : batch) {
      // DestroyNow on the ancestor covers this object; listing it as well would use it after it
      // was freed.
      if (!(obj->parent_ && obj->parent_->destroyed_)) tops.push_back(obj);
    }
    for (GameObject* obj : tops) DestroyNow(obj);
  }
}

// --- clear and find ------------------------------------------------------------------------------

void Scene::Clear() {
  // Destroy marks and queues without changing roots_, so the iteration is sound; RunDestroys then
  // removes the roots.
  for (auto& r : roots_) Destroy(r.get());
  RunDestroys();
}

GameObject* Scene::Find(const std::string& path) const {
  const std::size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const auto& r : roots_) {
    // For "a/b/c" the root "a" searches its descendants for "b/c". The first root with a matching
    // name decides the result, even when that is null.
    if (r->Name() == first) return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
  }
  return nullptr;
}

}  // namespace engine
