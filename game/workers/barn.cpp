#include "game/workers/barn.h"

// Filled in with the barn's behaviour; these keep the game linking meanwhile.
void Barn::Awake() {}
void Barn::LoadData(Data& data) { _data = &data; }
void Barn::AddLoad(double value) {
  if (_data) _data->load += value;
}
void Barn::RemoveLoad(double value) {
  if (_data) _data->load = _data->load - value > 0.0 ? _data->load - value : 0.0;
}
engine::Routine Barn::StartPipe() { co_return; }
void Barn::StopCollecting() {}
void Barn::SpawnTruck() {}
void Barn::HideTruck() {}
void Barn::ShowUpgradeButton(bool) {}
void Barn::OnClick_ShowUpgradeButton() {}
int Barn::UpgradeLevel() const { return _data ? _data->upgradeLevel : 1; }
std::string Barn::GetUpgradeCurrentValueByType(UpgradeType) const { return {}; }
std::string Barn::GetUpgradeAddedValueByType(UpgradeType) const { return {}; }
std::string Barn::GetUpgradePrice() const { return {}; }
std::string Barn::GetAutomationUpgradePrice() const { return {}; }
bool Barn::CanUpgrade() const { return false; }
bool Barn::CanUpgradeAutomation() const { return false; }
void Barn::Upgrade() {}
void Barn::UpgradeAutomation() {}
double Barn::CurrentLoad() const { return _data ? _data->load : 0.0; }
bool Barn::IsAutomatized() const { return _data && _data->isAutomatized; }
void Barn::Recalculate() {}
void Barn::ShowUpgradeArrow(bool) {}
void Barn::RefreshLoad() {}
