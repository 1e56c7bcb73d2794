/*
 * Turns the JSON design data of the farms into plain design structs and refuses bad input with a
 * DesignDataError that says where the fault lies. LoadShippedGame reads the game's farm list,
 * passes the text of each listed file to ParseFarmDesign, then links neighbouring farms once they
 * are all parsed. ParseFarmDesign goes through small typed readers that share one pattern: an
 * absent key yields the caller's fallback, while a present but unusable value fails. A Where
 * travels down with the data so that a nested reader can report the path of its object. Order
 * matters in places: field kinds are read before the sites that refer to them, and a site's name
 * and price before its timed part.
 */
#include "game/content/farm_design.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/storage/bounded_json.h"
#include "game/content/embedded.h"

namespace content {

namespace {

using json = nlohmann::ordered_json;

// Where in a file a value sits, for messages: the file and the path of the
// object being read ("sites[2].recipes[0]").
struct Where {
  // A reference, not a copy: the string given here must outlive this Where and each one made from
  // it by At.
  const std::string& file;
  std::string path;

  // Builds the position of entry i of the list `key` inside this object. From an empty path,
  // At("sites", 2) gives "sites[2]"; calling At("recipes", 0) on that gives "sites[2].recipes[0]".
  Where At(const std::string& key, std::size_t i) const {
    return {file, (path.empty() ? "" : path + ".") + key + "[" + std::to_string(i) + "]"};
  }
  // Being [[noreturn]] lets callers use it as a plain guard: code after a failed check can rely on
  // the value, and a function may end in Fail without a return.
  [[noreturn]] void Fail(const std::string& what) const {
    throw DesignDataError("design data " + file + ": " + (path.empty() ? "" : path + ": ") + what);
  }
};

std::string Quoted(const char* key) { return std::string("'") + key + "'"; }

json ParseJson(std::string_view text, const Where& where) {
  // The size is tested before parsing, so oversized text costs no parsing work. The limit of 1 <<
  // 20 bytes shows as 1024 KB in the message.
  if (text.size() > MaxDesignDataBytes) {
    where.Fail("larger than " + std::to_string(MaxDesignDataBytes / 1024) + " KB");
  }
  json doc = engine::ParseJson(text);
  // A syntax error arrives as a discarded value, not as an exception, so it has to be turned into
  // a DesignDataError here.
  if (doc.is_discarded()) where.Fail("not valid JSON");
  return doc;
}

// A key that is present with an explicit null counts as the wrong type, not as absent; leaving the
// key out is the way to get the fallback. The other keyed readers below treat null the same way.
std::string Text(const json& obj, const char* key, const Where& where, const std::string& fallback) {
  const auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_string()) where.Fail(Quoted(key) + " has the wrong type");
  return it->get<std::string>();
}

bool Flag(const json& obj, const char* key, const Where& where, bool fallback) {
  const auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_boolean()) where.Fail(Quoted(key) + " has the wrong type");
  return it->get<bool>();
}

// A number within [lo, hi], checked as a double before any conversion.
double Number(const json& obj, const char* key, const Where& where, double fallback, double lo, double hi,
              const std::string& range) {
  const auto it = obj.find(key);
  // The fallback is returned without a range check, so callers must pass one that is already
  // acceptable.
  if (it == obj.end()) return fallback;
  if (!it->is_number()) where.Fail(Quoted(key) + " has the wrong type");
  const double v = it->get<double>();
  // Written as a negated "inside the range" test so that a NaN, for which both comparisons are
  // false, is refused too.
  if (!(v >= lo && v <= hi)) where.Fail(Quoted(key) + " must be " + range);
  return v;
}

double Price(const json& obj, const char* key, const Where& where, double fallback) {
  return Number(obj, key, where, fallback, 0.0, MaxPrice, "a number of 0 or more, at most 1e30");
}

