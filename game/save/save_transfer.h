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
// character is refused, never read as another farm.

inline constexpr std::string_view SaveTextPrefix = "FL1:";

std::string ExportSaveText(const SaveContainer& container);
// The container in an exported text (leading and trailing white space
// ignored); nullopt with the reason in `why` when the text is damaged, not
// a saved game, or holds a game this version refuses: with `farmCount` (the
// farms this version has, when 0 or more), one whose farm index is not one
// of them.
std::optional<SaveContainer> DecodeSaveText(std::string_view text, std::string* why = nullptr, int farmCount = -1);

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
