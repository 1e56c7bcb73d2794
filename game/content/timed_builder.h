#pragma once
#include "game/content/farm_design.h"

namespace engine {
class GameObject;
}
class TimedResourceField;
class UIManager;

namespace content {

// Builds what a timed-resource building adds to its site: the design data,
// three ovens in front of the building with their looks, the cooks' walkable
// area, the cook template and the cooks' spawn point, and binds the label's
// upgrade button to the building's popup. `site` is the site's object (ground
// of local x, z in [-4, 4]) standing at world x = siteX, z = 0; its label,
// stock pile, stock deposit and truck stop exist already.
void BuildTimedSiteParts(TimedResourceField& field, engine::GameObject& site, float siteX,
                         const TimedSiteDesign& design);

// Builds the timed-resource popup under the screen canvas (dimmed backdrop,
// panel with title, header picture, three recipe cards, upgrade rows, upgrade
// and automation buttons, close button, tutorial hand), hidden, and hands it
// to the interface manager.
void BuildTimedResourcesPopup(engine::GameObject& uiRoot, UIManager& ui);

}  // namespace content
