#pragma once
#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "game/workers/worker.h"

class Oven;
class TimedResourceField;

// The walking worker of one recipe slot. It waits until its slot's recipe is
// done, walks to the oven, collects the dish for a fixed time under its load
// bar, carries it to the building's stock deposit and tosses it onto the pile;
// the dish's value (at the building's level when it lands) enters the stock.
// It reacts only to completions of its own slot and never to taps.
class Cook : public Worker {
 public:
  static constexpr float CollectTime = 2.0f;

  // Keeps the building, the slot's oven and the slot index, and listens to
  // the building's completions.
  void Initialise(TimedResourceField* field, Oven* oven, int index);

  void OnTap() override {}
  void OnAutomatize() override {}

  // The value the cook shows as carried.
  double CurrentStockValue() const { return currentStock_; }
  int Index() const { return index_; }
  TimedResourceField* Field() const { return field_; }
  Oven* GetOven() const { return oven_; }

  // Design data: the hand point the dish is held at.
  engine::Transform* packageHandTarget = nullptr;

 protected:
  double CurrentStock() const override { return currentStock_; }
  void SetCurrentStock(double value) override;
  void GoCollect() override;
  void GoStock() override;
  void OnCollect() override;
  void OnStock() override;
  void OnDestroy() override;

 private:
  void OnRecipeCompleted(int index);
  engine::Routine CollectRoutine();
  void StopCollecting();

  TimedResourceField* field_ = nullptr;
  Oven* oven_ = nullptr;
  int index_ = 0;
  double currentStock_ = 0.0;
  engine::Subscription completion_;
  engine::RoutineHandle collecting_;
};
