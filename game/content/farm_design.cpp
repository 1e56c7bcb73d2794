#include "game/content/farm_design.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "game/content/embedded.h"

namespace content {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw DesignDataError("design data " + file + ": " + what);
}

json ParseJson(std::string_view text, const std::string& file) {
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) Fail(file, "not valid JSON");
  return doc;
}

template <class T>
T Get(const json& obj, const char* key, const std::string& file, T fallback) {
  const auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const json::exception&) {
    Fail(file, std::string("'") + key + "' has the wrong type");
  }
}

std::string_view Embedded(const std::string& name) {
  const auto& files = EmbeddedFiles();
  const auto it = files.find(name);
  if (it == files.end()) throw DesignDataError("design data " + name + ": missing");
  return it->second;
}

}  // namespace

namespace {

UpgradeType ParseUpgradeType(const std::string& name, const std::string& file) {
  static const std::pair<const char*, UpgradeType> kNames[] = {
      {"FarmerSpeed", UpgradeType::FarmerSpeed},
      {"NumberOfFarmer", UpgradeType::NumberOfFarmer},
      {"GrowingTime", UpgradeType::GrowingTime},
      {"TotalHarvest", UpgradeType::TotalHarvest},
      {"ResourcePrice", UpgradeType::ResourcePrice},
      {"NumberOfPlot", UpgradeType::NumberOfPlot},
      {"FirstRecipePrice", UpgradeType::FirstRecipePrice},
      {"SecondRecipePrice", UpgradeType::SecondRecipePrice},
      {"ThirdRecipePrice", UpgradeType::ThirdRecipePrice},
      {"TruckTotalLoading", UpgradeType::TruckTotalLoading},
      {"TruckSpeed", UpgradeType::TruckSpeed},
      {"TruckLoad", UpgradeType::TruckLoad},
      {"TruckLoadingSpeed", UpgradeType::TruckLoadingSpeed},
      {"SellerSpeed", UpgradeType::SellerSpeed},
      {"SellerMaxLoad", UpgradeType::SellerMaxLoad},
      {"SellerLoadingSpeed", UpgradeType::SellerLoadingSpeed},
      {"LoadBySeller", UpgradeType::LoadBySeller},
      {"NumberOfSeller", UpgradeType::NumberOfSeller},
  };
  for (const auto& [n, t] : kNames) {
    if (name == n) return t;
  }
  Fail(file, "unknown upgrade line '" + name + "'");
}

std::vector<UpgradeLineDesign> ParseLines(const json& doc, const char* key, const std::string& file) {
  std::vector<UpgradeLineDesign> lines;
  const auto it = doc.find(key);
  if (it == doc.end()) return lines;
  if (!it->is_array()) Fail(file, std::string("'") + key + "' must be a list");
  for (const auto& l : *it) {
    if (!l.is_object()) Fail(file, std::string("every entry of '") + key + "' must be an object");
    UpgradeLineDesign line;
    line.type = ParseUpgradeType(Get<std::string>(l, "type", file, ""), file);
    line.name = Get<std::string>(l, "name", file, "");
    line.icon = Get<std::string>(l, "icon", file, "");
    lines.push_back(std::move(line));
  }
  return lines;
}

double Price(const json& obj, const char* key, const std::string& file, double fallback) {
  const double v = Get<double>(obj, key, file, fallback);
  if (!(v >= 0.0) || !std::isfinite(v)) Fail(file, std::string("'") + key + "' must be a number of 0 or more");
  return v;
}

TimedSiteDesign ParseTimed(const json& s, const SiteDesign& site, const std::string& file) {
  TimedSiteDesign t;
  t.uiTextName = Get<std::string>(s, "uiTextName", file, site.name);
  t.banner = Get<std::string>(s, "banner", file, site.name);
  t.topBackground = Get<std::string>(s, "topBackground", file, site.name);
  t.unlockCost = site.basePrice;
  if (const auto recipes = s.find("recipes"); recipes != s.end()) {
    if (!recipes->is_array() || recipes->size() > 3) Fail(file, "'recipes' must be a list of at most three recipes");
    for (const auto& r : *recipes) {
      if (!r.is_object()) Fail(file, "every recipe must be an object");
      RecipeDesign recipe;
      recipe.nameText = Get<std::string>(r, "nameText", file, "");
      recipe.productionTime = static_cast<float>(Price(r, "productionTime", file, recipe.productionTime));
      recipe.basePrice = Price(r, "basePrice", file, recipe.basePrice);
      recipe.resourceIcon = Get<std::string>(r, "resourceIcon", file, "");
      t.recipes.push_back(std::move(recipe));
    }
  }
  if (const auto costs = s.find("automationUpgradeCosts"); costs != s.end()) {
    if (!costs->is_array() || costs->size() > 3) Fail(file, "'automationUpgradeCosts' must be a list of at most three prices");
    for (const auto& c : *costs) {
      if (!c.is_number() || !(c.get<double>() >= 0.0)) Fail(file, "every automation cost must be a number of 0 or more");
      t.automationUpgradeCosts.push_back(c.get<double>());
    }
  }
  return t;
}

}  // namespace

