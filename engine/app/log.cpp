/*
 * Writes log lines to standard error and, while a Capture lives, records them in it. Captures nest
 * as a stack linked through previous_: only the innermost one receives lines and decides on
 * quietness, so they must be destroyed in reverse order.
 */
#include "engine/app/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
Log::Capture* g_capture = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "log";
}
}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, std::string_view message) {
  if (g_capture) g_capture->lines_.push_back({level, std::string(message)});
  if (!g_capture || !g_capture->quiet_) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
  }
}

Log::Capture::Capture(bool quiet) : quiet_(quiet), previous_(g_capture) { g_capture = this; }
Log::Capture::~Capture() { g_capture = previous_; }

bool Log::Capture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
}

// An empty text is found in any line, so it gives true once one line is recorded.
bool Log::Capture::ContainsPart(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

std::size_t Log::Capture::Count(LogLevel level) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}

}  // namespace engine
