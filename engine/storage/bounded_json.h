#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Deepest nesting of objects and lists the game's files may have. The JSON
// writer recurses once per level, so a deeper tree could exhaust the stack.
constexpr int MaxJsonDepth = 64;

// Nesting depth of a JSON text (brackets outside strings), counted without
// parsing; stops counting once it passes `limit`.
int JsonNestingDepth(std::string_view text, int limit = MaxJsonDepth);

// Parses JSON text, keeping the order of keys; a discarded value when it is
// not JSON. It never throws. (The library's own parse brings along its
// filtering parser and a std::function for the filter even when none is
// given; this reads straight into the document.)
nlohmann::ordered_json ParseJson(std::string_view text);

// Parses JSON text no deeper than MaxJsonDepth, keeping the order of keys.
// nullopt (and `why`) when the text is too deep or not JSON.
std::optional<nlohmann::ordered_json> ParseBoundedJson(std::string_view text, std::string* why = nullptr);

// Depth of a parsed value (a scalar is 0, [] or {} is 1).
int JsonValueDepth(const nlohmann::ordered_json& value, int limit = MaxJsonDepth);

}  // namespace engine
