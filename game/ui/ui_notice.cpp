#include "game/ui/ui_notice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/engine.h"
#include "engine/app/notices.h"
#include "engine/app/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {
// Soft backgrounds: a notice informs, it does not alarm.
engine::Color BackgroundFor(engine::NoticeSeverity severity) {
  switch (severity) {
    case engine::NoticeSeverity::Info:
      return engine::Color::FromBytes(62, 84, 104);
    case engine::NoticeSeverity::Warning:
      return engine::Color::FromBytes(120, 86, 34);
    case engine::NoticeSeverity::Error:
      return engine::Color::FromBytes(126, 52, 44);
  }
  return engine::Color::FromBytes(62, 84, 104);
}
}  // namespace

bool UINotice::IsShown() const { return box && box->ActiveSelf(); }

void UINotice::LateUpdate() {
  // A new notice, or a screen of another width (the text wraps anew).
  const int width = engine::Screen::Width();
  const float ppp = engine::Screen::PixelsPerPoint();
  if (engine::Engine::Current().Notices().Version() == shownVersion_ && width == width_ && ppp == pixelsPerPoint_) {
    return;
  }
  width_ = width;
  pixelsPerPoint_ = ppp;
  Refresh();
}

void UINotice::Refresh() {
  const engine::NoticeBoard& board = engine::Engine::Current().Notices();
  shownVersion_ = board.Version();
  const engine::NoticeBoard::Notice* notice = board.Top();
  if (!notice) {
    if (box) box->SetActive(false);
    return;
  }
  if (text) text->SetText(notice->text);
  if (background) background->SetColor(BackgroundFor(notice->severity));
  if (rect) {
    // As many lines as the text takes at this width: its own line breaks,
    // and the wrapping of a line longer than the screen is wide (a narrow
    // phone), reckoned from the face's mean glyph width.
    const float ppp = engine::Screen::PixelsPerPoint();
    const float width = static_cast<float>(engine::Screen::Width()) / (ppp > 0.0f ? ppp : 1.0f) - 2.0f * kPadding;
    const float perLine = std::max(1.0f, width / (kMeanGlyphWidth * kFontSize));
    int lines = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = notice->text.find('\n', start);
      const std::size_t length = (end == std::string::npos ? notice->text.size() : end) - start;
      lines += std::max(1, static_cast<int>(std::ceil(static_cast<float>(length) / perLine)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    rect->SetSizeDelta({0.0f, static_cast<float>(lines) * kLineHeight + 2.0f * kPadding});
  }
  if (box) box->SetActive(true);
}
