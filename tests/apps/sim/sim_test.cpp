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

nlohmann::json LastState(const std::string& out) {
  std::istringstream lines(out);
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  return nlohmann::json::parse(last);
}
}  // namespace

TEST(SimDriver, NewGameThenReopenKeepsProgress) {
  TempDir dir;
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
  ASSERT_GE(s["sites"].size(), 1u);
  for (const char* key : {"index", "kind", "bought", "automated", "level", "stock"}) {
    EXPECT_TRUE(s["sites"][0].contains(key)) << key;
  }
  const auto stored = nlohmann::json::parse(*engine::files::ReadAll(dir.File("save.json")));
  EXPECT_TRUE(stored.contains("studioSave"));

  const SimRun second = RunSim(args, "wait 1\nstate\n");
  EXPECT_TRUE(std::filesystem::exists(dir.File("save.json.bak"))) << "the first run's save, kept as the backup";
  const auto again = LastState(second.out);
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
    EXPECT_NE(r.status, 0) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(SimDriver, CommentsBlankLinesAndQuitEndTheScriptCleanly) {
  TempDir dir;
  const SimRun r = RunSim({"--data-dir", dir.Path()}, "# a comment\n\nframes 2 # two frames\nquit\nnonsense after quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("save.json")));
}
