#include "game/ui/ui_notice.h"

#include <algorithm>

#include "engine/app/engine.h"
#include "engine/app/notices.h"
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
  if (engine::Engine::Current().Notices().Version() != shownVersion_) Refresh();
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
    const auto lines = 1 + std::count(notice->text.begin(), notice->text.end(), '\n');
    rect->SetSizeDelta({0.0f, static_cast<float>(lines) * kLineHeight + 2.0f * kPadding});
  }
  if (box) box->SetActive(true);
}
