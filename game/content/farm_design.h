#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"
#include "game/sites/upgrade.h"

namespace content {

// A design-data file that cannot be used; the message names the file.
class DesignDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one farm's design data may hold: generous, but bounded, so a bad file
// is refused at once instead of building a farm nobody could play.
inline constexpr std::size_t MaxDesignDataBytes = 1 << 20;
inline constexpr int MaxSites = 64;
inline constexpr int MaxFieldKinds = 64;
inline constexpr int MaxCustomers = 64;
inline constexpr int MaxRecipes = 3;        // a building's recipe slots
inline constexpr int MaxUpgradeLines = 18;  // rows of one upgrade popup: every upgrade type once
inline constexpr int MaxFarms = 16;
inline constexpr double MaxPrice = 1e30;
inline constexpr double MaxProductionTime = 7 * 24 * 3600.0;  // wall-clock seconds

enum class SiteKind { Crop, Timed };
enum class CropKind { Vegetable, Tree, Animal };

// World units between two sites of the line, along x.
inline constexpr float SiteSpacing = 10.0f;
// Where the barn and the market stand, before the first site.
inline constexpr float BarnX = -13.0f;
inline constexpr float MarketX = -26.0f;
// The truck's road runs along this z in front of every site.
inline constexpr float RoadZ = -6.5f;

// One kind of crop field: what it grows and what it costs.
struct FieldKindDesign {
  std::string id;
  std::string uiTextName;
  std::string icon;
  CropKind crop = CropKind::Vegetable;
  double basePrice = 10.0;
  double baseResourcePrice = 1.0;
  double automationUpgradePrice = 100.0;
};

// One recipe of a timed-resource building.
struct RecipeDesign {
  std::string nameText;
  float productionTime = 60.0f;  // wall-clock seconds
  double basePrice = 10.0;       // value of one dish at building level 1
  std::string resourceIcon;
};

// A timed-resource building: three recipe slots, each with an oven and a cook.
struct TimedSiteDesign {
  std::string uiTextName;
  std::string banner;
  std::string topBackground;
  std::string look = "bakery";  // the building's mesh
  std::vector<RecipeDesign> recipes;  // slots 0, 1 and 2
  double unlockCost = 1000.0;
  std::vector<double> automationUpgradeCosts;  // first, second and third purchase
};

struct SiteDesign {
  SiteKind kind = SiteKind::Crop;
  std::string name;   // shown on the label when no field kind names it
  std::string field;  // crop sites: id of a field kind; empty for a default vegetable field
  double basePrice = 10.0;  // timed sites: the building's price
  TimedSiteDesign timed;    // timed sites
};

// What a barn or a market costs and carries at level 1 (the formulas take it from there).
struct YardDesign {
  double upgradePrice = 480.0;
  double load = 600.0;  // the truck's load at level 1 (barn), or a seller's (market)
  double automationPrice = 500.0;
};

// One row of an upgrade popup.
struct UpgradeLineDesign {
  UpgradeType type = UpgradeType::FarmerSpeed;
  std::string name;
  std::string icon;
};

// What the level designer says about one farm.
struct FarmDesign {
  std::string name = "Farm";
  int index = 0;
  std::string currency = "Money";
  std::vector<FieldKindDesign> fieldKinds;
  std::vector<SiteDesign> sites;
  std::vector<UpgradeLineDesign> cropLines;
  std::vector<UpgradeLineDesign> timedLines;
  std::vector<UpgradeLineDesign> barnLines;
  std::vector<UpgradeLineDesign> marketLines;
  int customerCount = 7;  // size of the market's customer pool
  YardDesign barn;
  YardDesign market{480.0, 1000.0, 500.0};
  // A farm after the first is bought, for this price, at the sign that ends the farm before it.
  double price = 0.0;
  // Filled from the whole game: the farm that this farm's sign leads to (none: -1) and its price.
  int nextFarm = -1;
  double nextFarmPrice = 0.0;

  // The field kind of a crop site (a default vegetable kind named after the
  // site when it names none).
  FieldKindDesign KindOf(const SiteDesign& site) const;
  // The camera target's range: from the market to the last site.
  float CameraMinX() const { return MarketX; }
  float CameraMaxX() const;
  // Where the sign to the next farm stands, past the last site.
  float SignX() const { return CameraMaxX() + SiteSpacing * 0.72f; }
};

// Reads a farm from its JSON text; `file` names it in error messages, with
// the field at fault (e.g. "sites[2].recipes[0]: 'productionTime' ...").
FarmDesign ParseFarmDesign(std::string_view json, const std::string& file);

// The template that builds a farm's scene objects from its design.
engine::Template MakeFarmTemplate(const FarmDesign& design);

// The whole game's design: the farms in index order and the global switches.
struct GameDesign {
  std::vector<FarmDesign> farms;
  bool skipOnboarding = false;
};

// The shipped game, from the embedded design data.
GameDesign LoadShippedGame();

}  // namespace content
