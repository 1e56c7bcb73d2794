#pragma once
// Reads a note of the project (Markdown) and checks what it quotes in
// backticks against the source tree:
// - a path (`game/workers/farmer.cpp`, `docs/`, `CMakeLists.txt`) must exist;
// - a function or type (`Farmer::OnTap`, `engine::Engine::Frame()`,
//   `sim::ResolveTarget`, `engine::Subscription`) must stand in
//   one of the files quoted in the same paragraph or list item, or anywhere
//   under engine/, game/ and apps/ when the paragraph quotes no file.
// Other quotes (commands, JSON keys, placeholders with <...>, what a build
// writes under build/) are left alone.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace docs {

// One problem found, ready to print: "line 12: `a/b.cpp` does not exist".
std::vector<std::string> CheckNames(std::string_view markdown, const std::filesystem::path& root);

}  // namespace docs
