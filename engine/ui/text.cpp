#include "engine/ui/text.h"

#include <cctype>
#include <optional>

namespace engine {

namespace {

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

// Reads a sprite tag starting at s[at] == '<'. On success fills `run` and
// returns the index just past '>'.
std::optional<std::size_t> ReadSpriteTag(std::string_view s, std::size_t at, TextRun& run) {
  std::size_t i = at + 1;
  if (!StartsWithWord(s, i, "sprite")) return std::nullopt;
  i += 6;
  run = TextRun{TextRun::Kind::Sprite, {}, {}, -1};
  if (i < s.size() && s[i] == '=') {
    ++i;
    auto index = ReadIndex(s, i);
    if (!index) return std::nullopt;
    run.spriteIndex = *index;
  } else {
    if (i >= s.size() || s[i] != ' ') return std::nullopt;
    SkipSpaces(s, i);
    if (StartsWithWord(s, i, "name=")) {
      i += 5;
      if (i < s.size() && s[i] == '"') {
        const std::size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos || close == i + 1) return std::nullopt;
        run.spriteName = std::string(s.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        const std::size_t start = i;
        while (i < s.size() && s[i] != '>' && s[i] != ' ' && s[i] != '<') ++i;
        if (i == start) return std::nullopt;
        run.spriteName = std::string(s.substr(start, i - start));
      }
    } else if (StartsWithWord(s, i, "index=")) {
      i += 6;
      auto index = ReadIndex(s, i);
      if (!index) return std::nullopt;
      run.spriteIndex = *index;
    } else {
      return std::nullopt;
    }
  }
  // Further attributes (tint, colour …) are not ours to draw; skip them.
  while (i < s.size() && s[i] != '>' && s[i] != '<') ++i;
  if (i >= s.size() || s[i] != '>') return std::nullopt;
  return i + 1;
}

}  // namespace

std::vector<TextRun> Text::Parse(std::string_view text) {
  std::vector<TextRun> runs;
  std::size_t plainStart = 0;
  auto flushPlain = [&](std::size_t end) {
    if (end > plainStart) {
      runs.push_back(TextRun{TextRun::Kind::Text, std::string(text.substr(plainStart, end - plainStart)), {}, -1});
    }
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      TextRun sprite;
      if (auto end = ReadSpriteTag(text, i, sprite)) {
        flushPlain(i);
        runs.push_back(std::move(sprite));
        i = *end;
        plainStart = i;
        continue;
      }
    }
    ++i;
  }
  flushPlain(text.size());
  return runs;
}

void Text::SetText(std::string text) {
  if (text == text_) return;  // runs always match text_
  runs_ = Parse(text);
  text_ = std::move(text);
}

std::string Text::PlainText() const {
  std::string out;
  for (const TextRun& r : runs_) {
    if (r.kind == TextRun::Kind::Text) out += r.text;
  }
  return out;
}

}  // namespace engine
