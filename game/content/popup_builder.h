#pragma once

namespace engine {
class GameObject;
}
class UIManager;

namespace content {

// Build the popups' object trees under the screen canvas root and hand them
// to the interface manager. Both popups start inactive; each covers the
// screen with a dimmed backdrop that takes the touches meant for the world.

// The upgrade popup: title, site icon, five rows, upgrade and automation
// buttons with their prices, a close button. Sets ui.uiUpgrade.
void BuildUpgradePopup(engine::GameObject& uiRoot, UIManager& ui);

// The offline reward popup: amount, time away and a collect button. Sets
// ui.uiOfflineRewardPopup.
void BuildOfflineRewardPopup(engine::GameObject& uiRoot, UIManager& ui);
// The settings panel the bar's gear opens: sound, export, import.
void BuildSettingsPanel(engine::GameObject& uiRoot, UIManager& ui);

}  // namespace content
