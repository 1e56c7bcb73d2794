/*
 * Turns script lines and a few stand-alone texts into checked values, and reports bad input
 * through the return value. ParseScriptLine cuts a line into words, picks the command by the first
 * one, then checks the number of arguments and their values before it sets the kind. Its numbers
 * go through ParseNumber, to which ParseFrames and ParsePoint add range tests. The parsers for
 * screen size, seed and date work on their own. Nothing is kept between calls.
 */
#include "apps/sim/sim_script.h"

#include "apps/sim/sim_targets.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

// The words are views into `line`, so they last only as long as its text does; ParseScriptLine
// copies the ones it keeps.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Trailing blanks leave `start` at the end of the line with no word after it; the test keeps
    // an empty word out of the argument count.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// Ten significant digits: a limit of 1666666 prints as it is, while 1e10 has eleven digits and
// prints as 1e+10, a form ParseNumber reads too.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// A whole count of frames in [lo, MaxScriptFrames].
bool ParseFrames(std::string_view word, std::int64_t lo, std::int64_t& out) {
  double v = 0;
  // The range is tested while the value is still a double, because converting one that does not
  // fit the integer type is undefined. Whole values in any decimal form pass: `3e2` is 300 frames,
  // `2.5` is refused.
  if (!ParseNumber(word, v) || v != std::floor(v) || v < static_cast<double>(lo) ||
      v > static_cast<double>(MaxScriptFrames)) {
    return false;
  }
  out = static_cast<std::int64_t>(v);
  return true;
}

// A pixel of the screen: within its width and height, edges included.
bool ParsePoint(std::string_view xs, std::string_view ys, const ScriptLimits& limits, float& x, float& y,
                std::string& error) {
  double vx = 0, vy = 0;
  if (!ParseNumber(xs, vx) || !ParseNumber(ys, vy) || vx < 0 || vy < 0 || vx > limits.screenWidth ||
      vy > limits.screenHeight) {
    error = "bad screen point " + Quoted(std::string(xs) + " " + std::string(ys)) + ": x takes 0 to " +
            std::to_string(limits.screenWidth) + ", y 0 to " + std::to_string(limits.screenHeight);
    return false;
  }
  x = static_cast<float>(vx);
  y = static_cast<float>(vy);
  return true;
}

}  // namespace

bool ParseScreenSize(const char* text, int& w, int& h) {
  char tail = 0;
  // A count of 2 means both numbers were read and no character followed. In `1080x1920p` the `%c`
  // takes the `p`, the count is 3 and the size is refused.
  return text && std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 && w >= 16 && h >= 16 && w <= 16384 &&
         h <= 16384;
}

