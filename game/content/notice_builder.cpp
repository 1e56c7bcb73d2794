#include "game/content/notice_builder.h"

#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/input/layer.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_notice.h"

namespace content {

void BuildNotice(engine::RectTransform& bar, UIManager& ui) {
  engine::GameObject* holder = bar.gameObject().CreateChild("Notice");
  holder->SetLayer(Layer::UI);
  // Across the bar, so the line hanging from it takes the bar's width.
  holder->AddComponent<engine::RectTransform>()->Stretch();
  UINotice* notice = holder->AddComponent<UINotice>();

  engine::GameObject* box = holder->CreateChild("Line");
  box->SetLayer(Layer::UI);
  auto* rect = box->AddComponent<engine::RectTransform>();
  // The bar's full width, hanging from its bottom edge; UINotice sets the height.
  rect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  rect->SetPivot({0.5f, 1.0f});
  rect->SetAnchoredPosition({0.0f, 0.0f});
  rect->SetSizeDelta({0.0f, UINotice::kLineHeight + 2.0f * UINotice::kPadding});
  engine::Image* background = box->AddComponent<engine::Image>("Box");
  // It takes the taps on it (nothing under it is touched unseen) but a drag
  // that starts on it still slides the view.
  background->SetPassesDrags(true);

  engine::GameObject* label = box->CreateChild("Text");
  label->SetLayer(Layer::UI);
  auto* labelRect = label->AddComponent<engine::RectTransform>();
  labelRect->Stretch();
  labelRect->SetSizeDelta({-2.0f * UINotice::kPadding, -UINotice::kPadding});
  engine::Text* text = label->AddComponent<engine::Text>();
  text->SetFontSize(UINotice::kFontSize);
  text->SetAlignment(engine::TextAlignment::Center);
  text->SetColor(engine::Color::White());
  text->SetRaycastTarget(false);

  notice->box = box;
  notice->rect = rect;
  notice->background = background;
  notice->text = text;
  box->SetActive(false);
  ui.notice = notice;
}

}  // namespace content
