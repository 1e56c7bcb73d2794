// The bots play the shipped farm through the screen; short runs of each,
// checked against what a new player must meet. The full-length runs are
// `tools/balance` (README).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/sim/bots/bot.h"
#include "apps/sim/sim_driver.h"
#include "fixtures/test_world.h"

using fixtures::TempDir;
using nlohmann::json;

namespace {

// What one bot run leaves behind: the two report files read back from disk, the returned result,
// and the log text that failing assertions print.
struct BotRun {
  json summary;
  std::string csv;
  bots::RunResult result;
  std::string log;
};

// Plays one bot for `hours` of game time in steps of `dt`, then loads what it wrote into `dir`.
// The seed defaults to 1, so two calls that differ only in `dir` ask for the same run. json::parse
// throws if summary.json is missing or malformed.
BotRun RunBot(bots::Kind kind, double hours, const std::string& dir, float dt, std::uint64_t seed = 1) {
  bots::Options o;
  o.kind = kind;
  o.hours = hours;
  o.reportDir = dir;
  o.dt = dt;
  o.seed = seed;
  std::ostringstream log;
  BotRun run;
  run.result = bots::Run(o, log);
  run.log = log.str();
  std::ifstream s(dir + "/summary.json");
  run.summary = json::parse(s);
  std::ifstream c(dir + "/run.csv");
  // Stream buffer iterators keep whitespace, so the newlines survive for the row count and the
  // byte-for-byte comparison.
  run.csv.assign(std::istreambuf_iterator<char>(c), {});
  return run;
}

// A null milestone was not reached. It becomes 1e18, which fails any upper limit: 1e18 <= 300 is
// false. `name` must be a key of the summary, since the const operator[] cannot add one.
double Milestone(const json& summary, const char* name) {
  const json& m = summary["milestones"][name];
  return m.is_null() ? 1e18 : m.get<double>();
}

// 5.5 minutes are 330 s, which leaves 30 s of play beyond the 300 s limit on the tutorial.
TEST(Bots, TheTutorialBotFollowsAHandThatAlwaysPointsAtSomethingItCanDo) {
  TempDir dir;
  const BotRun run = RunBot(bots::Kind::Tutorial, 5.5 / 60.0, dir.Path(), 1.0f / 30.0f);
  ASSERT_EQ(run.result.status, 0) << run.log;
  EXPECT_LE(Milestone(run.summary, "tutorialDone"), 300.0) << run.summary.dump(2);
  EXPECT_LE(run.summary["longestHandNotActionable"].get<double>(), 10.0) << run.summary.dump(2);
  EXPECT_EQ(run.summary["lostTaps"], 0) << "a tap on what the hand shows did nothing";
  EXPECT_TRUE(run.summary["error"].is_null());
}

// A player who taps only where the hand points, and nothing else, is led
// through the whole tutorial: the hand is never gone for long before its end.
TEST(Bots, TheHandAloneLeadsThroughTheTutorialInThreeMinutes) {
  // 210 s of play, again 30 s more than the limit checked below.
  TempDir dir;
  const BotRun run = RunBot(bots::Kind::Hand, 3.5 / 60.0, dir.Path(), 1.0f / 30.0f);
  ASSERT_EQ(run.result.status, 0) << run.log;
  EXPECT_LE(Milestone(run.summary, "tutorialDone"), 180.0) << run.summary.dump(2);
  EXPECT_LE(run.summary["longestHandAbsent"].get<double>(), 2.0) << run.summary.dump(2);
  EXPECT_TRUE(run.summary["error"].is_null());
}

TEST(Bots, TheGreedyBotsFirstMinutesAndTheSameSeedGivesTheSameRun) {
  TempDir a, b;
  const BotRun first = RunBot(bots::Kind::Greedy, 0.1, a.Path(), 0.1f);
  ASSERT_EQ(first.result.status, 0) << first.log;
  const json& s = first.summary;
  EXPECT_LE(Milestone(s, "firstUpgrade"), 20.0) << s.dump(2);
  // The run lasts 360 s, so with a limit of 720 s this asks only that the milestone is reached
  // within the run.
  EXPECT_LE(Milestone(s, "barnAndMarketAutomated"), 12 * 60.0) << s.dump(2);
  EXPECT_LE(s["longestNothingAffordable"].get<double>(), 180.0) << s.dump(2);
  EXPECT_GE(s["milestones"]["sitesBought"].size(), 7u);
  // Six minutes make 7 rows (minutes 0 to 6) under the header.
  EXPECT_EQ(std::count(first.csv.begin(), first.csv.end(), '\n'), 1 + 7);

  // The second run reports into its own directory, so neither run reads the other's files.
  const BotRun again = RunBot(bots::Kind::Greedy, 0.1, b.Path(), 0.1f);
  EXPECT_EQ(again.csv, first.csv) << "the same seed plays the same run";
}

// 3.05 hours are 183 minutes, so the visit that starts at minute 180 has time to write its row for
// minute 182.
TEST(Bots, TheCasualBotComesBackEachHourAndCollectsWhatTheFarmEarnedAway) {
  TempDir dir;
  // Four visits: on the hour, 2 minutes each.
  const BotRun run = RunBot(bots::Kind::Casual, 3.05, dir.Path(), 0.1f);
  ASSERT_EQ(run.result.status, 0) << run.log;
  const json& s = run.summary;
  EXPECT_LE(Milestone(s, "barnAndMarketAutomated"), 3 * 3600.0) << s.dump(2);
  EXPECT_GT(s["offlineIncome"].get<double>(), 0.0) << "the reward was offered and collected";
  // Rows only while the game runs: minutes 0-2, 60-62, 120-122 and 180-182.
  std::istringstream lines(run.csv);
  std::string line;
  // Drops the header first, because std::stoi throws on text that does not start with a number.
  std::getline(lines, line);
  std::vector<int> minutes;
  while (std::getline(lines, line)) minutes.push_back(std::stoi(line.substr(0, line.find(','))));
  EXPECT_EQ(minutes, (std::vector<int>{0, 1, 2, 60, 61, 62, 120, 121, 122, 180, 181, 182}));
}

TEST(Bots, ATapOnSomethingNotShownIsTheBotsOwnFaultAndNamesTheTarget) {
  TempDir dir;
  fixtures::TestWorld world(dir.Path(), content::ShippedSetup());
  world.Wait(2.0);
  bots::Hands hands(world.Sim());
  // The tutorial hides the second site's label: nothing of it can be tapped,
  // and the state says so.
  const json state = json::parse(world.Sim().State().dump());
  EXPECT_FALSE(state["sites"][1]["unlockShown"].get<bool>());
  for (const char* target : {"site 1 unlock", "site 3 unlock", "popup upgrade"}) {
    try {
      hands.Tap(target);
      // Reached only when the tap did not throw. It records the failure and lets the loop go on to
      // the remaining targets.
      ADD_FAILURE() << target << " was tapped";
    } catch (const bots::TapFault& fault) {
      EXPECT_NE(std::string(fault.what()).find(target), std::string::npos) << fault.what();
    }
  }
  // The counterpart: the same hands can tap a label that is shown, so the faults above come from
  // the targets. The state is read afresh because `state` is a snapshot taken before those taps.
  EXPECT_TRUE(json::parse(world.Sim().State().dump())["sites"][0]["unlockShown"].get<bool>());
  EXPECT_NO_THROW(hands.Tap("site 0 unlock"));
}

TEST(Bots, TheCommandLineRunsABotAndRejectsWhatDoesNotGoWithIt) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // The cases share one report directory, and the file checks after the loop rely on the last
  // case, the one expected to succeed.
  const std::vector<Case> cases = {
      {{"--bot", "sleepy", "--hours", "1", "--report", dir.Path()}, 2, "--bot takes"},
      {{"--bot", "greedy", "--report", dir.Path()}, 2, "needs --hours"},
      {{"--bot", "greedy", "--hours", "-1", "--report", dir.Path()}, 2, "--hours takes"},
      {{"--bot", "greedy", "--hours", "1", "--report", dir.Path(), "--skip-onboarding"}, 2, "does not go with --bot"},
      {{"--bot", "tutorial", "--hours", "0.01", "--report", dir.Path(), "--seed", "7", "--dt", "0.1"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"fieldline-sim"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not change or go away until
    // SimMain returns.
    for (auto& a : args) argv.push_back(a.data());
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(sim::SimMain(static_cast<int>(argv.size()), argv.data(), in, out, err), c.status) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  std::ifstream summary(dir.File("summary.json"));
  // The 7 is the last case's --seed, so the option made it from the command line into the report.
  EXPECT_EQ(json::parse(summary)["seed"], 7);
  for (const char* file : {"run.csv", "report.svg"}) EXPECT_TRUE(std::ifstream(dir.File(file)).good()) << file;
}

}  // namespace
