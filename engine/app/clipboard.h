#pragma once
// The system clipboard, as the front end offers it. Reading may take a while
// (a browser asks the player first), so it is asked for with RequestText and
// the text is taken when it has come.
#include <optional>
#include <string>

namespace engine {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual void RequestText() = 0;
  // The text asked for, once it has come (then nothing until asked again).
  virtual std::optional<std::string> TakeText() = 0;
};

// A clipboard in memory: the headless game's and the tests'. The text asked
// for comes at once.
class MemoryClipboard : public Clipboard {
 public:
  void SetText(const std::string& text) override { text_ = text; }
  void RequestText() override { requested_ = true; }
  std::optional<std::string> TakeText() override {
    if (!requested_) return std::nullopt;
    requested_ = false;
    return text_;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool requested_ = false;
};

}  // namespace engine