bool ParseSeed(const char* text, std::uint64_t& seed) {
  // strtoull skips leading blanks and takes a sign, so the first character must be a digit.
  if (!text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  errno = 0;
  seed = std::strtoull(text, &end, 10);
  return !*end && errno != ERANGE;
}

bool ParseNumber(std::string_view word, double& out) {
  if (word.empty() || word.size() > 64) return false;
  for (const char c : word) {
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    if (!allowed) return false;
  }
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  // `1e` and `1-2` pass the character test but stop strtod early, so the end of the word must be
  // reached.
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(out);
}

// Rounds up, so 0.01 s at 1/60 (0.6 of a frame) is one frame, and 0 s is none.
double FramesFor(double seconds, double dt) { return std::ceil(seconds / dt - 1e-6); }

bool ParseScriptLine(std::string_view raw, const ScriptLimits& limits, ScriptCommand& out, std::string& error) {
  // Starts from a blank command. The branches set `kind` last, so a refused line leaves it at None
  // even when other fields are already filled.
  out = ScriptCommand{};
  const auto words = Split(raw.substr(0, raw.find('#')));
  if (words.empty()) return true;
  const std::string cmd(words[0]);
  auto arity = [&](std::size_t n) {
    if (words.size() != n + 1) {
      error = "'" + cmd + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
      return false;
    }
    return true;
  };
  using Kind = ScriptCommand::Kind;
  if (cmd == "wait") {
    if (!arity(1)) return false;
    // The frames it steps stay within the limit at this run's frame step.
    const double most = std::floor(static_cast<double>(MaxScriptFrames) * limits.dt);
    double v = 0;
    if (!ParseNumber(words[1], v) || v < 0 || v > most || FramesFor(v, limits.dt) > static_cast<double>(MaxScriptFrames)) {
      error = "bad number of seconds " + Quoted(words[1]) + ": 'wait' takes 0 to " + Number(most);
      return false;
    }
    out.kind = Kind::Wait;
    out.seconds = v;
  } else if (cmd == "frames") {
    if (!arity(1)) return false;
    if (!ParseFrames(words[1], 0, out.frames)) {
      error = "bad frame count " + Quoted(words[1]) + ": 'frames' takes a whole number from 0 to " +
              std::to_string(MaxScriptFrames);
      return false;
    }
    out.kind = Kind::Frames;
  } else if (cmd == "pause" || cmd == "resume" || cmd == "quit" || cmd == "state") {
    if (!arity(0)) return false;
    out.kind = cmd == "pause" ? Kind::Pause : cmd == "resume" ? Kind::Resume : cmd == "quit" ? Kind::Quit : Kind::State;
  } else if (cmd == "clock") {
    if (!arity(1)) return false;
    const std::string_view w = words[1];
    double v = 0;
    // The sign is required: `clock +60` moves the clock by a minute, `clock 60` is refused. A lone
    // sign fails on its length.
    if (w.size() < 2 || (w[0] != '+' && w[0] != '-') || !ParseNumber(w, v) || std::fabs(v) > MaxClockStepSeconds) {
      error = "'clock' takes +SECONDS or -SECONDS, at most " + Number(MaxClockStepSeconds) + " (got " + Quoted(w) + ")";
      return false;
    }
    out.kind = Kind::Clock;
    out.seconds = v;
  } else if (cmd == "touch") {
    if (!arity(3)) return false;
    if (words[1] == "down") {
      out.touch = engine::TouchEventKind::Down;
    } else if (words[1] == "move") {
      out.touch = engine::TouchEventKind::Move;
    } else if (words[1] == "up") {
      out.touch = engine::TouchEventKind::Up;
    } else {
      error = "'touch' takes down, move or up";
      return false;
    }
    if (!ParsePoint(words[2], words[3], limits, out.x, out.y, error)) return false;
    out.kind = Kind::Touch;
  } else if (cmd == "drag") {
    if (!arity(5)) return false;
    if (!ParsePoint(words[1], words[2], limits, out.x, out.y, error)) return false;
    if (!ParsePoint(words[3], words[4], limits, out.toX, out.toY, error)) return false;
    if (!ParseFrames(words[5], 1, out.frames)) {
      error = "bad frame count " + Quoted(words[5]) + ": 'drag' takes a whole number from 1 to " +
              std::to_string(MaxScriptFrames);
      return false;
    }
    out.kind = Kind::Drag;
  } else if (cmd == "tap") {
    if (words.size() < 2) {
      error = std::string("'tap' takes a target: ") + TargetNames();
      return false;
    }
    for (std::size_t i = 1; i < words.size(); ++i) out.target.emplace_back(words[i]);
    out.kind = Kind::Tap;
  } else {
    error = "unknown command '" + cmd + "'";
    return false;
  }
  return true;
}

engine::DateTime LatestDate() { return engine::DateTime::FromCivil(9999, 12, 31, 23, 59, 59); }

std::optional<engine::DateTime> ParseDateTime(const std::string& text) {
  // Exactly YYYY-MM-DD, optionally followed by THH:MM:SS: digits where the
  // pattern has them, nothing before or after.
  static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != 10 && text.size() != kPattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A ten-character text meets only the date part of the pattern. After this loop the places
    // marked `d` hold digits, so `field` can subtract '0' without checking.
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
  }
  auto field = [&](std::size_t at, std::size_t width) {
    int v = 0;
    for (std::size_t i = at; i < at + width; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int y = field(0, 4), mo = field(5, 2), d = field(8, 2);
  const bool timed = text.size() > 10;
  const int h = timed ? field(11, 2) : 0, mi = timed ? field(14, 2) : 0, s = timed ? field(17, 2) : 0;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays. February allows 29 here and the leap test below
  // narrows it: 2000-02-29 passes, 1900-02-29 does not.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || s > 59) return std::nullopt;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return std::nullopt;
  return engine::DateTime::FromCivil(y, mo, d, h, mi, s);
}

}  // namespace sim
