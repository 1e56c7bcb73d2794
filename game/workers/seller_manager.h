#pragma once
#include "engine/scene/component.h"
#include "game/save/save_records.h"

class Barn;

// The market: sellers carry the barn's load to the counter and sell it.
class SellerManager : public engine::Component {
 public:
  using Data = SavedSellerManager;
  void LoadData(Data& data, Barn* barn) {
    data_ = &data;
    barn_ = barn;
  }
  Data* GetData() const { return data_; }

 private:
  Data* data_ = nullptr;
  Barn* barn_ = nullptr;
};
