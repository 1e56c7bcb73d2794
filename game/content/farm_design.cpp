#include "game/content/farm_design.h"

#include <nlohmann/json.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/text.h"
#include "game/ui/ui_farm_field.h"
#include "game/content/embedded.h"
#include "game/core/farm.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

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

FarmDesign ParseFarmDesign(std::string_view text, const std::string& file) {
  const json doc = ParseJson(text, file);
  if (!doc.is_object()) Fail(file, "expected an object");
  FarmDesign d;
  d.name = Get<std::string>(doc, "name", file, d.name);
  d.currency = Get<std::string>(doc, "currency", file, d.currency);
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
    d.sites.push_back(std::move(site));
  }
  return d;
}

engine::Template MakeFarmTemplate(const FarmDesign& design) {
  return engine::Template(design.name, [design](engine::GameObject& root) {
    Farm* farm = root.AddComponent<Farm>();
    farm->index = design.index;
    farm->currentCurrency = design.currency;
    engine::GameObject* line = root.CreateChild("Sites");
    for (std::size_t i = 0; i < design.sites.size(); ++i) {
      const SiteDesign& s = design.sites[i];
      engine::GameObject* obj = line->CreateChild("Site_" + std::to_string(i));
      obj->transform().SetLocalPosition({static_cast<float>(i) * SiteSpacing, 0, 0});
      Field* field = nullptr;
      if (s.kind == SiteKind::Crop) {
        field = obj->AddComponent<FarmField>();
      } else {
        field = obj->AddComponent<TimedResourceField>();
      }
      field->displayName = s.name;
      field->groundHolder = obj->CreateChild("Ground")->AddComponent<engine::MeshHolder>();
      engine::GameObject* label = obj->CreateChild("Label");
      field->ui = label->AddComponent<UIFarmField>();
      field->ui->index = label->CreateChild("Index")->AddComponent<engine::Text>();
      field->ui->levelText = label->CreateChild("Level")->AddComponent<engine::Text>();
      field->ui->costText = label->CreateChild("Cost")->AddComponent<engine::Text>();
      field->ui->stockText = label->CreateChild("Stock")->AddComponent<engine::Text>();
    }
    farm->barn = root.CreateChild("Barn")->AddComponent<Barn>();
    farm->sellerManager = root.CreateChild("Market")->AddComponent<SellerManager>();
    farm->truck = root.CreateChild("Truck")->AddComponent<Truck>();
  });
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