// Reads through Number first, so the range is settled before the cast to int and the cast cannot
// overflow. With a range of 0 to 64, 7 and 7.0 both give 7, while 7.5 and 65 fail with the same
// message.
int WholeNumber(const json& obj, const char* key, const Where& where, int fallback, int lo, int hi) {
  const std::string range = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  const double v = Number(obj, key, where, fallback, lo, hi, range);
  if (v != std::floor(v)) where.Fail(Quoted(key) + " must be " + range);
  return static_cast<int>(v);
}

// The list under `key` (empty when absent), of at most `most` entries.
const json& List(const json& obj, const char* key, const Where& where, std::size_t most, const std::string& what) {
  static const json kEmpty = json::array();
  const auto it = obj.find(key);
  if (it == obj.end()) return kEmpty;
  if (!it->is_array()) where.Fail(Quoted(key) + " must be a list");
  if (it->size() > most) where.Fail(Quoted(key) + " must be a list of at most " + what);
  return *it;
}

std::string_view Embedded(const std::string& name) {
  const auto& files = EmbeddedFiles();
  const auto it = files.find(name);
  // A farm file named in the game's list but absent from the embedded data ends up here.
  if (it == files.end()) throw DesignDataError("design data " + name + ": missing");
  return it->second;
}

// Matching is exact and case-sensitive. An entry without a "type" arrives as an empty name,
// matches nothing and fails, which makes the type a required field. A new upgrade type needs a row
// in this table before design data can name it.
UpgradeType ParseUpgradeType(const std::string& name, const Where& where) {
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
  where.Fail("unknown upgrade line '" + name + "'");
}

// Keeps the rows in file order. An absent key gives no rows at all, not a default set.
std::vector<UpgradeLineDesign> ParseLines(const json& doc, const char* key, const Where& where) {
  std::vector<UpgradeLineDesign> lines;
  const json& list = List(doc, key, where, MaxUpgradeLines, std::to_string(MaxUpgradeLines) + " upgrade lines");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& l = list[i];
    const Where at = where.At(key, i);
    if (!l.is_object()) at.Fail(std::string("every entry of '") + key + "' must be an object");
    UpgradeLineDesign line;
    line.type = ParseUpgradeType(Text(l, "type", at, ""), at);
    line.name = Text(l, "name", at, "");
    line.icon = Text(l, "icon", at, "");
    lines.push_back(std::move(line));
  }
  return lines;
}

// Expects site.name and site.basePrice to be filled already: the name stands in for three absent
// texts, and the price becomes the unlock cost in place of the struct's own default.
TimedSiteDesign ParseTimed(const json& s, const SiteDesign& site, const Where& where) {
  TimedSiteDesign t;
  t.uiTextName = Text(s, "uiTextName", where, site.name);
  t.banner = Text(s, "banner", where, site.name);
  t.topBackground = Text(s, "topBackground", where, site.name);
  t.look = Text(s, "look", where, t.look);
  t.unlockCost = site.basePrice;
  // The limit is spelled out in words here and for the automation costs below, so both messages
  // must change along with MaxRecipes.
  const json& recipes = List(s, "recipes", where, MaxRecipes, "three recipes");
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    const json& r = recipes[i];
    const Where at = where.At("recipes", i);
    if (!r.is_object()) at.Fail("every recipe must be an object");
    RecipeDesign recipe;
    recipe.nameText = Text(r, "nameText", at, "");
    // Held as a float: checked as a double first, and a recipe takes time.
    recipe.productionTime = static_cast<float>(Number(r, "productionTime", at, recipe.productionTime, 0.001,
                                                      MaxProductionTime, "seconds above 0, at most a week"));
    recipe.basePrice = Price(r, "basePrice", at, recipe.basePrice);
    recipe.resourceIcon = Text(r, "resourceIcon", at, "");
    t.recipes.push_back(std::move(recipe));
  }
  const json& costs = List(s, "automationUpgradeCosts", where, MaxRecipes, "three prices");
  for (std::size_t i = 0; i < costs.size(); ++i) {
    const json& c = costs[i];
    // These entries are bare numbers without a key, so Price cannot read them and its range check
    // is repeated. The type test comes first because get<double>() on, say, a string would throw
    // the JSON library's own exception instead of a DesignDataError.
    if (!c.is_number() || !(c.get<double>() >= 0.0 && c.get<double>() <= MaxPrice)) {
      where.At("automationUpgradeCosts", i).Fail("every automation cost must be a number of 0 or more, at most 1e30");
    }
    t.automationUpgradeCosts.push_back(c.get<double>());
  }
  return t;
}

}  // namespace

