/*
 * Grows a crop on a timer and tells the step animator about each change of step. Update adds frame
 * time to currentHarvestCd_ and stops ticking once the crop is past ripe; Harvest sets the count
 * back to zero and starts the ticking again. A tap starts or prolongs BoostRoutine, which only
 * holds isBoosted_ up for Update to read.
 */
#include "game/sites/plot.h"

#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/animation/base_step_animator.h"
#include "game/animation/pop_in.h"

namespace {
constexpr float UnlockPopTime = 0.25f;
constexpr float HalfGrown = 0.5f;
// Of the 3 seconds of growth, step 1 starts at 1.5 s and step 2 at 2.97 s.
constexpr float Ripe = 0.99f;
}  // namespace

void TapParticles::Play() {
  ++playCount_;
  lastPlayTime_ = engine::Time::GameTime();
}

void Plot::Awake() {
  FindStepAnimator();
  if (unlockGo) unlockGo->SetActive(false);
}

// Called by both Awake and Initialise, so either may come first; an animator that is already set
// is kept.
void Plot::FindStepAnimator() {
  if (!stepAnimator_) stepAnimator_ = gameObject().GetComponentInChildren<BaseStepAnimator>(true);
}

bool Plot::CanCollect() const { return isUnlocked_ && currentStep_ == 2 && currentWorker_ == nullptr; }

void Plot::Initialise(bool unlocked, bool /*nextToBeUnlocked*/) {
  FindStepAnimator();
  isUnlocked_ = unlocked;
  if (lockGo) lockGo->SetActive(!unlocked);
  if (unlockGo) unlockGo->SetActive(unlocked);
  if (unlocked) ForceLastStep();
  SetTicking(unlocked);
}

void Plot::Unlock() {
  isUnlocked_ = true;
  if (lockGo) lockGo->SetActive(false);
  if (unlockGo) PopIn(*unlockGo, UnlockPopTime);
  ForceLastStep();
}

void Plot::ForceLastStep() {
  currentStep_ = 2;
  if (stepAnimator_) stepAnimator_->NextStep(2);
  // Exactly 3.0 does not pass the strict test in Update, so one more frame is counted before
  // ticking stops.
  currentHarvestCd_ = BaseHarvestCooldown;
  SetTicking(true);
}

void Plot::Update() {
  // A ripe plot stops counting until it is harvested, and costs nothing
  // per frame meanwhile: it stops ticking until Harvest.
  if (!isUnlocked_ || currentHarvestCd_ > BaseHarvestCooldown) {
    SetTicking(false);
    return;
  }
  float dt = engine::Time::DeltaTime();
  if (isBoosted_) dt *= BaseTapBoostMultiplier;
  currentHarvestCd_ += dt;

  const float growth = currentHarvestCd_ / BaseHarvestCooldown;
  if (growth < HalfGrown) {
    if (currentStep_ != 0) {
      currentStep_ = 0;
      if (stepAnimator_) stepAnimator_->Spawn();
    }
  } else if (growth < Ripe) {
    if (currentStep_ <= 0) {
      currentStep_ = 1;
      if (stepAnimator_) stepAnimator_->NextStep(1);
    }
  } else if (currentStep_ <= 1) {
    // A long frame can go from step 0 straight to 2; step 1 is then never announced.
    currentStep_ = 2;
    if (stepAnimator_) stepAnimator_->NextStep(2);
  }
}

void Plot::Harvest() {
  if (stepAnimator_) stepAnimator_->Harvest();
  // Frees the reservation, without which CanCollect would stay false when the crop is ripe again.
  currentWorker_ = nullptr;
  currentStep_ = 0;
  currentHarvestCd_ = 0.0f;
  SetTicking(true);
}

void Plot::OnTap() {
  if (!isUnlocked_) return;
  for (TapParticles* p : currentStep_ == 0 ? tapParticlesStep1 : tapParticlesStep2) {
    if (p) p->Play();
  }
  if (stepAnimator_) stepAnimator_->OnTap();
  if (CanCollect()) return;  // a ripe crop waiting for a farmer needs no boost
  if (boost_.IsRunning()) {
    // Prolongs the running boost instead of starting a second one: a tap 0.3 s into a boost makes
    // it last about 0.7 s in all.
    boostTimer_ = 0.0f;
  } else {
    boost_ = StartRoutine(BoostRoutine());
  }
}

engine::Routine Plot::BoostRoutine() {
  isBoosted_ = true;
  while (boostTimer_ <= TapBoostDuration) {
    boostTimer_ += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
  boostTimer_ = 0.0f;
  isBoosted_ = false;
}

void Plot::OnDisable() {
  // Deactivation stops the boost routine; do not leave the plot boosted.
  isBoosted_ = false;
  boostTimer_ = 0.0f;
}
