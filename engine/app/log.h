#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine's log: lines go to standard error. Tests capture them.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // While a capture lives, lines are recorded (and still written unless quiet).
  class Capture {
   public:
    explicit Capture(bool quiet = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    struct Line {
      LogLevel level;
      std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;         // a line equal to text
    bool ContainsPart(std::string_view text) const;     // a line holding text
    std::size_t Count(LogLevel level) const;

   private:
    friend class Log;
    std::vector<Line> lines_;
    bool quiet_;
    Capture* previous_;
  };
};

}  // namespace engine
