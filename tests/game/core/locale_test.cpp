#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/test_world.h"
#include "game/core/utility_value_to_text.h"

// The game's texts must read the same whatever the player's locale: a German
// locale, whose decimal mark is a comma, must not turn 1.5K into 1,5K.
TEST(TextLocale, AmountsAndDurationsIgnoreTheDecimalMarkOfTheLocale) {
  fixtures::TempDir dir;
  const std::string build = "localedef -i de_DE -f UTF-8 " + dir.File("de_DE.UTF-8") + " >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build a German locale here";
  const char* previous = std::getenv("LOCPATH");
  const std::string saved = previous ? previous : "";
  ::setenv("LOCPATH", dir.Path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale is really in force";

  EXPECT_EQ(UtilityValueToText::FormatNumber(1500), "1.5K");
  EXPECT_EQ(UtilityValueToText::FormatNumber(2.5e15), "2.5aa");
  EXPECT_EQ(UtilityValueToText::SetCooldownVisual(3720, false, false), "1h 2min");

  std::setlocale(LC_ALL, "C");
  if (previous) {
    ::setenv("LOCPATH", saved.c_str(), 1);
  } else {
    ::unsetenv("LOCPATH");
  }
}
