#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/save/save_container.h"

// A saved game as one line of text, to move a farm between devices:
// "FL1:" then base64url (no padding) of the CRC-32 of the container's JSON
// (4 bytes, big-endian) followed by that JSON packed by the small LZ coder
// below. The same on every front end; decoding is strict, so a changed
// character is refused (or, where the packing can say the same bytes two
// ways, reads as the very same farm), never read as another farm.

inline constexpr std::string_view SaveTextPrefix = "FL1:";

std::string ExportSaveText(const SaveContainer& container);
// The container in an exported text (leading and trailing white space
// ignored); nullopt with the reason in `why` when the text is damaged, not
// a saved game, or holds a game this version refuses: with `farmCount` (the
// farms this version has, when 0 or more), one whose farm index is not one
// of them.
// Anything that is not an exported farm (words, pasted JSON, another
// program's base64, a text far too long, a line holding no saved farm) is
// refused before it is read as one, with a message that says so and why.
std::optional<SaveContainer> DecodeSaveText(std::string_view text, std::string* why = nullptr, int farmCount = -1);

// The start of every refusal of a text that is not a saved farm.
inline constexpr std::string_view NotAFarmMessage = "This is not a Fieldline farm";
// The longest text read as an exported line: far more than the largest save
// file packs to.
inline constexpr std::size_t MaxSaveTextBytes = 8 * 1024 * 1024;

// Whether anything was ever bought on the farm: a site, a level, an
// automation. Importing a farm without purchases asks first, as it replaces
// the farm being played with what amounts to a new game.
bool HasPurchases(const SaveContainer& container);

namespace save_text {
// Byte-oriented LZ77: a control byte 0..127 starts a run of that many plus
// one literal bytes; 128..255 copies (byte - 128) + 4 bytes from a distance
// of 1 to 65536 given in the next two bytes (distance - 1, big-endian).
std::string Pack(std::string_view data);
// nullopt when the data is not a valid packing or unpacks past `maxBytes`.
std::optional<std::string> Unpack(std::string_view packed, std::size_t maxBytes);

std::string Base64UrlEncode(std::string_view data);
// Strict: only the URL-safe alphabet, no padding, unused bits zero.
std::optional<std::string> Base64UrlDecode(std::string_view text);
}  // namespace save_text
