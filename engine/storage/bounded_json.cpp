/*
 * Bounds JSON nesting by scanning the raw text before the recursive work of building a tree, and
 * measures the depth of values already built.
 */
#include "engine/storage/bounded_json.h"

namespace engine {

int JsonNestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and expose its brackets to the count.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
      // The result is then limit + 1, enough for a caller to see the excess.
      if (deepest > limit) return deepest;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<nlohmann::ordered_json> ParseBoundedJson(std::string_view text, std::string* why) {
  if (JsonNestingDepth(text) > MaxJsonDepth) {
    if (why) *why = "nested more than " + std::to_string(MaxJsonDepth) + " deep";
    return std::nullopt;
  }
  auto doc = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    if (why) *why = "not JSON";
    return std::nullopt;
  }
  return doc;
}

int JsonValueDepth(const nlohmann::ordered_json& value, int limit) {
  if (!value.is_structured()) return 0;
  // Caps the recursion: [[[]]] with limit 1 returns 2, not 3.
  if (limit <= 0) return 1;
  int deepest = 0;
  for (const auto& child : value) {
    const int d = JsonValueDepth(child, limit - 1);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

}  // namespace engine
