#pragma once
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/animation/prop_animation.h"

class BaseStepAnimator;
class Worker;

// A burst of particles the plot plays when tapped. The game only starts it;
// the renderer draws a burst after each play.
class TapParticles : public engine::Component {
 public:
  void Play();
  int PlayCount() const { return playCount_; }
  double LastPlayTime() const { return lastPlayTime_; }

 private:
  int playCount_ = 0;
  double lastPlayTime_ = 0.0;
};

// One growing slot of a crop field. The crop grows through steps 0, 1 and 2
// (ripe) in three seconds of game time; one farmer reserves a ripe plot and
// harvests it, which starts the growth again. A tap speeds growth up for a
// moment. What the crop looks like is left to the step animator among the
// plot's children, which the plot tells what happened.
class Plot : public PropAnimation {
 public:
  static constexpr float BaseHarvestCooldown = 3.0f;     // seconds from harvest to ripe
  static constexpr float BaseTapBoostMultiplier = 4.0f;  // growth speed while boosted
  static constexpr float TapBoostDuration = 0.4f;        // seconds a boost lasts after the last tap

  // Open, ripe and not reserved by a farmer.
  bool CanCollect() const;
  Worker* CurrentWorker() const { return currentWorker_; }
  void SetCurrentWorker(Worker* worker) { currentWorker_ = worker; }

  // Sets the plot up when its field is loaded: an open plot starts ripe.
  // The second argument is unused.
  void Initialise(bool unlocked, bool nextToBeUnlocked);
  // Opens the plot with a pop; it opens ripe.
  void Unlock();
  // The player tapped the plot.
  void OnTap();
  // The reserving farmer has finished harvesting.
  void Harvest();

  bool IsUnlocked() const { return isUnlocked_; }
  int CurrentStep() const { return currentStep_; }
  bool IsBoosted() const { return isBoosted_; }
  BaseStepAnimator* StepAnimator() const { return stepAnimator_; }
  void SetStepAnimator(BaseStepAnimator* animator) { stepAnimator_ = animator; }

  // Design data.
  engine::GameObject* lockGo = nullptr;          // look of a locked plot
  engine::GameObject* unlockGo = nullptr;        // look of an open plot
  std::vector<TapParticles*> tapParticlesStep1;  // played by a tap at step 0
  std::vector<TapParticles*> tapParticlesStep2;  // played by a tap at step 1 or 2

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void FindStepAnimator();
  void ForceLastStep();
  engine::Routine BoostRoutine();

  int currentStep_ = -1;
  float currentHarvestCd_ = 0.0f;
  bool isBoosted_ = false;
  float boostTimer_ = 0.0f;
  BaseStepAnimator* stepAnimator_ = nullptr;
  bool isUnlocked_ = false;
  Worker* currentWorker_ = nullptr;
  engine::RoutineHandle boost_;
};
