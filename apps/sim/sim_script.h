#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/touch_source.h"
#include "engine/time/date_time.h"

// The headless driver's script language, parsed without running a game: one
// command a line, every number checked for range before it is converted.
namespace sim {

// The most frames one command may step (about 19 days at 60 frames a second).
inline constexpr std::int64_t MaxScriptFrames = 100'000'000;
// The most seconds one `clock` line may move the wall clock (about 317 years);
// the run refuses a move that would leave years 1 to 9999 in any case.
inline constexpr double MaxClockStepSeconds = 1e10;

// What the numbers of a line are checked against: the run's frame step and
// screen size.
struct ScriptLimits {
  double dt = 1.0 / 60.0;
  int screenWidth = 1080;
  int screenHeight = 1920;
};

struct ScriptCommand {
  enum class Kind { None, Wait, Frames, Pause, Resume, Quit, Clock, Touch, Drag, Tap, State };
  Kind kind = Kind::None;  // None: a blank or comment line
  double seconds = 0.0;    // Wait (0 or more), Clock (signed)
  std::int64_t frames = 0;  // Frames (0 or more), Drag (1 or more); at most MaxScriptFrames
  engine::TouchEventKind touch = engine::TouchEventKind::Down;
  float x = 0.0f, y = 0.0f;    // Touch, Drag's start: a pixel of the screen
  float toX = 0.0f, toY = 0.0f;  // Drag's end
  std::vector<std::string> target;  // Tap: the target's words
};

// Parses one line (everything after `#` is a comment). False with the reason
// in `error` when the line is not a command or a number is out of range.
bool ParseScriptLine(std::string_view line, const ScriptLimits& limits, ScriptCommand& out, std::string& error);

// A finite decimal number that is the whole word ("1.5", "-2", "3e4"); the
// "nan", "inf" and hexadecimal forms and numbers too large for a double are
// refused.
bool ParseNumber(std::string_view word, double& out);

// Frames covering `seconds` of game time at frame step `dt` (a hair of slack
// so 1.0 s at 1/60 is 60 frames, not 61); the caller keeps the result within
// MaxScriptFrames.
double FramesFor(double seconds, double dt);

// Parses "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" (local time), a real date of
// years 1 to 9999.
std::optional<engine::DateTime> ParseDateTime(const std::string& text);

// Parses a screen size "WIDTHxHEIGHT", each side 16 to 16384 pixels, nothing
// after it. False (w and h then unspecified) otherwise.
bool ParseScreenSize(const char* text, int& w, int& h);

// Parses a random seed: digits only, 0 to the largest 64-bit number (strtoull
// alone would take "-1" as that largest number). False otherwise.
bool ParseSeed(const char* text, std::uint64_t& seed);

// The last moment the wall clock may show: 9999-12-31 23:59:59.
engine::DateTime LatestDate();

}  // namespace sim
