#include "game/ui/ui_panel_layout.h"

#include "engine/app/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

bool UIPanelLayout::Turned() { return engine::Screen::Width() > engine::Screen::Height(); }

// Upright and squarer than 9:16 (a tablet, a desktop window): scaled by the
// width, the reference would be cut at the top and bottom and the popups'
// tops would slide under the bar; scaled by the height it stays whole.
bool UIPanelLayout::Squat() {
  return static_cast<float>(engine::Screen::Width()) * 1920.0f > static_cast<float>(engine::Screen::Height()) * 1080.0f;
}

void UIPanelLayout::Add(engine::RectTransform* rect, const Place& turned) {
  if (!rect) return;
  entries_.push_back(Entry{rect, Place{rect->AnchorMin(), rect->AnchoredPosition(), rect->SizeDelta()}, turned});
  if (applied_ && turned_) Put(*rect, turned);
}

void UIPanelLayout::LateUpdate() {
  const bool turned = Turned();
  if (!applied_ || turned != turned_ || Squat() != squat_) Apply(turned);
}

void UIPanelLayout::Apply(bool turned) {
  applied_ = true;
  turned_ = turned;
  squat_ = Squat();
  if (canvas) {
    canvas->SetReferenceResolution(turned ? engine::Vec2(1920.0f, 1080.0f) : engine::Vec2(1080.0f, 1920.0f));
    canvas->SetMatchWidthOrHeight(turned || squat_ ? 1.0f : 0.0f);
  }
  for (const Entry& e : entries_) Put(*e.rect, turned ? e.turned : e.upright);
}

void UIPanelLayout::Put(engine::RectTransform& rect, const Place& place) {
  rect.SetAnchors(place.anchor, place.anchor);
  rect.SetPivot(place.anchor);
  rect.SetAnchoredPosition(place.offset);
  rect.SetSizeDelta(place.size);
}
