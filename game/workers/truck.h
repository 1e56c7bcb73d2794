#pragma once
#include <vector>

#include "engine/scene/component.h"

class Barn;
class Field;

// Tours the bought sites and brings their stock to the barn.
class Truck : public engine::Component {
 public:
  void Initialise(Barn* barn, std::vector<Field*> sites) {
    barn_ = barn;
    path_ = std::move(sites);
  }
  // The site joins the end of the tour.
  void UpdatePath(Field* site) { path_.push_back(site); }
  const std::vector<Field*>& Path() const { return path_; }
  Barn* GetBarn() const { return barn_; }

 private:
  Barn* barn_ = nullptr;
  std::vector<Field*> path_;
};
