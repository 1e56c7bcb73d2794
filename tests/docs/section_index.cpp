/*
 * Reads a source text line by line and collects two lists: the names in its section index and the
 * names on its section markers. Flags carry the state of the single pass: whether the leading
 * comment block still runs, whether index entries are being read, and whether an index was found.
 * The two lists are then compared position by position. An empty result means that no problem was
 * found.
 */
#include "section_index.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace docs {

namespace {

struct Name {
  std::string text;
  int line = 0;
};

}  // namespace

std::vector<std::string> CheckSectionIndex(std::string_view source, std::string_view leader, std::size_t maxLines) {
  // The leader goes into the patterns unescaped, so it must hold no regex metacharacters; "//" and
  // "#" have none.
  const std::string c(leader);
  const std::regex comment("^" + c);
  const std::regex heading("^" + c + R"( Sections:\s*$)");
  // Indentation beyond the three blanks is dropped, so a nested "//     inner" is listed as plain
  // "inner".
  const std::regex entry("^" + c + R"(   \s*(\S.*?)\s*$)");
  // Blanks before the leader are allowed here, so markers in indented code count. The name is
  // matched lazily and leaves the closing dashes out: "// --- first ------" gives "first".
  const std::regex marker(R"(^\s*)" + c + R"( -{3,} (.*?)\s*-*\s*$)");

  std::vector<Name> listed;
  std::vector<Name> markers;
  bool leading = true;    // still in the comment block the file starts with
  bool inIndex = false;   // reading the entries under "Sections:"
  bool hasIndex = false;
  int lateIndex = 0;      // a "Sections:" line below the leading block
  std::istringstream in{std::string(source)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::smatch m;
    // A script's interpreter line and a header's guard may come first.
    if (number == 1 && (line.rfind("#!", 0) == 0 || line == "#pragma once")) continue;
    // A blank line ends the block too, since it lacks the leader.
    if (leading && !std::regex_search(line, comment)) leading = false;
    if (std::regex_match(line, heading)) {
      if (leading && !hasIndex) {
        hasIndex = inIndex = true;
      } else if (!lateIndex) {
        lateIndex = number;
      }
      continue;
    }
    if (std::regex_match(line, m, marker)) {
      inIndex = false;
      markers.push_back({m[1].str(), number});
      continue;
    }
    if (inIndex && std::regex_match(line, m, entry)) {
      listed.push_back({m[1].str(), number});
      continue;
    }
    // The entries must follow the heading without a gap: a bare "//" ends the list, and later
    // indented comments are not taken for names.
    inIndex = false;
  }

  std::vector<std::string> problems;
  auto at = [](int n, const std::string& what) { return "line " + std::to_string(n) + ": " + what; };
  if (lateIndex) problems.push_back(at(lateIndex, "the index stands below the file's first comment block"));
  if (!hasIndex) {
    if (static_cast<std::size_t>(number) > maxLines)
      problems.push_back(std::to_string(number) + " lines and no section index: start the file with \"" + c +
                         " Sections:\" and one name a line, and mark each section with \"" + c + " --- name ---\"");
    return problems;
  }
  if (listed.empty()) problems.push_back("the section index lists no sections");
  // The two lists side by side; after the first difference the rest would
  // only repeat it.
  for (std::size_t i = 0; i < std::max(listed.size(), markers.size()); ++i) {
    if (i >= markers.size()) {
      problems.push_back(at(listed[i].line, "'" + listed[i].text + "' is listed but has no marker"));
    } else if (i >= listed.size()) {
      problems.push_back(at(markers[i].line, "marker '" + markers[i].text + "' is not in the index"));
    } else if (listed[i].text != markers[i].text) {
      problems.push_back(at(markers[i].line, "marker '" + markers[i].text + "' where the index lists '" +
                                                 listed[i].text + "'"));
    } else {
      continue;
    }
    break;
  }
  return problems;
}

}  // namespace docs
