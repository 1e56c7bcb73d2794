/*
 * Reads JSON text into a document while bounding how deeply it nests. ParseBoundedJson scans the
 * raw text first and parses only if the depth passes, so no tree is built from text that is too
 * deep. JsonValueDepth takes the same measure on a value already built.
 */
#include "engine/storage/bounded_json.h"

namespace engine {

nlohmann::ordered_json ParseJson(std::string_view text) {
  using Json = nlohmann::ordered_json;
  using Input = nlohmann::detail::iterator_input_adapter<const char*>;
  Json doc;
  nlohmann::detail::json_sax_dom_parser<Json> reader(doc, /*allow_exceptions_=*/false);
  nlohmann::detail::parser<Json, Input> parser(Input(text.data(), text.data() + text.size()), nullptr,
                                               /*allow_exceptions_=*/false);
  // Strict parsing rejects text left after the first value, so {} x gives a discarded value, not
  // {}.
  if (!parser.sax_parse(&reader, /*strict=*/true) || reader.is_errored()) return Json(Json::value_t::discarded);
  return doc;
}

int JsonNestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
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
      // Returns limit + 1, enough for the caller's comparison.
      if (deepest > limit) return deepest;
    } else if ((c == '}' || c == ']') && depth > 0) {
      // Stopping at zero keeps stray closers from offsetting later openers: ]][ still gives 1.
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
  auto doc = ParseJson(text);
  if (doc.is_discarded()) {
    if (why) *why = "not JSON";
    return std::nullopt;
  }
  return doc;
}

int JsonValueDepth(const nlohmann::ordered_json& value, int limit) {
  if (!value.is_structured()) return 0;
  // Bounds the recursion, capping the result at limit + 1: with limit 2, [[[[]]]] gives 3.
  if (limit <= 0) return 1;
  int deepest = 0;
  for (const auto& child : value) {
    const int d = JsonValueDepth(child, limit - 1);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

}  // namespace engine
