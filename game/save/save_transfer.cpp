/*
 * Turns a saved game into one line of text and reads such a line back. Export writes the container
 * as JSON, puts a checksum of that JSON in front of its packed form, encodes both as base64url and
 * adds the prefix. Decoding undoes these steps in reverse order and stops at the first that fails,
 * so a container comes out only when the text, the checksum, the JSON and the farm index all pass.
 * The functions keep no state between calls and leave the stored game alone; replacing it is up to
 * the caller.
 */
#include "game/save/save_transfer.h"

#include <array>
#include <cstdint>
#include <vector>

#include "engine/storage/bounded_json.h"
#include "engine/storage/checksum.h"
#include "engine/storage/file_util.h"

namespace save_text {

namespace {
// These sizes follow from the packed format. A match takes three bytes, so four is the shortest
// that saves any; its length has seven bits, giving 4 to 131. Changing MinMatch makes Unpack
// misread lines exported before, while HashBits affects only how Pack searches.
constexpr std::size_t MinMatch = 4;
constexpr std::size_t MaxMatch = 127 + MinMatch;
constexpr std::size_t MaxLiterals = 128;
constexpr std::size_t Window = 65536;
constexpr int HashBits = 14;

// Reads four bytes, so the caller must have that many left. Different bytes can share a slot,
// which is why Pack still compares the data itself.
std::uint32_t Hash4(const char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return (v * 2654435761u) >> (32 - HashBits);
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}
}  // namespace

// Greedy: each step takes the match at the latest position with the same hash, or leaves the byte
// as a literal. For "abcabcabcabc" the first three bytes become 02 'a' 'b' 'c'; at 3 the match
// from 0 runs nine bytes, overlapping itself, and becomes 85 00 02 (length 9 - 4, distance 3 - 1).
std::string Pack(std::string_view data) {
  std::string out;
  out.reserve(data.size() / 2 + 16);
  std::vector<std::int64_t> head(std::size_t{1} << HashBits, -1);
  std::size_t literalStart = 0;
  // The control byte holds the count less one, below 0x80. 300 pending bytes go out as runs of
  // 128, 128 and 44.
  auto flushLiterals = [&](std::size_t end) {
    while (literalStart < end) {
      const std::size_t n = std::min(MaxLiterals, end - literalStart);
      out += static_cast<char>(n - 1);
      out.append(data.substr(literalStart, n));
      literalStart += n;
    }
  };
  std::size_t i = 0;
  while (i + MinMatch <= data.size()) {
    const std::uint32_t h = Hash4(data.data() + i);
    const std::int64_t candidate = head[h];
    head[h] = static_cast<std::int64_t>(i);
    std::size_t length = 0;
    // The distance is stored less one, so 65536 is the farthest that fits its two bytes.
    if (candidate >= 0 && i - static_cast<std::size_t>(candidate) <= Window) {
      const std::size_t from = static_cast<std::size_t>(candidate);
      while (i + length < data.size() && length < MaxMatch && data[from + length] == data[i + length]) ++length;
    }
    if (length < MinMatch) {
      ++i;
      continue;
    }
    flushLiterals(i);
    const std::size_t distance = i - static_cast<std::size_t>(candidate) - 1;
    out += static_cast<char>(0x80 | (length - MinMatch));
    out += static_cast<char>((distance >> 8) & 0xFF);
    out += static_cast<char>(distance & 0xFF);
    // Positions inside the match are entered too, so later data can match from the middle of it.
    // It starts at 1 because i is already in the table.
    for (std::size_t k = 1; k < length && i + k + MinMatch <= data.size(); ++k) {
      head[Hash4(data.data() + i + k)] = static_cast<std::int64_t>(i + k);
    }
    i += length;
    literalStart = i;
  }
  flushLiterals(data.size());
  return out;
}

// Gives nothing for a run cut short, a match reaching back before the start of the output, or
// output that would pass maxBytes. Each size is checked before anything is appended.
std::optional<std::string> Unpack(std::string_view packed, std::size_t maxBytes) {
  std::string out;
  std::size_t i = 0;
  while (i < packed.size()) {
    const auto control = static_cast<unsigned char>(packed[i++]);
    if (control < 0x80) {
      const std::size_t n = std::size_t{control} + 1;
      if (n > packed.size() - i || out.size() + n > maxBytes) return std::nullopt;
      out.append(packed.substr(i, n));
      i += n;
    } else {
      if (packed.size() - i < 2) return std::nullopt;
      const std::size_t length = std::size_t{control & 0x7Fu} + MinMatch;
      const std::size_t distance = ((std::size_t{static_cast<unsigned char>(packed[i])} << 8) |
                                    static_cast<unsigned char>(packed[i + 1])) + 1;
      i += 2;
      if (distance > out.size() || out.size() + length > maxBytes) return std::nullopt;
      const std::size_t from = out.size() - distance;
      // Byte by byte: a match may overlap what it writes.
      for (std::size_t k = 0; k < length; ++k) out += out[from + k];
    }
  }
  return out;
}

// Writes no padding: a last single byte becomes two characters and a last pair three, so four
// bytes give six characters.
std::string Base64UrlEncode(std::string_view data) {
  std::string out;
  out.reserve((data.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(data[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(data[i + 1])} << 8) |
                            static_cast<unsigned char>(data[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  const std::size_t rest = data.size() - i;
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t{static_cast<unsigned char>(data[i])} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(data[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(data[i + 1])} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  // One character left over carries six bits, too few for a byte, so no encoded text has this
  // length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = Sextet(c);
    if (v < 0) return std::nullopt;
    // Bits already written out are not cleared; they shift off the top, and only the lowest
    // `count` bits are read. "QQ" decodes to "A", while "QR" gives the same byte with 0001 left
    // over and is refused below.
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  // The bits left over must be zero, or two texts would give the same bytes.
  if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace save_text

std::string ExportSaveText(const SaveContainer& container) {
  // The saved file's own text (ToJson(container).dump(), byte for byte),
  // written without building the JSON tree.
  std::string json;
  AppendJsonText(container, json);
  // Taken over the JSON before packing, so decoding checks the unpacking as well. Its bytes go
  // highest first, the order DecodeSaveText reads them in.
  const std::uint32_t crc = engine::Crc32(json);
  std::string payload;
  for (int s = 24; s >= 0; s -= 8) payload += static_cast<char>((crc >> s) & 0xFF);
  payload += save_text::Pack(json);
  return std::string(SaveTextPrefix) + save_text::Base64UrlEncode(payload);
}

namespace {

// What every saved game holds: a progression with the player's money, farm,
// saved date and farms. A JSON value without them is no saved farm.
bool LooksLikeASavedFarm(const nlohmann::ordered_json& doc) {
  if (!doc.is_object()) return false;
  const auto p = doc.find("progression");
  if (p == doc.end() || !p->is_object()) return false;
  // Only presence is checked here, because SaveContainerFromJson gives absent fields their
  // defaults and would read an empty object as a new farm. Wrong types are left for it to reject.
  for (const char* key : {"money", "currentFarmIndex", "savedDateTime", "farmsData"}) {
    if (!p->contains(key)) return false;
  }
  return true;
}

// Rounds up, so one byte over 4 MB reads as "5 MB".
std::string Megabytes(std::size_t bytes) {
  return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB";
}

}  // namespace

// `why` is set only on failure. A negative farmCount skips the farm index check; ImportSaveText
// passes -1 when there are no game resources to count farms from.
std::optional<SaveContainer> DecodeSaveText(std::string_view text, std::string* why, int farmCount) {
  auto fail = [why](const std::string& reason) -> std::optional<SaveContainer> {
    if (why) *why = reason;
    return std::nullopt;
  };
  const std::string notAFarm = std::string(NotAFarmMessage) + ": ";
  if (text.size() > MaxSaveTextBytes) {
    return fail(notAFarm + "the text is " + Megabytes(text.size()) + ", far longer than an exported farm");
  }
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return fail("The text is empty: paste an exported saved game");
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.substr(0, SaveTextPrefix.size()) != SaveTextPrefix) {
    // Another version's line is known by its shape, "FL" with a colon among the first eight
    // characters, such as "FL2:".
    if (text.size() > 2 && text.substr(0, 2) == "FL" && text.find(':') != std::string_view::npos &&
        text.find(':') < 8) {
      return fail("This saved game comes from another version of Fieldline and cannot be read here");
    }
    if (text.front() == '{' || text.front() == '[') {
      return fail(notAFarm + "this is JSON text; an exported farm is one line that starts with FL1:");
    }
    return fail(notAFarm + "an exported farm is one line that starts with FL1:");
  }
  const std::string_view body = text.substr(SaveTextPrefix.size());
  // Base64UrlDecode would refuse these characters too, but only as damage; checking first gives
  // the player the real reason.
  if (body.find_first_of("+/=") != std::string_view::npos) {
    return fail(notAFarm + "it holds '+', '/' or '=', which an exported line never does (another kind of base64)");
  }
  const std::string damaged = "This saved game text is damaged (a character is wrong or missing); nothing was changed";
  const auto payload = save_text::Base64UrlDecode(body);
  // The first four bytes are the checksum, and the substr(4) below needs them to be there.
  if (!payload || payload->size() < 4) return fail(damaged);
  std::uint32_t crc = 0;
  for (int k = 0; k < 4; ++k) crc = (crc << 8) | static_cast<unsigned char>((*payload)[static_cast<std::size_t>(k)]);
  // The limit matters because a short text can unpack to a long one: three packed bytes yield up
  // to 131.
  const auto json = save_text::Unpack(std::string_view(*payload).substr(4), engine::files::MaxReadBytes);
  if (!json || engine::Crc32(*json) != crc) return fail(damaged);
  std::string parseWhy;
  const auto doc = engine::ParseBoundedJson(*json, &parseWhy);
  if (!doc) return fail(damaged);
  if (!LooksLikeASavedFarm(*doc)) return fail(notAFarm + "the line holds no saved farm");
  std::optional<SaveContainer> container;
  try {
    // Values of the right type but out of range are moved to the nearest allowed one, not refused,
    // so only what cannot be read as the records throws.
    container = SaveContainerFromJson(*doc);
  } catch (const std::exception& e) {
    return fail(notAFarm + "it holds values of the wrong kind (" + e.what() + ")");
  }
  // The save schema keeps any farm index as it is, so one this version lacks has to be refused
  // here. With three farms, 0 to 2 pass.
  const int index = container->progression.currentFarmIndex;
  if (farmCount >= 0 && (index < 0 || index >= farmCount)) {
    return fail("This farm was saved by a newer Fieldline: its farm " + std::to_string(index) +
                " is not a farm of this version; nothing was changed");
  }
  return container;
}

// True at the first sign of progress: a level above 1, anything automated, or an unlocked field or
// building. Money and the farm's own isUnlocked do not count, and a save with no farms gives
// false.
bool HasPurchases(const SaveContainer& container) {
  for (const SavedFarm& farm : container.progression.farmsData) {
    if (farm.barnData.upgradeLevel > 1 || farm.barnData.isAutomatized || farm.sellersData.upgradeLevel > 1 ||
        farm.sellersData.isAutomatized) {
      return true;
    }
    for (const auto& field : farm.farmFieldsData) {
      if (field.isUnlocked || field.upgradeLevel > 1 || field.isAutomatized) return true;
    }
    for (const auto& building : farm.timedResourceFieldsData) {
      if (building.isUnlocked || building.upgradeLevel > 1 || building.numberOfRecipeAutomatized > 0) return true;
    }
  }
  return false;
}
