#include "game/sites/farm_field.h"

void FarmField::LoadData(Data& data) {
  data_ = &data;
  if (data.isUnlocked) unlockButtonShown_ = false;
}

double FarmField::GetOfflineProductionBySecond() const {
  return IsAutomatized() ? offlineProductionBySecond : 0.0;
}
