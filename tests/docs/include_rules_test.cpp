// The include rules between the game's layers, checked over the tree: the sites, workers and
// labels reach the money through the purse and never include the game manager, and the game
// manager reaches the interface only through events and includes nothing of it. Includes are
// followed through the project's own headers, so a rule broken one header away shows too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = FIELDLINE_SOURCE_DIR;

// The project headers a file includes by its quoted path from the root.
std::vector<std::string> QuotedIncludes(const fs::path& root, const std::string& file) {
  static const std::regex line(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> out;
  std::ifstream in(root / file);
  std::string text;
  std::smatch m;
  while (std::getline(in, text)) {
    if (std::regex_search(text, m, line) && fs::is_regular_file(root / m[1].str())) out.push_back(m[1].str());
  }
  return out;
}

// Every project header `file` reaches, each with the chain of includes that reaches it.
std::map<std::string, std::string> Reached(const fs::path& root, const std::string& file) {
  std::map<std::string, std::string> chains;
  std::vector<std::string> todo{file};
  chains[file] = file;
  while (!todo.empty()) {
    const std::string at = todo.back();
    todo.pop_back();
    for (const std::string& next : QuotedIncludes(root, at)) {
      if (chains.count(next)) continue;
      chains[next] = chains[at] + " -> " + next;
      todo.push_back(next);
    }
  }
  chains.erase(file);
  return chains;
}

std::vector<std::string> SourcesIn(const fs::path& root, const std::string& folder) {
  std::vector<std::string> out;
  if (!fs::is_directory(root / folder)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) out.push_back(fs::relative(e.path(), root).generic_string());
  }
  return out;
}

// The broken rules, one line each with the chain that breaks it.
std::vector<std::string> LayerFaults(const fs::path& root) {
  const std::string manager = "game/core/game_manager";
  std::vector<std::string> faults;
  for (const char* folder : {"game/sites", "game/workers", "game/ui"}) {
    for (const std::string& file : SourcesIn(root, folder)) {
      for (const auto& [header, chain] : Reached(root, file)) {
        if (header == manager + ".h") faults.push_back("includes the game manager: " + chain);
      }
    }
  }
  for (const std::string& file : {manager + ".h", manager + ".cpp"}) {
    for (const auto& [header, chain] : Reached(root, file)) {
      if (header.rfind("game/ui/", 0) == 0) faults.push_back("the game manager includes the interface: " + chain);
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

class ScratchTree {
 public:
  ScratchTree() : root_(fs::temp_directory_path() / ("include_rules_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {}
  ~ScratchTree() { fs::remove_all(root_); }
  void Write(const std::string& file, const std::string& text) const {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

}  // namespace

TEST(IncludeRulesTest, TheGameKeepsItsLayers) {
  for (const char* folder : {"game/sites", "game/workers", "game/ui"}) {
    EXPECT_FALSE(SourcesIn(kRoot, folder).empty()) << folder << " is read";
  }
  const std::vector<std::string> faults = LayerFaults(kRoot);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The checker on a small tree: a direct include, one through another header, and the game manager
// reaching the interface through a header of its own folder all show; a forward declaration and
// an include of the purse do not.
TEST(IncludeRulesTest, FindsEachWayARuleIsBroken) {
  ScratchTree tree;
  tree.Write("game/core/game_manager.h", "#pragma once\n#include \"game/core/screen_bits.h\"\n");
  tree.Write("game/core/game_manager.cpp", "#include \"game/core/game_manager.h\"\n#include \"game/core/purse.h\"\n");
  tree.Write("game/core/screen_bits.h", "#pragma once\n  #  include \"game/ui/ui_item.h\"\n");
  tree.Write("game/core/purse.h", "#pragma once\n");
  tree.Write("game/core/helper.h", "#pragma once\n#include \"game/core/game_manager.h\"\n");
  tree.Write("game/ui/ui_item.h", "#pragma once\n#include \"game/core/purse.h\"\nclass GameManager;\n");
  tree.Write("game/sites/field.cpp", "#include \"game/core/game_manager.h\"\n");
  tree.Write("game/workers/truck.h", "#pragma once\n#include \"game/core/helper.h\"\n");
  const std::vector<std::string> faults = LayerFaults(tree.Root());
  const std::set<std::string> got(faults.begin(), faults.end());
  const std::set<std::string> want{
      "includes the game manager: game/sites/field.cpp -> game/core/game_manager.h",
      "includes the game manager: game/workers/truck.h -> game/core/helper.h -> game/core/game_manager.h",
      "the game manager includes the interface: game/core/game_manager.h -> game/core/screen_bits.h -> game/ui/ui_item.h",
      "the game manager includes the interface: game/core/game_manager.cpp -> game/core/game_manager.h -> "
      "game/core/screen_bits.h -> game/ui/ui_item.h",
  };
  EXPECT_EQ(got, want) << Joined(faults);
}
