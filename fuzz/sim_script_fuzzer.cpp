// Feeds a headless driver script, line by line, to the script parser, and
// checks that whatever it accepts is within the ranges the driver relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/sim/sim_script.h"

namespace {

// Aborting, unlike assert, still works in builds with NDEBUG, and the fuzzer reports the abort as
// a crash with the input that caused it.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Both edges count as on screen: with a width of 1080, x may be 0 or exactly 1080.
bool OnScreen(float x, float y, const sim::ScriptLimits& limits) {
  return std::isfinite(x) && std::isfinite(y) && x >= 0.0f && y >= 0.0f &&
         x <= static_cast<float>(limits.screenWidth) && y <= static_cast<float>(limits.screenHeight);
}

void CheckCommand(const sim::ScriptCommand& c, const sim::ScriptLimits& limits) {
  using Kind = sim::ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::Wait:
      Check(std::isfinite(c.seconds) && c.seconds >= 0.0);
      Check(sim::FramesFor(c.seconds, limits.dt) <= static_cast<double>(sim::MaxScriptFrames));
      break;
    case Kind::Frames:
      Check(c.frames >= 0 && c.frames <= sim::MaxScriptFrames);
      break;
    case Kind::Clock:
      // The step may be negative, unlike a wait, so its magnitude is what is bounded.
      Check(std::isfinite(c.seconds) && std::fabs(c.seconds) <= sim::MaxClockStepSeconds);
      break;
    case Kind::Touch:
      Check(OnScreen(c.x, c.y, limits));
      break;
    case Kind::Drag:
      Check(OnScreen(c.x, c.y, limits) && OnScreen(c.toX, c.toY, limits));
      // A drag needs at least one frame, whereas the Frames command may ask for zero.
      Check(c.frames >= 1 && c.frames <= sim::MaxScriptFrames);
      break;
    case Kind::Tap:
      Check(!c.target.empty());
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Two frame steps: the default and the smallest a run takes.
  const sim::ScriptLimits limits[] = {{1.0 / 60.0, 1080, 1920}, {1e-6, 16, 16}};
  std::size_t start = 0;
  // The <= gives empty input, and the end of text after a final newline, one pass with an empty
  // line: "a\n" yields "a" and then "".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    for (const sim::ScriptLimits& l : limits) {
      // Both objects are fresh for each set of limits, so an error text left by an earlier parse
      // cannot satisfy the check on a rejection below.
      sim::ScriptCommand command;
      std::string error;
      if (sim::ParseScriptLine(line, l, command, error)) {
        CheckCommand(command, l);
      } else {
        Check(!error.empty());
      }
    }
    // The dates of --clock.
    if (const auto date = sim::ParseDateTime(std::string(line))) {
      Check(date->ticks >= 0 && date->ticks <= sim::LatestDate().ticks);
      Check(date->Year() >= 1 && date->Year() <= 9999);
    }
    start = end + 1;
  }
  return 0;
}
