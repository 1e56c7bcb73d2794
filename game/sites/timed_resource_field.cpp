#include "game/sites/timed_resource_field.h"

void TimedResourceField::LoadData(Data& data) {
  data_ = &data;
  // A record whose first slot is empty gets three fresh slots.
  if (!data.recipesInPreparationData[0]) {
    for (auto& slot : data.recipesInPreparationData) slot = RecipeInPreparationData{};
  }
}
