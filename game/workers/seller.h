#pragma once
#include "engine/routine/routine.h"
#include "game/workers/worker.h"

namespace engine {
class Transform;
}
class Barn;
class SellerManager;

// A market worker: walks to the barn, takes as much of its load as it can
// carry, walks to the counter and sells it. By hand one tap makes one trip;
// automated, trips follow one another.
class Seller : public Worker {
 public:
  // Seconds to take, or to sell, a full load; less is proportionally quicker.
  static constexpr float CollectTime = 4.0f;

  // The market calls this right after creating the seller.
  void Initialise(Barn* barn, SellerManager* sellerManager);

  // The most the seller takes per trip, in money units; 0 until the market sets it.
  double MaxLoad() const { return maxLoad_; }
  void SetMaxLoad(double value) { maxLoad_ = value; }

  // The load carried now, in money units.
  double CurrentStockValue() const { return currentStock_; }

  // A tap on the market: a waiting hand-run seller sets off for the barn.
  void OnTap() override;
  // Automation was just bought: a waiting seller starts shuttling.
  void OnAutomatize() override;

  // Design data.
  engine::Transform* packageHandTarget = nullptr;  // where the carried package sits

 protected:
  double CurrentStock() const override { return currentStock_; }
  // Stores the load and shows it above the seller while there is any.
  void SetCurrentStock(double value) override;

  void Wait() override;
  void GoCollect() override;
  void GoStock() override;
  void OnCollect() override;
  void OnStock() override;

 private:
  // Seconds of work for `amount`: CollectTime per full load, the ratio taken
  // in single precision. Nothing to carry (or no load set) takes no time.
  float WorkTime(double amount) const;
  // One frame of waiting under the load bar: shows how far `elapsed` is into
  // `waitTime` and adds the frame's time. False once the wait is over.
  bool StepLoadBar(float& elapsed, float waitTime) const;
  engine::Routine CollectRoutine();
  engine::Routine SaleRoutine();

  Barn* barn_ = nullptr;
  SellerManager* sellerManager_ = nullptr;
  double currentStock_ = 0.0;
  double maxLoad_ = 0.0;
  bool tapWhileDropping_ = false;  // a market tap came during the drop-in
};
