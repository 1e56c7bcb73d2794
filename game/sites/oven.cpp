#include "game/sites/oven.h"

#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "game/animation/prop_animation.h"
#include "game/sites/timed_resource_field.h"

void Oven::Initialise(TimedResourceField* field, int index) {
  index_ = index;
  if (!field) return;
  // Assigning replaces an earlier subscription, so a second load does not
  // make the oven react twice.
  preparation_ = field->RecipePreparationAction.Subscribe([this](int i) { OnRecipePreparation(i); });
  completion_ = field->RecipeCompletedAction.Subscribe([this](int i) { OnRecipeCompleted(i); });
}

void Oven::ShowOpenLook() {
  if (lockGo) lockGo->SetActive(false);
  if (unlockGo) unlockGo->SetActive(true);
}

void Oven::Unlock() {
  ShowOpenLook();
  if (automatizedOven) automatizedOven->InstantHide();
  if (manualOven) manualOven->Show();
  if (bench) bench->Show();
}

void Oven::Automatize() {
  ShowOpenLook();
  if (automatizedOven) automatizedOven->Show();
  if (manualOven) manualOven->Hide();
  if (bench) bench->Show();
  isAutomated_ = true;
}

void Oven::Work() { SetState(State::Working); }

void Oven::SetState(State state) {
  if (state == currentState_) return;
  currentState_ = state;
  const bool working = state == State::Working;
  if (manualOvenAnimator) manualOvenAnimator->SetBool(workAnimationHash_, working);
  if (manualOvenMesh) manualOvenMesh->SetMesh(working ? workingMesh : waitingMesh);
}

void Oven::OnRecipePreparation(int index) {
  // Any start in the building sets every oven working.
  if (index == index_ || currentState_ == State::Waiting) SetState(State::Working);
}

void Oven::OnRecipeCompleted(int) {
  // Any completion stops a hand oven; automated ones keep their state.
  if (!isAutomated_) SetState(State::Waiting);
}
