/*
 * Runs the note checker twice: on a small made-up note whose four faults are known, then on the
 * project's real notes, which must give none. Both runs look names up in the real source tree
 * under the same root, so renaming a file or function quoted here can fail either test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "doc_names.h"

namespace {

const std::filesystem::path kRoot = FIELDLINE_SOURCE_DIR;

// A file that can't be opened gives an empty string, not an error, so the caller has to test for
// that.
std::string ReadNote(const char* name) {
  std::ifstream in(kRoot / name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

// The checker itself, on a small note: each kind of fault is reported, and
// what is right is not.
TEST(DocNamesTest, ReportsMissingPathsAndFunctionsNotWhereTheNoteSays) {
  const std::string note =
      "The farmer (`game/workers/farmer.h`, `game/workers/farmer.cpp`) answers `Farmer::OnTap`.\n"
      "\n"
      "- `game/workers/truck.cpp`: `Farmer::OnTap` is not in the truck's file.\n"
      "- `game/workers/no_such_file.cpp` is gone; so is `Farmer::NoSuchMember()`.\n"
      "- Anywhere: `Purse::IncreaseMoney()`, `engine::Engine::Frame`, `sim::ResolveTarget`;\n"
      "  placeholders like `tests/<folder>`, `ctest -j8` and `std::vector` pass.\n"
      "- `engine/app/engine.cpp`: `engine::Engine::Pause` yes, `engine::Engine::NoSuchStep` no.\n"
      "\n"
      "```\n"
      "`game/in/a/code/block.cpp` is not read\n"
      "```\n";
  const std::vector<std::string> problems = docs::CheckNames(note, kRoot);
  // Stops here on a wrong count, since the checks below index up to problems[3].
  ASSERT_EQ(problems.size(), 4u) << Joined(problems);
  EXPECT_EQ(problems[0], "line 3: `Farmer::OnTap` is not found in the files named with it");
  EXPECT_EQ(problems[1], "line 4: `game/workers/no_such_file.cpp` does not exist");
  EXPECT_EQ(problems[2], "line 4: `Farmer::NoSuchMember()` is not found in the sources");
  EXPECT_EQ(problems[3], "line 7: `engine::Engine::NoSuchStep` is not found in the files named with it");
}

TEST(DocNamesTest, TheNotesNameWhatIsInTheTree) {
  for (const char* note : {"docs/ARCHITECTURE.md", "CONTRIBUTING.md"}) {
    SCOPED_TRACE(note);
    const std::string text = ReadNote(note);
    // An empty text quotes nothing and would pass unnoticed. A failure here also ends the loop,
    // leaving later notes unchecked.
    ASSERT_FALSE(text.empty()) << note << " is missing or empty";
    const std::vector<std::string> problems = docs::CheckNames(text, kRoot);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
  }
}

}  // namespace
