/*
 * Runs the simulator's command line inside the test process and checks its exit status, printed
 * state, error text and saved files. RunSim hands a script to sim::SimMain through string streams,
 * and LastState parses the last printed line as JSON. Runs that get the same TempDir share its
 * files, which is how the first test reopens a game. The two table tests expect status 2 with a
 * telling message, and the last two expect status 0.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "apps/sim/sim_driver.h"
#include "engine/storage/file_util.h"
#include <filesystem>
#include "fixtures/test_world.h"

using fixtures::TempDir;

namespace {
struct SimRun {
  int status;
  std::string out;
  std::string err;
};

// The arguments come by value because argv needs writable char pointers. These point into name and
// args, so neither may be changed or destroyed before SimMain returns.
SimRun RunSim(std::vector<std::string> args, const std::string& script) {
  std::vector<char*> argv;
  std::string name = "fieldline-sim";
  argv.push_back(name.data());
  for (auto& a : args) argv.push_back(a.data());
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = sim::SimMain(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {status, out.str(), err.str()};
}

// Only the final line counts, so a script has to print its state last. With no output at all, last
// stays empty and the parse throws.
nlohmann::json LastState(const std::string& out) {
  std::istringstream lines(out);
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  return nlohmann::json::parse(last);
}
}  // namespace

TEST(SimDriver, NewGameThenReopenKeepsProgress) {
  TempDir dir;
  // Both runs use these arguments: the same folder makes the second one find the first one's save,
  // and the clock starts at the same moment again.
  const std::vector<std::string> args = {"--data-dir", dir.Path(), "--clock", "2026-05-01T08:00:00"};
  const SimRun first = RunSim(args, "wait 1\nstate\npause\n");
  ASSERT_EQ(first.status, 0) << first.err;
  const auto s = LastState(first.out);
  EXPECT_EQ(s["money"], 10.0);
  EXPECT_EQ(s["gameState"], "Gameplay");
  EXPECT_EQ(s["farmIndex"], 0);
  EXPECT_EQ(s["onboardingStep"], 1) << "a new game starts the tutorial at once";
  EXPECT_EQ(s["isFirstLaunch"], true);
  EXPECT_NEAR(s["t"].get<double>(), 1.0, 1e-6);
  // This must stop the test when it fails, because s is const and reading element 0 of an empty
  // array there is undefined.
  ASSERT_GE(s["sites"].size(), 1u);
  for (const char* key : {"index", "kind", "bought", "automated", "level", "stock"}) {
    EXPECT_TRUE(s["sites"][0].contains(key)) << key;
  }
  const auto stored = nlohmann::json::parse(*engine::files::ReadAll(dir.File("save.json")));
  EXPECT_TRUE(stored.contains("studioSave"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("save.json.bak")));

  const SimRun second = RunSim(args, "wait 1\nstate\n");
  const auto again = LastState(second.out);
  // Shows that the save was really loaded. Without this check, a second new game could also match
  // the money and sites compared below.
  EXPECT_EQ(again["isFirstLaunch"], false);
  EXPECT_EQ(again["money"], s["money"]);
  EXPECT_EQ(again["sites"], s["sites"]);
}

TEST(SimDriver, BadLinesAndOptionsStopWithAMessage) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "wait 1\njump 3\n", "line 2: unknown command 'jump'"},
      {{}, "wait soon\n", "line 1: bad number of seconds 'soon'"},
      {{}, "frames 1.5\n", "line 1: bad frame count"},
      {{}, "clock 30\n", "line 1: 'clock' takes"},
      {{}, "state now\n", "line 1: 'state' takes 0 arguments"},
      {{"--dt", "0"}, "", "--dt takes"},
      {{"--clock", "yesterday"}, "", "--clock takes"},
      {{"--bogus"}, "", "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--data-dir", dir.Path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const SimRun r = RunSim(args, c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Numbers that do not fit what they are converted to, or mean nothing where
// they stand, are refused before the game sees them, naming the line.
TEST(SimDriver, OutOfRangeNumbersAreRefusedNamingTheLine) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string line;
    std::string message;
  };
  // The longest wait follows from the frame limit: 100000000 frames of 0.5 s make 50000000 s, so
  // 50000001 is refused. Several values sit just past a limit: 2147483648 is one more than a
  // 32-bit int holds, and 18446744073709551616 is 2 to the 64th. The clock steps +9e9 and -172800
  // are within the allowed size, but the dates they lead to are not.
  const std::vector<Case> cases = {
      {{}, "wait 4e7", "bad number of seconds '4e7': 'wait' takes 0 to 1666666"},
      {{}, "wait nan", "bad number of seconds 'nan'"},
      {{}, "wait inf", "bad number of seconds 'inf'"},
      {{}, "wait -1", "bad number of seconds '-1'"},
      {{}, "wait 1e400", "bad number of seconds '1e400'"},
      {{"--dt", "0.5"}, "wait 50000001", "'wait' takes 0 to 50000000"},
      {{}, "frames 2147483648", "bad frame count '2147483648': 'frames' takes a whole number from 0 to 100000000"},
      {{}, "frames -1", "bad frame count '-1'"},
      {{}, "frames 0x10", "bad frame count '0x10'"},
      {{}, "drag 540 1400 540 900 1e300", "bad frame count '1e300': 'drag' takes"},
      {{}, "drag 540 1400 540 900 0", "bad frame count '0'"},
      {{}, "drag 1e300 1400 540 900 10", "bad screen point '1e300 1400'"},
      {{}, "touch down -5 100", "bad screen point '-5 100': x takes 0 to 1080, y 0 to 1920"},
      {{}, "touch up 540 1921", "bad screen point"},
      {{}, "touch move nan 5", "bad screen point"},
      {{}, "clock +1e20", "'clock' takes +SECONDS or -SECONDS, at most 1e+10"},
      {{}, "clock +inf", "'clock' takes"},
      {{"--clock", "9999-12-01T00:00:00"}, "clock +9e9", "outside years 1 to 9999"},
      {{"--clock", "0001-01-02T00:00:00"}, "clock -172800", "outside years 1 to 9999"},
      {{"--seed", "-1"}, "", "bad seed '-1'"},
      {{"--seed", "18446744073709551616"}, "", "bad seed"},
      {{"--clock", "2026-02-30T00:00:00"}, "", "--clock takes"},
      {{"--clock", "0000-01-01"}, "", "--clock takes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--data-dir", dir.Path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The line under test stands between two good ones, so its number has to be 2. For the option
    // cases it is simply blank.
    const SimRun r = RunSim(args, "frames 1\n" + c.line + "\nframes 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A bad option belongs to no script line, so only the cases with a line must give its number
    // and repeat it in brackets.
    if (!c.line.empty()) {
      EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("(" + c.line + ")"), std::string::npos) << r.err;
    }
  }
}

// From 23:00:00, +3500 s gives 23:58:20 on the last day of 9999. The step of -1e10 s and its
// opposite return to that same time, so the date never passes the year's end. The touches and the
// drag use the screen's edges, 0 and 1080 by 0 and 1920, which count as inside.
TEST(SimDriver, LimitsAndTheClockAtTheEdgesOfItsRangeStillRun) {
  TempDir dir;
  // The last second a date may show, and the longest step back: accepted, and
  // the state reads the dates it was given.
  const SimRun r = RunSim({"--data-dir", dir.Path(), "--clock", "9999-12-31T23:00:00"},
                          "frames 0\nclock +3500\nclock -1e10\nclock +1e10\ntouch down 0 0\ntouch up 1080 1920\n"
                          "drag 0 1920 1080 0 1\nwait 0\nstate\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(LastState(r.out).contains("money"));
}

TEST(SimDriver, CommentsBlankLinesAndQuitEndTheScriptCleanly) {
  TempDir dir;
  // The last line is no command and would give status 2 if it were read, so status 0 proves that
  // quit stops the reading.
  const SimRun r = RunSim({"--data-dir", dir.Path()}, "# a comment\n\nframes 2 # two frames\nquit\nnonsense after quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("save.json")));
}
