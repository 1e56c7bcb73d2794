#pragma once
#include "engine/scene/component.h"
#include "game/save/save_records.h"

// Where the truck unloads; its level sets the truck's numbers.
class Barn : public engine::Component {
 public:
  using Data = SavedBarn;
  void LoadData(Data& data) { data_ = &data; }
  Data* GetData() const { return data_; }

 private:
  Data* data_ = nullptr;
};
