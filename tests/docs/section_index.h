#pragma once
// Checks the section index of a source file: a file longer than the limit
// starts with one, in its leading comment block:
//
//   // Sections:
//   //   first part
//   //   second part
//
// and the names it lists are the file's section markers
// ("// --- first part ------"), all of them and in the same order, so the
// index stays true to the file. Scripts write "#" where C++ writes "//".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace docs {

inline constexpr std::size_t MaxLinesWithoutIndex = 300;

// One problem found, ready to print: "line 40: marker 'fixture' is not in the
// index". `leader` starts a comment line: "//" in C++ and JavaScript, "#" in scripts.
std::vector<std::string> CheckSectionIndex(std::string_view source, std::string_view leader = "//",
                                           std::size_t maxLines = MaxLinesWithoutIndex);

}  // namespace docs
