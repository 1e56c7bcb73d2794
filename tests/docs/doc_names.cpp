/*
 * Checks the backtick quotes of a Markdown note against the source tree. Blocks cuts the note into
 * paragraphs and list items, and CheckNames goes over each block twice: first the paths, which
 * also collects the files the block names, then the functions and types, looked up in those files.
 * The order matters, since a name may stand before its file in the sentence. The lookup matches
 * text with regular expressions and does not parse C++.
 */
#include "doc_names.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace docs {

namespace {

namespace fs = std::filesystem;

struct Quote {
  std::string text;
  int line = 0;
};

// A paragraph or a list item, with its backtick quotes.
struct Block {
  std::vector<Quote> quotes;
};

const std::regex kPath(R"(^[A-Za-z0-9_.\-]+(/[A-Za-z0-9_.\-]*)+$|^[A-Za-z0-9_\-]+\.(md|h|cpp|json|cmake|txt|js|html)$|^\.clang-format$)");
// `Class::Member`, `engine::Class::Member()`, `sim::Function`, `engine::Type`.
const std::regex kFunction(R"(^((?:[a-z][a-z0-9_]*::)*)((?:[A-Z][A-Za-z0-9_]*::)*)([A-Za-z_][A-Za-z0-9_]*)(\(\))?$)");

bool IsListItem(const std::string& line) {
  static const std::regex item(R"(^\s*([-*]|[0-9]+\.)\s)");
  return std::regex_search(line, item);
}

// A blank line, a heading, a list item or a code fence starts a new block. The list begins with
// one block, so back() is valid from the first line on.
std::vector<Block> Blocks(std::string_view markdown) {
  std::vector<Block> blocks(1);
  std::istringstream in{std::string(markdown)};
  std::string line;
  int number = 0;
  bool inCode = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      inCode = !inCode;
      blocks.emplace_back();
      continue;
    }
    if (inCode) continue;
    // The blank test has to come first: it keeps line[0] from being read on an empty line.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#' || IsListItem(line)) {
      blocks.emplace_back();
    }
    // Quotes are paired within one line; a backtick with no partner there is dropped.
    for (std::size_t open = line.find('`'); open != std::string::npos;) {
      const std::size_t close = line.find('`', open + 1);
      if (close == std::string::npos) break;
      blocks.back().quotes.push_back({line.substr(open + 1, close - open - 1), number});
      open = line.find('`', close + 1);
    }
  }
  return blocks;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `Class::Member` stands in a text that spells it so, or that declares the
// class and the member inside it; a function of a namespace (no class) in a
// text that declares or calls it.
bool Names(const std::string& text, const std::string& owner, const std::string& member) {
  if (owner.empty()) {
    return std::regex_search(text, std::regex("\\b" + member + "\\s*\\(|\\b(class|struct|using|enum class)\\s+" + member + "\\b"));
  }
  if (text.find(owner + "::" + member) != std::string::npos) return true;
  // The part before the brace may hold a base class list but no semicolon, so a forward
  // declaration does not count as the class.
  const std::regex declared("(class|struct)\\s+" + owner + "\\b[^;]*?\\{");
  std::smatch m;
  if (!std::regex_search(text, m, declared)) return false;
  const std::regex used("\\b" + member + "\\s*\\(");
  return std::regex_search(text.cbegin() + m.position(0), text.cend(), used);
}

std::vector<fs::path> SourcesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  for (const char* top : {"engine", "game", "apps"}) {
    // The directory iterator throws on a folder that does not exist, so a missing one is skipped.
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
  }
  return files;
}

}  // namespace

std::vector<std::string> CheckNames(std::string_view markdown, const fs::path& root) {
  std::vector<std::string> problems;
  std::vector<fs::path> everything;
  for (const Block& block : Blocks(markdown)) {
    std::vector<fs::path> files;
    for (const Quote& q : block.quotes) {
      if (q.text.find('<') != std::string::npos || q.text.find(' ') != std::string::npos) continue;
      // What a build writes is not in the tree.
      if (!std::regex_match(q.text, kPath) || q.text.rfind("build/", 0) == 0) continue;
      if (!fs::exists(root / q.text)) {
        problems.push_back("line " + std::to_string(q.line) + ": `" + q.text + "` does not exist");
      } else if (fs::is_regular_file(root / q.text)) {
        // A quoted folder passes the existence check but gives no text to search, so it does not
        // narrow the lookup.
        files.push_back(root / q.text);
      }
    }
    for (const Quote& q : block.quotes) {
      std::smatch m;
      if (!std::regex_match(q.text, m, kFunction) || q.text.find("::") == std::string::npos) continue;
      if (q.text.rfind("std::", 0) == 0) continue;  // the standard library is not ours to check
      const std::string member = m[3];
      std::string owner = m[2];
      // For `engine::Engine::Frame()` the groups are "engine::", "Engine::" and "Frame", so owner
      // becomes "Engine". It is empty for `sim::ResolveTarget`, where cutting two characters would
      // underflow.
      if (!owner.empty()) owner.resize(owner.size() - 2);  // the class's trailing "::"
      // Of nested classes only the innermost is kept: "A::B" becomes "B".
      if (const std::size_t inner = owner.rfind("::"); inner != std::string::npos) owner = owner.substr(inner + 2);
      // The tree is listed only once, when a block without files first needs it.
      if (files.empty() && everything.empty()) everything = SourcesUnder(root);
      const std::vector<fs::path>& where = files.empty() ? everything : files;
      bool found = false;
      for (const fs::path& file : where) {
        if (Names(Read(file), owner, member)) {
          found = true;
          break;
        }
      }
      if (!found) {
        problems.push_back("line " + std::to_string(q.line) + ": `" + q.text + "` is not found in " +
                           (files.empty() ? std::string("the sources") : "the files named with it"));
      }
    }
  }
  return problems;
}

}  // namespace docs
