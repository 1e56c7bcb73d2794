/*
 * Splits label text into runs of plain characters and inline sprites. ParseInto scans for '<' and
 * asks ReadSpriteTag whether a whole tag starts there; if not, the character stays in the plain
 * stretch being gathered. Both SetText overloads skip unchanged text and otherwise store the
 * string before reparsing it, so text_ and runs_ stay in step.
 */
#include "engine/ui/text.h"

#include <cctype>
#include <optional>

namespace engine {

namespace {

// Needs at <= s.size(), or the unsigned subtraction wraps. Only the text is lowered, so `word`
// must be given in lower case.
bool StartsWithWord(std::string_view s, std::size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
  }
  return true;
}

void SkipSpaces(std::string_view s, std::size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
}

// Moves i past the digits read. Stopping after six keeps the value at 999999 or below, so it
// cannot overflow.
std::optional<int> ReadIndex(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  long value = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 6) {
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (i == start) return std::nullopt;
  return static_cast<int>(value);
}

// A sprite tag as read: a name (viewing the text) or an index.
struct SpriteTag {
  // Points into the parsed text, so it must be copied before that text changes or goes away.
  std::string_view name;
  int index = -1;
};

// Reads a sprite tag starting at s[at] == '<'. On success fills `tag` and
// returns the index just past '>'.
std::optional<std::size_t> ReadSpriteTag(std::string_view s, std::size_t at, SpriteTag& tag) {
  std::size_t i = at + 1;
  if (!StartsWithWord(s, i, "sprite")) return std::nullopt;
  i += 6;
  tag = SpriteTag{};
  if (i < s.size() && s[i] == '=') {
    ++i;
    auto index = ReadIndex(s, i);
    if (!index) return std::nullopt;
    tag.index = *index;
  } else {
    // A space must follow the word, so "<sprites>" is not taken for a tag.
    if (i >= s.size() || s[i] != ' ') return std::nullopt;
    SkipSpaces(s, i);
    if (StartsWithWord(s, i, "name=")) {
      i += 5;
      if (i < s.size() && s[i] == '"') {
        const std::size_t close = s.find('"', i + 1);
        // A missing closing quote or an empty name makes the tag malformed.
        if (close == std::string_view::npos || close == i + 1) return std::nullopt;
        tag.name = s.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const std::size_t start = i;
        while (i < s.size() && s[i] != '>' && s[i] != ' ' && s[i] != '<') ++i;
        if (i == start) return std::nullopt;
        tag.name = s.substr(start, i - start);
      }
    } else if (StartsWithWord(s, i, "index=")) {
      i += 6;
      auto index = ReadIndex(s, i);
      if (!index) return std::nullopt;
      tag.index = *index;
    } else {
      return std::nullopt;
    }
  }
  // Further attributes (tint, colour …) are not ours to draw; skip them.
  while (i < s.size() && s[i] != '>' && s[i] != '<') ++i;
  // Meeting another '<' first also refuses the tag; the caller then moves on one character and can
  // still find a tag starting at that inner '<'.
  if (i >= s.size() || s[i] != '>') return std::nullopt;
  return i + 1;
}

}  // namespace

std::vector<TextRun> Text::Parse(std::string_view text) {
  std::vector<TextRun> runs;
  ParseInto(text, runs);
  return runs;
}

void Text::ParseInto(std::string_view text, std::vector<TextRun>& runs) {
  // The runs already there are overwritten in place, so their strings keep
  // their storage: a counter that changes every frame reparses without
  // allocating.
  std::size_t used = 0;
  auto next = [&]() -> TextRun& {
    // Growing the vector may move its runs, so a returned reference holds only until the next
    // call.
    if (used == runs.size()) runs.emplace_back();
    return runs[used++];
  };
  std::size_t plainStart = 0;
  auto flushPlain = [&](std::size_t end) {
    // Adjacent tags, or a tag at either end, leave an empty stretch, which gets no run.
    if (end <= plainStart) return;
    TextRun& run = next();
    run.kind = TextRun::Kind::Text;
    run.text.assign(text.substr(plainStart, end - plainStart));
    run.spriteName.clear();
    run.spriteIndex = -1;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      SpriteTag tag;
      if (auto end = ReadSpriteTag(text, i, tag)) {
        // The plain text before the tag must be flushed first to keep the runs in reading order.
        // For "a<sprite=0>b" this emits "a", then the sprite, and plain text resumes at index 11.
        flushPlain(i);
        TextRun& run = next();
        run.kind = TextRun::Kind::Sprite;
        run.text.clear();
        run.spriteName.assign(tag.name);
        run.spriteIndex = tag.index;
        i = *end;
        plainStart = i;
        continue;
      }
    }
    ++i;
  }
  flushPlain(text.size());
  // Drops runs left over from a longer earlier parse.
  runs.resize(used);
}

void Text::SetText(std::string_view text) {
  if (text == text_) return;  // runs always match text_
  text_.assign(text);
  ParseInto(text_, runs_);
}

void Text::SetText(std::string_view head, std::string_view tail) {
  // Compares piece by piece, so an unchanged label costs no joined string.
  if (text_.size() == head.size() + tail.size() && std::string_view(text_).substr(0, head.size()) == head &&
      std::string_view(text_).substr(head.size()) == tail) {
    return;
  }
  // Assigning to text_ while a part still views its buffer could overwrite characters not yet
  // copied.
  const auto inside = [this](std::string_view part) {
    return !part.empty() && part.data() >= text_.data() && part.data() < text_.data() + text_.size();
  };
  if (inside(head) || inside(tail)) {  // parts of this very text: join them apart first
    std::string joined;
    joined.reserve(head.size() + tail.size());
    joined.append(head).append(tail);
    text_ = std::move(joined);
  } else {
    text_.assign(head);
    text_.append(tail);
  }
  ParseInto(text_, runs_);
}

std::string Text::PlainText() const {
  std::string out;
  for (const TextRun& r : runs_) {
    if (r.kind == TextRun::Kind::Text) out += r.text;
  }
  return out;
}

}  // namespace engine
