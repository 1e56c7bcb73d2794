// Feeds a save file to the loader: a copy is either refused or read into a
// container within the schema's ranges that writes back and reads again as
// the same container.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/save_store.h"
#include "game/save/save_container.h"
#include "game/save/save_schema.h"

namespace {

// Ends the run as a crash on a broken rule, whatever the build's assert setting.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Both ends of the range are allowed.
bool InRange(std::int64_t v, save_schema::IntRange r) { return v >= r.min && v <= r.max; }
// The finite test turns away infinity, which would pass v >= 0 alone.
bool AmountOk(double v) { return std::isfinite(v) && v >= 0.0; }

// Walks the container from progression to farms to fields, so each number checked here is held to
// its schema range or to being a finite, non-negative amount.
void CheckRanges(const SaveContainer& c) {
  const auto& p = c.progression;
  Check(AmountOk(p.money) && InRange(p.currentFarmIndex, save_schema::FarmIndex) &&
        InRange(p.onBoardingStep, save_schema::OnBoardingStep) && InRange(p.savedDateTime.ticks, save_schema::DateTicks));
  for (const SavedFarm& f : p.farmsData) {
    Check(InRange(f.barnData.upgradeLevel, save_schema::BarnLevel) && AmountOk(f.barnData.load));
    Check(InRange(f.sellersData.upgradeLevel, save_schema::MarketLevel));
    for (const SavedFarmField& d : f.farmFieldsData) {
      Check(InRange(d.upgradeLevel, save_schema::SiteLevel) && AmountOk(d.currentStock));
    }
    for (const SavedTimedResourceField& d : f.timedResourceFieldsData) {
      Check(InRange(d.upgradeLevel, save_schema::SiteLevel) && AmountOk(d.currentStock) &&
            InRange(d.numberOfRecipeAutomatized, save_schema::RecipesAutomatized));
      for (const auto& slot : d.recipesInPreparationData) {
        // A slot may be empty, with no preparation in it; only a filled one has a date to check.
        if (slot) Check(InRange(slot->startDate.ticks, save_schema::DateTicks));
      }
    }
  }
}

// Adapts the container reader to the store's validator form: the container built is thrown away,
// and an exception becomes false with its message in `why`, which must not be null.
bool Validate(const nlohmann::ordered_json& value, std::string* why) {
  try {
    SaveContainerFromJson(nlohmann::json(value));
    return true;
  } catch (const std::exception& e) {
    *why = e.what();
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::ordered_json doc;
  nlohmann::ordered_json value;
  // Validate runs as part of the read, while doc receives the whole document and value the part
  // under the key.
  const auto copy = engine::SaveStore::ReadDocument(text, "studioSave", Validate, &doc, &value);
  // Refusing the input is a valid outcome, so the run ends without a failure.
  if (copy.state != engine::SaveStore::FileState::Good) return 0;
  // The whole document writes back (no recursion trouble) and reads again.
  const std::string again = engine::SaveStore::Serialize(doc);
  // Passes no validator and no outputs, because only the document's own readability is tested
  // here.
  Check(engine::SaveStore::ReadDocument(again, "studioSave", {}, nullptr, nullptr).state ==
        engine::SaveStore::FileState::Good);
  // A document can be good without holding the key, and then there is no container to check.
  if (!copy.hasKey) return 0;
  // Outside any try block, so a throw on a value already accepted ends the run as a failure.
  const SaveContainer c = SaveContainerFromJson(nlohmann::json(value));
  CheckRanges(c);
  const nlohmann::ordered_json written = ToJson(c);
  // The container is wrapped under the same key again so that the second read takes the same path
  // as the first, Validate included.
  const std::string file = engine::SaveStore::Serialize(nlohmann::ordered_json{{"studioSave", written}});
  nlohmann::ordered_json reread;
  Check(engine::SaveStore::ReadDocument(file, "studioSave", Validate, nullptr, &reread).state ==
        engine::SaveStore::FileState::Good);
  // Comparing the JSON forms shows that a second trip through the file changes nothing that is
  // written.
  Check(ToJson(SaveContainerFromJson(nlohmann::json(reread))) == written);
  return 0;
}