FieldKindDesign FarmDesign::KindOf(const SiteDesign& site) const {
  for (const FieldKindDesign& k : fieldKinds) {
    if (k.id == site.field) return k;
  }
  FieldKindDesign k;
  k.id = site.field.empty() ? site.name : site.field;
  k.uiTextName = site.name;
  return k;
}

float FarmDesign::CameraMaxX() const {
  return sites.empty() ? 0.0f : static_cast<float>(sites.size() - 1) * SiteSpacing;
}

FarmDesign ParseFarmDesign(std::string_view text, const std::string& file) {
  const json doc = ParseJson(text, file);
  if (!doc.is_object()) Fail(file, "expected an object");
  FarmDesign d;
  d.name = Get<std::string>(doc, "name", file, d.name);
  d.currency = Get<std::string>(doc, "currency", file, d.currency);
  d.customerCount = Get<int>(doc, "customers", file, d.customerCount);
  if (d.customerCount < 0 || d.customerCount > 64) Fail(file, "'customers' must be between 0 and 64");
  if (const auto kinds = doc.find("fieldKinds"); kinds != doc.end()) {
    if (!kinds->is_array()) Fail(file, "'fieldKinds' must be a list");
    for (const auto& k : *kinds) {
      if (!k.is_object()) Fail(file, "every field kind must be an object");
      FieldKindDesign kind;
      kind.id = Get<std::string>(k, "id", file, "");
      if (kind.id.empty()) Fail(file, "every field kind needs an 'id'");
      kind.uiTextName = Get<std::string>(k, "uiTextName", file, kind.id);
      kind.icon = Get<std::string>(k, "icon", file, kind.id);
      const std::string crop = Get<std::string>(k, "crop", file, "vegetable");
      if (crop == "vegetable") {
        kind.crop = CropKind::Vegetable;
      } else if (crop == "tree") {
        kind.crop = CropKind::Tree;
      } else if (crop == "animal") {
        kind.crop = CropKind::Animal;
      } else {
        Fail(file, "unknown crop '" + crop + "' of field kind '" + kind.id + "'");
      }
      kind.basePrice = Price(k, "basePrice", file, kind.basePrice);
      kind.baseResourcePrice = Price(k, "baseResourcePrice", file, kind.baseResourcePrice);
      kind.automationUpgradePrice = Price(k, "automationUpgradePrice", file, kind.automationUpgradePrice);
      d.fieldKinds.push_back(std::move(kind));
    }
  }
  const auto sites = doc.find("sites");
  if (sites == doc.end() || !sites->is_array()) Fail(file, "'sites' must be a list");
  for (const auto& s : *sites) {
    if (!s.is_object()) Fail(file, "every site must be an object");
    SiteDesign site;
    const std::string kind = Get<std::string>(s, "kind", file, "crop");
    if (kind == "crop") {
      site.kind = SiteKind::Crop;
    } else if (kind == "timed") {
      site.kind = SiteKind::Timed;
    } else {
      Fail(file, "unknown site kind '" + kind + "'");
    }
    site.name = Get<std::string>(s, "name", file, "Site");
    site.field = Get<std::string>(s, "field", file, "");
    site.basePrice = Price(s, "basePrice", file, site.basePrice);
    if (site.kind == SiteKind::Timed) site.timed = ParseTimed(s, site, file);
    if (site.kind == SiteKind::Crop && !site.field.empty()) {
      bool known = false;
      for (const auto& k : d.fieldKinds) known = known || k.id == site.field;
      if (!known) Fail(file, "site names unknown field kind '" + site.field + "'");
    }
    d.sites.push_back(std::move(site));
  }
  d.cropLines = ParseLines(doc, "cropUpgrades", file);
  d.timedLines = ParseLines(doc, "timedUpgrades", file);
  d.barnLines = ParseLines(doc, "barnUpgrades", file);
  d.marketLines = ParseLines(doc, "marketUpgrades", file);
  return d;
}

GameDesign LoadShippedGame() {
  const std::string file = "game.json";
  const json doc = ParseJson(Embedded(file), file);
  if (!doc.is_object()) Fail(file, "expected an object");
  GameDesign g;
  g.skipOnboarding = Get<bool>(doc, "skipOnboarding", file, false);
  const auto farms = doc.find("farms");
  if (farms == doc.end() || !farms->is_array()) Fail(file, "'farms' must be a list");
  for (const auto& f : *farms) {
    if (!f.is_string()) Fail(file, "every farm must be a file name");
    const std::string name = f.get<std::string>();
    FarmDesign d = ParseFarmDesign(Embedded(name), name);
    d.index = static_cast<int>(g.farms.size());
    g.farms.push_back(std::move(d));
  }
  return g;
}

}  // namespace content
