#include "game/sites/plot.h"

#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/animation/base_step_animator.h"
#include "game/animation/pop_in.h"

namespace {
constexpr float UnlockPopTime = 0.25f;
constexpr float HalfGrown = 0.5f;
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

void Plot::FindStepAnimator() {
  if (!_stepAnimator) _stepAnimator = gameObject().GetComponentInChildren<BaseStepAnimator>(true);
}

bool Plot::CanCollect() const { return _isUnlocked && _currentStep == 2 && currentWorker_ == nullptr; }

void Plot::Initialise(bool unlocked, bool /*nextToBeUnlocked*/) {
  FindStepAnimator();
  _isUnlocked = unlocked;
  if (lockGo) lockGo->SetActive(!unlocked);
  if (unlockGo) unlockGo->SetActive(unlocked);
  if (unlocked) ForceLastStep();
  SetTicking(unlocked);
}

void Plot::Unlock() {
  _isUnlocked = true;
  if (lockGo) lockGo->SetActive(false);
  if (unlockGo) PopIn(*unlockGo, UnlockPopTime);
  ForceLastStep();
}

void Plot::ForceLastStep() {
  _currentStep = 2;
  if (_stepAnimator) _stepAnimator->NextStep(2);
  _currentHarvestCd = BaseHarvestCooldown;
  SetTicking(true);
}

void Plot::Update() {
  // A ripe plot stops counting until it is harvested, and costs nothing
  // per frame meanwhile: it stops ticking until Harvest.
  if (!_isUnlocked || _currentHarvestCd > BaseHarvestCooldown) {
    SetTicking(false);
    return;
  }
  float dt = engine::Time::DeltaTime();
  if (_isBoosted) dt *= BaseTapBoostMultiplier;
  _currentHarvestCd += dt;

  const float growth = _currentHarvestCd / BaseHarvestCooldown;
  if (growth < HalfGrown) {
    if (_currentStep != 0) {
      _currentStep = 0;
      if (_stepAnimator) _stepAnimator->Spawn();
    }
  } else if (growth < Ripe) {
    if (_currentStep <= 0) {
      _currentStep = 1;
      if (_stepAnimator) _stepAnimator->NextStep(1);
    }
  } else if (_currentStep <= 1) {
    _currentStep = 2;
    if (_stepAnimator) _stepAnimator->NextStep(2);
  }
}

void Plot::Harvest() {
  if (_stepAnimator) _stepAnimator->Harvest();
  currentWorker_ = nullptr;
  _currentStep = 0;
  _currentHarvestCd = 0.0f;
  SetTicking(true);
}

void Plot::OnTap() {
  if (!_isUnlocked) return;
  for (TapParticles* p : _currentStep == 0 ? tapParticlesStep1 : tapParticlesStep2) {
    if (p) p->Play();
  }
  if (_stepAnimator) _stepAnimator->OnTap();
  if (CanCollect()) return;  // a ripe crop waiting for a farmer needs no boost
  if (boost_.IsRunning()) {
    _boostTimer = 0.0f;
  } else {
    boost_ = StartRoutine(BoostRoutine());
  }
}

engine::Routine Plot::BoostRoutine() {
  _isBoosted = true;
  while (_boostTimer <= TapBoostDuration) {
    _boostTimer += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
  _boostTimer = 0.0f;
  _isBoosted = false;
}

void Plot::OnDisable() {
  // Deactivation stops the boost routine; do not leave the plot boosted.
  _isBoosted = false;
  _boostTimer = 0.0f;
}
