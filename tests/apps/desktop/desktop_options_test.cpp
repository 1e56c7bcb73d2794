/*
 * Feeds argument lists held in memory to the desktop command-line parser and checks the status it
 * returns, the options it fills and the error text it writes. The cases share one helper, which
 * adds the program name and captures both output streams. The tests expect -1 for a line that
 * parses, 0 for a help request and 2 for a rejected line.
 */
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/desktop_app.h"

namespace {

// The list is taken by value, so adding the program name in front leaves the caller's list as it
// was, which the loop over bad lines needs.
int Parse(std::vector<const char*> args, desktop::DesktopOptions& o, std::string* error = nullptr) {
  args.insert(args.begin(), "fieldline");
  std::ostringstream out, err;
  const int status = desktop::ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), o, out, err);
  if (error) *error = err.str();
  return status;
}

TEST(DesktopOptions, ReadWindowScriptAndScreenshot) {
  desktop::DesktopOptions o;
  ASSERT_EQ(Parse({"--screen", "720x1280", "--data-dir", "/tmp/x", "--seed", "9", "--skip-onboarding", "--script",
                   "buy.txt", "--screenshot", "shot.png", "--after", "2.5", "--stats", "--clock", "2026-03-01T12:00:00",
                   "--gles", "--samples", "4"},
                  o),
            -1);
  EXPECT_EQ(o.windowWidth, 720);
  EXPECT_EQ(o.windowHeight, 1280);
  EXPECT_EQ(o.game.dataDir, "/tmp/x");
  EXPECT_EQ(o.game.seed, 9u);
  EXPECT_TRUE(o.game.skipOnboarding);
  EXPECT_EQ(o.script, "buy.txt");
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_DOUBLE_EQ(o.after, 2.5);
  EXPECT_TRUE(o.stats);
  EXPECT_TRUE(o.game.clock.has_value());
  EXPECT_TRUE(o.gles);
  EXPECT_EQ(o.samples, 4);
  desktop::DesktopOptions defaults;
  EXPECT_EQ(Parse({}, defaults), -1);
  EXPECT_EQ(defaults.windowWidth, 540);
  EXPECT_EQ(defaults.windowHeight, 960);
  EXPECT_EQ(defaults.samples, 0);
  EXPECT_EQ(Parse({"--help"}, defaults), 0);
}

TEST(DesktopOptions, RejectBadLinesWithAMessage) {
  const std::vector<std::vector<const char*>> bad = {
      {"--screen", "wide"},   {"--screen", "10x10"},  {"--seed", "x1"},          {"--seed", "-1"},
      {"--seed", "99999999999999999999"},             {"--after", "-1"},         {"--after", "2"},       {"--screenshot"},       {"--clock", "yesterday"},  {"--data-dir", ""},
      {"--fullscreen"},       {"--script"},           {"--samples", "-1"},       {"--samples", "17"},
      {"--samples", "4x"}};
  // The bounds show against the accepted line: --after 2.5 passes beside --screenshot while
  // --after 2 alone fails, and the twenty-digit seed exceeds 64 bits.
  for (const auto& args : bad) {
    desktop::DesktopOptions o;
    std::string error;
    EXPECT_EQ(Parse(args, o, &error), 2) << args[0];
    EXPECT_NE(error.find("fieldline:"), std::string::npos) << args[0];
  }
}

}  // namespace
