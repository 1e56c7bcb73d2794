/*
 * Keeps at most one notice per cause in a vector whose order is the order of posting. Post moves a
 * changed notice to the back, and Top relies on that order to break ties. Pointers from Top and
 * Find last only until the next Post or Clear that changes the list.
 */
#include "engine/app/notices.h"

#include <algorithm>

#include "engine/app/log.h"

namespace engine {

void NoticeBoard::Post(std::string_view cause, std::string_view text, NoticeSeverity severity) {
  auto it = std::find_if(notices_.begin(), notices_.end(), [&](const Notice& n) { return n.cause == cause; });
  if (it != notices_.end()) {
    // An identical repost keeps its place and the version, so displays need not redraw.
    if (it->text == text && it->severity == severity) return;
    notices_.erase(it);  // a new text counts as the latest
  }
  notices_.push_back(Notice{std::string(cause), std::string(text), severity});
  ++version_;
  // The same words in the log, on one line.
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  Log::Write(severity == NoticeSeverity::Info ? LogLevel::Info : LogLevel::Warning, line);
}

void NoticeBoard::Clear(std::string_view cause) {
  const auto it = std::find_if(notices_.begin(), notices_.end(), [&](const Notice& n) { return n.cause == cause; });
  if (it == notices_.end()) return;
  notices_.erase(it);
  ++version_;
}

const NoticeBoard::Notice* NoticeBoard::Top() const {
  const Notice* top = nullptr;
  for (const Notice& n : notices_) {
    // The >= lets a later notice win a tie: of Warning A, Warning B, Info C, the result is B.
    if (!top || n.severity >= top->severity) top = &n;
  }
  return top;
}

const NoticeBoard::Notice* NoticeBoard::Find(std::string_view cause) const {
  for (const Notice& n : notices_) {
    if (n.cause == cause) return &n;
  }
  return nullptr;
}

const char* NoticeBoard::Name(NoticeSeverity severity) {
  switch (severity) {
    case NoticeSeverity::Info:
      return "info";
    case NoticeSeverity::Warning:
      return "warning";
    case NoticeSeverity::Error:
      return "error";
  }
  return "info";
}

}  // namespace engine
