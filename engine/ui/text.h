#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A piece of a text: plain characters, or an inline sprite from the text
// sprite sheet, named (<sprite name="Money">) or by index (<sprite=0>).
struct TextRun {
  enum class Kind { Text, Sprite };
  Kind kind = Kind::Text;
  std::string text;        // Kind::Text: the characters ("\n" breaks lines)
  std::string spriteName;  // Kind::Sprite: the sprite's name, or "" when given by index
  int spriteIndex = -1;    // Kind::Sprite: the sprite's index, or -1 when given by name
  bool operator==(const TextRun&) const = default;
};

// A UI or world text. Keeps the string as set and its split into runs. Sprite
// tags are <sprite=N>, <sprite index=N> and <sprite name="Name"> (quotes
// optional, further attributes ignored, tag words in any case). Anything
// else, malformed tags included, is shown as written.
class Text : public Graphic {
 public:
  Text() : Graphic(ComponentKind::Text) {}
  explicit Text(std::string_view text) : Graphic(ComponentKind::Text) { SetText(text); }

  const std::string& GetText() const { return text_; }
  // Reparses only when the text differs; the string and its runs reuse their
  // storage, so a label that changes every frame does not allocate.
  void SetText(std::string_view text);
  // The text `head` followed by `tail`, without building the joined string
  // first ("<sprite name=\"Money\">" and an amount, say).
  void SetText(std::string_view head, std::string_view tail);
  const std::vector<TextRun>& Runs() const { return runs_; }
  // The text without its sprite tags.
  std::string PlainText() const;

  float FontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a) { alignment_ = a; }
  // A text of one line that is wider than its box is drawn smaller to fit
  // it, down to `minSize` (0: never; it wraps at the box's width instead).
  float MinFitSize() const { return minFitSize_; }
  void SetMinFitSize(float minSize) { minFitSize_ = minSize; }

  static std::vector<TextRun> Parse(std::string_view text);
  // Parse into `runs`, reusing the runs (and their strings) already there.
  static void ParseInto(std::string_view text, std::vector<TextRun>& runs);

 private:
  std::string text_;
  std::vector<TextRun> runs_;
  float fontSize_ = 36.0f;
  TextAlignment alignment_ = TextAlignment::Center;
  float minFitSize_ = 0.0f;
};

}  // namespace engine
