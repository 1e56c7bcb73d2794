/*
 * Tests the section index checker in two ways: on small inline sources with a limit of five lines,
 * and on the real source tree with the default limit. The inline cases compare the whole list of
 * problems, so wording, line numbers and order all count. The tree walk chooses a comment leader
 * by the kind of file, skips files without one, and gathers the problems found into one string
 * that must stay empty.
 */
#include "section_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = FIELDLINE_SOURCE_DIR;

struct IndexCase {
  const char* name;
  const char* source;
  const char* leader;
  std::vector<std::string> problems;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IndexCase; a failure then prints the case's name.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class SectionIndexCheck : public ::testing::TestWithParam<IndexCase> {};

// The checker itself, on small files and a limit of five lines.
TEST_P(SectionIndexCheck, ReportsWhatIsMissingOrOutOfStep) {
  const IndexCase& c = GetParam();
  EXPECT_EQ(docs::CheckSectionIndex(c.source, c.leader, 5), c.problems);
}

// With the limit at five, six lines without an index are already too many. The last case expects
// two problems: a heading below the code is reported and still does not count as an index, so the
// length complaint follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionIndexCheck,
    ::testing::Values(
        IndexCase{"ShortFileNeedsNone", "int a;\nint b;\n", "//", {}},
        IndexCase{"LongFileWithoutIndex",
                  "int a;\n// --- a ---\nint b;\nint c;\nint d;\nint e;\n",
                  "//",
                  {"6 lines and no section index: start the file with \"// Sections:\" and one name a line, and "
                   "mark each section with \"// --- name ---\""}},
        IndexCase{"IndexAfterTheHeaderWithNestedMarkers",
                  "#pragma once\n// What the file is.\n//\n// Sections:\n//   first\n//   second\n//     inner\n"
                  "int a;\n// --- first ------\nint b;\n// --- second ---\n  // --- inner ---\nint c;\n",
                  "//",
                  {}},
        IndexCase{"ScriptWithInterpreterLine",
                  "#!/bin/sh\n# Sections:\n#   setup\n#   run\n\n# --- setup ---\na=1\n# --- run ---\necho $a\n", "#",
                  {}},
        IndexCase{"ListedButNotMarked",
                  "// Sections:\n//   first\n//   second\n\n// --- first ---\nint a;\nint b;\n",
                  "//",
                  {"line 3: 'second' is listed but has no marker"}},
        IndexCase{"MarkedButNotListed",
                  "// Sections:\n//   first\n\n// --- first ---\nint a;\n// --- second ---\nint b;\n",
                  "//",
                  {"line 6: marker 'second' is not in the index"}},
        IndexCase{"OutOfOrder",
                  "// Sections:\n//   first\n//   second\n\n// --- second ---\nint a;\n// --- first ---\nint b;\n",
                  "//",
                  {"line 5: marker 'second' where the index lists 'first'"}},
        IndexCase{"IndexBelowTheCode",
                  "int a;\n// Sections:\n//   first\n// --- first ---\nint b;\nint c;\n",
                  "//",
                  {"line 2: the index stands below the file's first comment block",
                   "6 lines and no section index: start the file with \"// Sections:\" and one name a line, and "
                   "mark each section with \"// --- name ---\""}}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// The comment leader of a source file of ours, or nothing for data.
const char* LeaderOf(const fs::path& path) {
  // A file without an extension counts as a script only when it lies directly in a directory named
  // "tools". The null result makes the tree walk pass the file over.
  const std::string ext = path.extension().string();
  if (ext == ".h" || ext == ".cpp" || ext == ".js" || ext == ".mjs") return "//";
  if (ext == ".py" || ext == ".sh" || (ext.empty() && path.parent_path().filename() == "tools")) return "#";
  return nullptr;
}

TEST(SectionIndexTest, LongSourceFilesOfTheTreeStartWithATrueIndex) {
  std::string all;
  for (const char* top : {"engine", "game", "apps", "tests", "bench", "fuzz", "tools"}) {
    // The directory iterator throws on a missing directory, so an absent one is skipped first.
    if (!fs::exists(kRoot / top)) continue;
    for (auto it = fs::recursive_directory_iterator(kRoot / top); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path().filename() == "node_modules") {
        // This must come before the loop's ++it, which would otherwise step into the directory;
        // the continue still runs that increment.
        it.disable_recursion_pending();
        continue;
      }
      const char* leader = it->is_regular_file() ? LeaderOf(it->path()) : nullptr;
      if (!leader) continue;
      std::ifstream in(it->path());
      std::ostringstream text;
      text << in.rdbuf();
      for (const std::string& p : docs::CheckSectionIndex(text.str(), leader))
        all += fs::relative(it->path(), kRoot).string() + ": " + p + "\n";
    }
  }
  // Checking once at the end lets a single run print the problems of the whole tree.
  EXPECT_TRUE(all.empty()) << all;
}

}  // namespace
