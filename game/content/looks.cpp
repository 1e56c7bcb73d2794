/*
 * Turns the JSON text of the look catalogue into an engine LookCatalog, checking each value on the
 * way. ParseLooks reads the palette into a Reader first, then the mesh looks, then the optional
 * sprites, because colours are resolved by name as soon as a part or sprite is read. Both groups
 * go through SortedItems, so the catalogue is filled in name order. The first bad value ends the
 * load with a DesignDataError naming the file and usually the entry, so a caller gets a full
 * catalogue or none.
 */
#include "game/content/looks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/bounded_json.h"
#include "game/content/embedded.h"
#include "game/content/farm_design.h"

namespace content {

namespace {

using json = nlohmann::ordered_json;

// The members of a JSON object in key order (the JSON type keeps the file's
// order): looks are numbered in the order they are added, so it stays the
// same whatever order the file lists them in.
std::vector<std::pair<const std::string*, const json*>> SortedItems(const json& object) {
  // These pointers refer into `object`, which must outlive the list and stay unchanged while it is
  // used.
  std::vector<std::pair<const std::string*, const json*>> items;
  items.reserve(object.size());
  for (const auto& [key, value] : object.items()) items.emplace_back(&key, &value);
  // Plain character order, not numeric: "item10" sorts before "item2", and "Z" before "a".
  // Renaming an entry can therefore shift the numbers of others.
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return items;
}
using engine::Look;
using engine::LookCatalog;
using engine::LookPart;

// Being noreturn lets callers such as Vector end on a Fail without returning a value.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw DesignDataError("design data " + file + ": " + what);
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHex(const std::string& text, engine::Color& out) {
  // Only 7 or 9 characters pass, so the digits after '#' come in whole pairs and text[i + 1] below
  // stays in range.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  // Alpha starts at 255, so the six-digit form is opaque.
  int channels[4] = {0, 0, 0, 255};
  for (std::size_t i = 1; i < text.size(); i += 2) {
    // Both digits are checked before stoi, which would otherwise accept a sign or a leading space,
    // or throw its own exception. The cast matters because isxdigit is undefined for negative char
    // values.
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
      return false;
    }
    // For "#3A2B1E80", i = 1 puts 0x3A = 58 in channel 0 and i = 7 puts 0x80 = 128 in channel 3,
    // the alpha.
    channels[(i - 1) / 2] = std::stoi(text.substr(i, 2), nullptr, 16);
  }
  out = engine::Color::FromBytes(channels[0], channels[1], channels[2], channels[3]);
  return true;
}

// Holds the palette and the file name used in errors. The name is kept by reference, so the string
// passed in must outlive the Reader.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  void Palette(const json& colors) {
    if (!colors.is_object()) Fail(file_, "'colors' must be an object of names to \"#RRGGBB\"");
    // The order only decides which bad colour is reported first, since the palette is itself a
    // sorted map.
    for (const auto& [namePtr, valuePtr] : SortedItems(colors)) {
      const std::string& name = *namePtr;
      const json& value = *valuePtr;
      engine::Color c;
      // Palette entries must be hex; one name can't refer to another.
      if (!value.is_string() || !ParseHex(value.get<std::string>(), c)) {
        Fail(file_, "colour '" + name + "' must be \"#RRGGBB\" or \"#RRGGBBAA\"");
      }
      palette_[name] = c;
    }
  }

  engine::Color Colour(const json& value, const std::string& where) const {
    if (!value.is_string()) Fail(file_, where + ": 'color' must be a palette name or \"#RRGGBB\"");
    const std::string text = value.get<std::string>();
    engine::Color c;
    // Hex is tried first, so a palette name that is itself valid hex is never looked up. Malformed
    // hex such as "#12" falls through and is reported as an unknown colour.
    if (ParseHex(text, c)) return c;
    const auto it = palette_.find(text);
    if (it == palette_.end()) Fail(file_, where + ": unknown colour '" + text + "'");
    return it->second;
  }

  // A number (the same on every axis) or [x, y, z].
  engine::Vec3 Vector(const json& part, const char* key, engine::Vec3 fallback, const std::string& where) const {
    // Only a missing key gives the fallback; a present value of the wrong kind, null included, is
    // an error.
    const auto it = part.find(key);
    if (it == part.end()) return fallback;
    if (it->is_number()) return engine::Vec3(it->get<float>());
    if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number()) {
      return engine::Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    }
    Fail(file_, where + ": '" + key + "' must be a number or [x, y, z]");
  }

  LookPart Part(const json& part, const std::string& where) const {
    if (!part.is_object()) Fail(file_, where + ": every part must be an object");
    LookPart p;
    const auto shape = part.find("shape");
    if (shape == part.end() || !shape->is_string()) Fail(file_, where + ": a part needs a 'shape'");
    if (!engine::PrimitiveFromName(shape->get<std::string>(), p.primitive)) {
      Fail(file_, where + ": unknown shape '" + shape->get<std::string>() +
                      "' (box, cylinder, cone, sphere, capsule or quad)");
    }
    const auto color = part.find("color");
    if (color == part.end()) Fail(file_, where + ": a part needs a 'color'");
    p.color = Colour(*color, where);
    p.offset = Vector(part, "offset", engine::Vec3(0.0f), where);
    p.rotation = Vector(part, "rotation", engine::Vec3(0.0f), where);
    // Scale falls back to 1 rather than 0, so a part without one keeps its size instead of
    // collapsing to a point.
    p.scale = Vector(part, "scale", engine::Vec3(1.0f), where);
    return p;
  }

  void Sprite(LookCatalog& catalog, const std::string& name, const json& value) const {
    const std::string where = "sprite '" + name + "'";
    if (!value.is_object()) Fail(file_, where + " must be an object");
    // Starts from SpriteLook's own defaults; each key below is optional and replaces just its own
    // field.
    engine::SpriteLook look;
    if (const auto shape = value.find("shape"); shape != value.end()) {
      if (!shape->is_string() || !engine::SpriteShapeFromName(shape->get<std::string>(), look.shape)) {
        Fail(file_, where + ": 'shape' must be box, rounded, circle, coin or none");
      }
    }
    if (const auto color = value.find("color"); color != value.end()) look.color = Colour(*color, where);
    // An icon's code point in hexadecimal, e.g. "e7fd" (the build bakes exactly these).
    const auto codePoint = [&](const char* key, std::uint32_t& out) {
      const auto glyph = value.find(key);
      if (glyph == value.end()) return;
      // A value that isn't a string becomes empty text, which then fails the same check as bad
      // digits.
      const std::string text = glyph->is_string() ? glyph->get<std::string>() : std::string();
      // At most six digits keeps the value within 0xFFFFFF, so stoul can't overflow. "110000"
      // passes here but is refused below as above 0x10FFFF.
      const bool hex = !text.empty() && text.size() <= 6 &&
                       std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
      const unsigned long cp = hex ? std::stoul(text, nullptr, 16) : 0;
      if (!hex || cp == 0 || cp > 0x10FFFF) {
        Fail(file_, where + ": '" + key + "' must be a code point in hexadecimal, e.g. \"e7fd\"");
      }
      out = static_cast<std::uint32_t>(cp);
    };
    codePoint("glyph", look.glyph);
    codePoint("detailGlyph", look.detailGlyph);
    // Zero means no glyph here, which is why codePoint refuses an explicit 0. Both glyphs must be
    // read before this check.
    if (look.detailGlyph != 0 && look.glyph == 0) Fail(file_, where + ": 'detailGlyph' needs a 'glyph' under it");
    if (const auto ink = value.find("detailInk"); ink != value.end()) look.detailInk = Colour(*ink, where);
    if (const auto ink = value.find("ink"); ink != value.end()) look.ink = Colour(*ink, where);
    if (const auto scale = value.find("iconScale"); scale != value.end()) {
      // Zero is refused but 2 itself is allowed; the outline below accepts both of its limits.
      if (!scale->is_number() || scale->get<float>() <= 0.0f || scale->get<float>() > 2.0f) {
        Fail(file_, where + ": 'iconScale' must be a number above 0 and at most 2");
      }
      look.iconScale = scale->get<float>();
    }
    if (const auto outline = value.find("iconOutline"); outline != value.end()) {
      if (!outline->is_number() || outline->get<float>() < 0.0f || outline->get<float>() > 0.4f) {
        Fail(file_, where + ": 'iconOutline' must be a number from 0 to 0.4");
      }
      look.iconOutline = outline->get<float>();
    }
    if (const auto offset = value.find("iconOffset"); offset != value.end()) {
      if (!offset->is_array() || offset->size() != 2 || !(*offset)[0].is_number() || !(*offset)[1].is_number()) {
        Fail(file_, where + ": 'iconOffset' must be [x, y]");
      }
      look.iconOffset = engine::Vec2((*offset)[0].get<float>(), (*offset)[1].get<float>());
    }
    catalog.AddSprite(name, look);
  }

 private:
  const std::string& file_;
  std::map<std::string, engine::Color, std::less<>> palette_;
};

}  // namespace

