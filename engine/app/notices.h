#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NoticeSeverity { Info, Warning, Error };

// Short messages the player must see while their cause lasts (saving does
// not work, a farm cannot be shown ...): each cause posts its text under its
// own name and clears it when the cause goes. The interface shows the most
// severe one, the latest among equals; each new text also goes to the log.
class NoticeBoard {
 public:
  struct Notice {
    std::string cause;
    std::string text;
    NoticeSeverity severity = NoticeSeverity::Info;
  };

  // Posts (or replaces) the notice of `cause`. A text unchanged since the
  // last post changes nothing and is not logged again.
  void Post(std::string_view cause, std::string_view text, NoticeSeverity severity);
  void Clear(std::string_view cause);
  // The notice to show; null when there is none.
  const Notice* Top() const;
  const Notice* Find(std::string_view cause) const;
  // Changes whenever what the board holds changes: a display redraws only then.
  std::uint64_t Version() const { return version_; }

  static const char* Name(NoticeSeverity severity);

 private:
  std::vector<Notice> notices_;  // in the order posted
  std::uint64_t version_ = 0;
};

}  // namespace engine