// Returns a copy, and the first kind with a matching id wins if two share one. A site without a
// field gets a fresh default kind whose id and label are the site's name.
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
  // The first site stands at x = 0, so three sites give 2 * 10 = 20. The empty case is separate
  // because size() - 1 is unsigned and would wrap to a huge number.
  return sites.empty() ? 0.0f : static_cast<float>(sites.size() - 1) * SiteSpacing;
}

// Leaves index, nextFarm and nextFarmPrice at their defaults, since they depend on the other
// farms; LoadShippedGame fills them in.
FarmDesign ParseFarmDesign(std::string_view text, const std::string& file) {
  const Where top{file, ""};
  const json doc = ParseJson(text, top);
  // find() on a JSON value that is not an object finds nothing, so without this check the keyed
  // readers would quietly hand back their fallbacks.
  if (!doc.is_object()) top.Fail("expected an object");
  FarmDesign d;
  d.name = Text(doc, "name", top, d.name);
  d.currency = Text(doc, "currency", top, d.currency);
  d.customerCount = WholeNumber(doc, "customers", top, d.customerCount, 0, MaxCustomers);
  const json& kinds = List(doc, "fieldKinds", top, MaxFieldKinds, std::to_string(MaxFieldKinds) + " field kinds");
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const json& k = kinds[i];
    const Where at = top.At("fieldKinds", i);
    if (!k.is_object()) at.Fail("every field kind must be an object");
    FieldKindDesign kind;
    kind.id = Text(k, "id", at, "");
    // With no empty ids among the kinds, a crop site with an empty field cannot match one by
    // accident in KindOf.
    if (kind.id.empty()) at.Fail("every field kind needs an 'id'");
    kind.uiTextName = Text(k, "uiTextName", at, kind.id);
    kind.icon = Text(k, "icon", at, kind.id);
    const std::string crop = Text(k, "crop", at, "vegetable");
    if (crop == "vegetable") {
      kind.crop = CropKind::Vegetable;
    } else if (crop == "tree") {
      kind.crop = CropKind::Tree;
    } else if (crop == "animal") {
      kind.crop = CropKind::Animal;
    } else {
      at.Fail("unknown crop '" + crop + "' of field kind '" + kind.id + "'");
    }
    kind.basePrice = Price(k, "basePrice", at, kind.basePrice);
    kind.baseResourcePrice = Price(k, "baseResourcePrice", at, kind.baseResourcePrice);
    kind.automationUpgradePrice = Price(k, "automationUpgradePrice", at, kind.automationUpgradePrice);
    d.fieldKinds.push_back(std::move(kind));
  }
  const auto sitesIt = doc.find("sites");
  // Unlike the other lists, this one is required: List alone would take an absent key for an empty
  // list. An empty list that is present still passes, and the List call below adds the limit on
  // its size.
  if (sitesIt == doc.end() || !sitesIt->is_array()) top.Fail("'sites' must be a list");
  const json& sites = List(doc, "sites", top, MaxSites, std::to_string(MaxSites) + " sites");
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const json& s = sites[i];
    const Where at = top.At("sites", i);
    if (!s.is_object()) at.Fail("every site must be an object");
    SiteDesign site;
    const std::string kind = Text(s, "kind", at, "crop");
    if (kind == "crop") {
      site.kind = SiteKind::Crop;
    } else if (kind == "timed") {
      site.kind = SiteKind::Timed;
    } else {
      at.Fail("unknown site kind '" + kind + "'");
    }
    site.name = Text(s, "name", at, "Site");
    site.field = Text(s, "field", at, "");
    site.basePrice = Price(s, "basePrice", at, site.basePrice);
    if (site.kind == SiteKind::Timed) site.timed = ParseTimed(s, site, at);
    // Catches a mistyped field name at load time; otherwise KindOf would quietly give the site a
    // default vegetable field. Timed sites are not checked.
    if (site.kind == SiteKind::Crop && !site.field.empty()) {
      bool known = false;
      for (const auto& k : d.fieldKinds) known = known || k.id == site.field;
      if (!known) at.Fail("site names unknown field kind '" + site.field + "'");
    }
    d.sites.push_back(std::move(site));
  }
  d.price = Price(doc, "price", top, d.price);
  // Both yards are read by the same steps, with each yard's current values as fallbacks. A market
  // without a "load" therefore keeps 1000, while a barn keeps 600.
  for (auto [key, yard] : {std::pair<const char*, YardDesign*>{"barn", &d.barn}, {"market", &d.market}}) {
    const auto it = doc.find(key);
    if (it == doc.end()) continue;
    const Where at{file, key};
    if (!it->is_object()) at.Fail("'" + std::string(key) + "' must be an object");
    yard->upgradePrice = Price(*it, "upgradePrice", at, yard->upgradePrice);
    yard->load = Price(*it, "load", at, yard->load);
    yard->automationPrice = Price(*it, "automationPrice", at, yard->automationPrice);
  }
  d.cropLines = ParseLines(doc, "cropUpgrades", top);
  d.timedLines = ParseLines(doc, "timedUpgrades", top);
  d.barnLines = ParseLines(doc, "barnUpgrades", top);
  d.marketLines = ParseLines(doc, "marketUpgrades", top);
  return d;
}