LookCatalog ParseLooks(std::string_view text, const std::string& file) {
  const json doc = engine::ParseJson(text);
  // The JSON library marks text it couldn't parse as discarded, so this is tested before the type
  // to give the clearer message.
  if (doc.is_discarded()) Fail(file, "not valid JSON");
  if (!doc.is_object()) Fail(file, "expected an object");
  Reader reader(file);
  // Without 'colors' the palette stays empty and only hex colours resolve.
  if (const auto colors = doc.find("colors"); colors != doc.end()) reader.Palette(*colors);
  LookCatalog catalog;
  const auto looks = doc.find("looks");
  if (looks == doc.end() || !looks->is_object()) Fail(file, "'looks' must be an object of mesh ids to parts");
  for (const auto& [idPtr, partsPtr] : SortedItems(*looks)) {
    const std::string& id = *idPtr;
    const json& parts = *partsPtr;
    const std::string where = "look '" + id + "'";
    if (!parts.is_array() || parts.empty()) Fail(file, where + " must be a non-empty list of parts");
    Look look;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // Parts keep their list order, and errors count them from 1: i = 1 is reported as "part 2".
      look.parts.push_back(reader.Part(parts[i], where + " part " + std::to_string(i + 1)));
    }
    catalog.Add(id, std::move(look));
  }
  if (const auto sprites = doc.find("sprites"); sprites != doc.end()) {
    if (!sprites->is_object()) Fail(file, "'sprites' must be an object of sprite names to looks");
    for (const auto& [name, value] : SortedItems(*sprites)) reader.Sprite(catalog, *name, *value);
  }
  return catalog;
}

LookCatalog LoadShippedLooks() {
  const std::string file = "looks.json";
  const auto& files = EmbeddedFiles();
  const auto it = files.find(file);
  // Checked before the iterator is used, so an absent entry becomes a DesignDataError too.
  if (it == files.end()) Fail(file, "missing");
  return ParseLooks(it->second, file);
}

}  // namespace content
