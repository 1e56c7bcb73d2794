#pragma once
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/game_object.h"
#include "engine/scene/math.h"
#include "engine/ui/text.h"
#include "game/workers/item_object.h"

class UILoadBar;

// Small pieces the farm's builders share: named children with a place, a
// mesh or a text, the load bar, and the walking characters.
namespace content::parts {

engine::GameObject* Child(engine::GameObject& parent, const std::string& name,
                          const engine::Vec3& localPosition = engine::Vec3(0.0f));
engine::GameObject* MeshChild(engine::GameObject& parent, const std::string& name, const std::string& mesh,
                              const engine::Vec3& localPosition = engine::Vec3(0.0f),
                              const engine::Vec3& scale = engine::Vec3(1.0f));
// A world label; `size` is in world units.
engine::Text* TextChild(engine::GameObject& parent, const std::string& name, const engine::Vec3& localPosition,
                        float size);
// A bar above a worker or the truck; hidden until work starts.
UILoadBar* LoadBarChild(engine::GameObject& parent, const engine::Vec3& localPosition);

// The walking characters' graph: idle with boredom, walk speed, working and
// carrying flags, the spawn drop.
std::shared_ptr<engine::AnimatorController> WorkerController();

// What every worker has: its agent (first, so the walk reads the agent's
// velocity of the same frame), body, graph, the hand with what it carries,
// the load bar and the value carried above its head.
template <class W>
W* BuildWorker(engine::GameObject& root, const std::string& bodyMesh, const std::string& carriedMesh, float speed) {
  auto* agent = root.AddComponent<engine::NavAgent>();
  agent->SetSpeed(speed);
  agent->SetAcceleration(12.0f);
  agent->SetStoppingDistance(0.05f);
  W* worker = root.AddComponent<W>();
  MeshChild(root, "Body", bodyMesh, engine::Vec3(0.0f, 0.6f, 0.0f));
  worker->animator = root.AddComponent<engine::Animator>(WorkerController());
  engine::GameObject* hand = Child(root, "Hand", engine::Vec3(0.0f, 0.9f, 0.45f));
  worker->packageHandTarget = &hand->transform();
  engine::GameObject* package = MeshChild(*hand, "Package", carriedMesh, engine::Vec3(0.0f), engine::Vec3(0.5f));
  worker->package = package->AddComponent<ItemObject>();
  package->SetActive(false);
  worker->loadBar = LoadBarChild(root, engine::Vec3(0.0f, 2.1f, 0.0f));
  worker->loadText = TextChild(root, "LoadText", engine::Vec3(0.0f, 2.4f, 0.0f), 0.7f);
  worker->loadText->gameObject().SetActive(false);
  return worker;
}

}  // namespace content::parts
