/*
 * Assembles the small object trees that the farm's builders reuse. The helpers stack: Child places
 * an object, MeshChild adds a scale and a mesh, and LoadBarChild nests both under a bar component.
 * WorkerController supplies one animator graph to the characters that ask for it.
 */
#include "game/content/build_parts.h"

#include "engine/scene/mesh_holder.h"
#include "game/animation/idle_behaviour.h"
#include "game/ui/ui_load_bar.h"

namespace content::parts {

using engine::GameObject;
using engine::Vec3;

GameObject* Child(GameObject& parent, const std::string& name, const Vec3& localPosition) {
  GameObject* obj = parent.CreateChild(name);
  obj->transform().SetLocalPosition(localPosition);
  return obj;
}

GameObject* MeshChild(GameObject& parent, const std::string& name, const std::string& mesh, const Vec3& localPosition,
                      const Vec3& scale) {
  GameObject* obj = Child(parent, name, localPosition);
  // The scale sits on the mesh object itself, so whatever is later added below it is scaled too.
  obj->transform().SetLocalScale(scale);
  obj->AddComponent<engine::MeshHolder>(mesh);
  return obj;
}

engine::Text* TextChild(GameObject& parent, const std::string& name, const Vec3& localPosition, float size) {
  GameObject* obj = Child(parent, name, localPosition);
  engine::Text* text = obj->AddComponent<engine::Text>();
  text->SetFontSize(size);
  return text;
}

UILoadBar* LoadBarChild(GameObject& parent, const Vec3& localPosition) {
  GameObject* obj = MeshChild(parent, "LoadBar", "load_bar", localPosition);
  UILoadBar* bar = obj->AddComponent<UILoadBar>();
  // The fill grows from the bar's end that reads as its left on screen.
  GameObject* pivot = Child(*obj, "Fill", Vec3(0.0f, 0.0f, 0.6f));
  MeshChild(*pivot, "Mesh", "load_bar_fill");
  bar->fillBar = &pivot->transform();
  // Twice the pivot's 0.6 offset from the bar's middle; change the two together or the fill no
  // longer matches the bar.
  bar->fillBarLength = 1.2f;
  bar->SetCompletion(0.0f);
  obj->SetActive(false);
  return bar;
}

std::shared_ptr<engine::AnimatorController> WorkerController() {
  // Built on the first call and shared afterwards, so a change to the returned controller reaches
  // every character using it.
  static const std::shared_ptr<engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddFloat("Velocity");
    c->AddFloat("CollectSpeedMultiplier", 1.0f);
    c->AddFloat("StockSpeedMultiplier", 1.0f);
    c->AddFloat("IdleMultiplier", 1.0f);
    c->AddFloat("Idle");
    c->AddBool("IsCollecting");
    c->AddBool("IsCarrying");
    c->AddTrigger("Spawn");
    const int idle = c->AddState("Idle", "Idle", 2.0f);
    // With a base of 6 and a random spread of 3, boredom sets in after 3 to 9 seconds.
    c->AddBehaviour<IdleBehaviour>(idle, 6.0f, 2);
    c->SetDefaultState(idle);
    return c;
  }();
  return controller;
}

}  // namespace content::parts