GameDesign LoadShippedGame() {
  const std::string file = "game.json";
  const Where top{file, ""};
  const json doc = ParseJson(Embedded(file), top);
  if (!doc.is_object()) top.Fail("expected an object");
  GameDesign g;
  g.skipOnboarding = Flag(doc, "skipOnboarding", top, false);
  const auto farmsIt = doc.find("farms");
  if (farmsIt == doc.end() || !farmsIt->is_array()) top.Fail("'farms' must be a list");
  const json& farms = List(doc, "farms", top, MaxFarms, std::to_string(MaxFarms) + " farms");
  for (std::size_t i = 0; i < farms.size(); ++i) {
    // Checked before get<std::string>(), which would otherwise throw the JSON library's own
    // exception.
    if (!farms[i].is_string()) top.At("farms", i).Fail("every farm must be a file name");
    const std::string name = farms[i].get<std::string>();
    FarmDesign d = ParseFarmDesign(Embedded(name), name);
    // Taken before the push, so a farm's index equals its position in g.farms, which nextFarm
    // relies on below.
    d.index = static_cast<int>(g.farms.size());
    g.farms.push_back(std::move(d));
  }
  // Each farm but the last ends in a sign to the next one, at the next one's price.
  for (std::size_t i = 0; i + 1 < g.farms.size(); ++i) {
    // This needs a pass of its own because a farm's successor is not parsed yet when the farm is
    // added. With prices 0, 500 and 9000, farm 0 gets nextFarm 1 at 500, farm 1 gets nextFarm 2 at
    // 9000, and farm 2 keeps -1 and 0. The loop's i + 1 < size() form also copes with an empty
    // list, where size() - 1 would wrap.
    g.farms[i].nextFarm = static_cast<int>(i + 1);
    g.farms[i].nextFarmPrice = g.farms[i + 1].price;
  }
  return g;
}

}  // namespace content
