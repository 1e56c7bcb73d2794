#pragma once
#include <map>
#include <string>
#include <string_view>

namespace content {
// The design-data files compiled into the game, by file name.
const std::map<std::string, std::string_view>& EmbeddedFiles();
}  // namespace content
