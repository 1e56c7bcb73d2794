// Feeds a farm's design data to its parser: a file is either refused with a
// DesignDataError naming it, or read into a design within the limits the
// builders rely on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/content/farm_design.h"

namespace {

// Aborting makes a broken rule end the run as a crash the fuzzer records, and unlike assert it
// also works with NDEBUG defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

bool PriceOk(double v) { return std::isfinite(v) && v >= 0.0 && v <= content::MaxPrice; }

// Covers list sizes first, then each entry's values, since a list within its limit may still hold
// a bad price or time.
void CheckDesign(const content::FarmDesign& d) {
  Check(d.customerCount >= 0 && d.customerCount <= content::MaxCustomers);
  Check(d.sites.size() <= static_cast<std::size_t>(content::MaxSites));
  Check(d.fieldKinds.size() <= static_cast<std::size_t>(content::MaxFieldKinds));
  for (const auto* lines : {&d.cropLines, &d.timedLines, &d.barnLines, &d.marketLines}) {
    Check(lines->size() <= static_cast<std::size_t>(content::MaxUpgradeLines));
  }
  for (const content::FieldKindDesign& k : d.fieldKinds) {
    Check(!k.id.empty() && PriceOk(k.basePrice) && PriceOk(k.baseResourcePrice) && PriceOk(k.automationUpgradePrice));
  }
  for (const content::SiteDesign& s : d.sites) {
    Check(PriceOk(s.basePrice));
    // A crop site takes its price from its field kind, so the lookup is exercised here and the
    // timed recipe checks are skipped.
    if (s.kind == content::SiteKind::Crop) {
      Check(PriceOk(d.KindOf(s).basePrice));
      continue;
    }
    Check(s.timed.recipes.size() <= static_cast<std::size_t>(content::MaxRecipes));
    Check(s.timed.automationUpgradeCosts.size() <= static_cast<std::size_t>(content::MaxRecipes));
    for (const content::RecipeDesign& r : s.timed.recipes) {
      // Zero is refused as well as negative times. The small factor on the upper limit leaves room
      // for rounding when a time at the limit is stored as a float.
      Check(std::isfinite(r.productionTime) && r.productionTime > 0.0f &&
            static_cast<double>(r.productionTime) <= content::MaxProductionTime * 1.000001);
      Check(PriceOk(r.basePrice));
    }
    for (const double c : s.timed.automationUpgradeCosts) Check(PriceOk(c));
  }
  // A derived value can still overflow or become NaN when its inputs pass, so it is checked
  // separately.
  Check(std::isfinite(d.CameraMaxX()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Only DesignDataError counts as a refusal; another exception type escapes and ends the run as a
  // failure.
  try {
    CheckDesign(content::ParseFarmDesign(text, "fuzz.json"));
  } catch (const content::DesignDataError& e) {
    Check(std::string_view(e.what()).find("fuzz.json") != std::string_view::npos);
  }
  return 0;
}
