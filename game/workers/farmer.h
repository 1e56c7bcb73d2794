#pragma once
#include "engine/routine/routine.h"
#include "game/workers/worker.h"

class FarmField;
class Plot;

// The worker of a crop field. It walks to the nearest ripe plot, harvests it
// in a fixed time, goes on to the next ripe plot until it carries three
// harvests or none is left, then walks to the field's stock deposit and
// throws its package onto the pile; the harvests count for the field when the
// package lands. By hand a trip starts with a tap on the field's farmers; once
// the field is automated the trips follow one another.
class Farmer : public Worker {
 public:
  static constexpr float CollectTime = 2.5f;  // seconds spent harvesting one plot
  static constexpr int MaxInventory = 3;      // harvests carried per trip
  static constexpr float AutomatedSearchInterval = 0.5f;

  // Stores the field; called by the field before Spawn.
  void Initialise(FarmField* field) { currentFarmField = field; }

  // By hand, a waiting farmer sets off for the nearest free ripe plot, if any.
  void OnTap() override;
  // A waiting farmer starts its automated cycle; one on a trip finishes it first.
  void OnAutomatize() override;

  int CurrentInventory() const { return currentInventory_; }
  Plot* CurrentPlot() const { return currentPlot_; }
  // The value carried, in money units.
  double CurrentStockValue() const { return currentStock_; }

  // Design data.
  engine::Transform* packageHandTarget = nullptr;  // where the carried package sits
  FarmField* currentFarmField = nullptr;

 protected:
  double CurrentStock() const override { return currentStock_; }
  void SetCurrentStock(double value) override;

  void Wait() override;
  void GoCollect() override;
  void GoStock() override;
  void OnCollect() override;
  void OnStock() override;

 private:
  engine::Routine WaitRoutine();
  engine::Routine CollectRoutine();
  void OnPackageLanded();

  Plot* currentPlot_ = nullptr;
  int currentInventory_ = 0;
  double currentStock_ = 0.0;
  engine::RoutineHandle waitRoutine_;
};
