#include "game/content/notice_builder.h"

#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/input/layer.h"
#include "engine/ui/button.h"
#include "game/ui/ui_goal_strip.h"
#include "game/ui/ui_hud_bar.h"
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
  if (ui.goalStrip) ui.goalStrip->notice = notice;
}

void BuildGoalStrip(engine::RectTransform& bar, UIManager& ui) {
  engine::GameObject* holder = bar.gameObject().CreateChild("GoalStrip");
  holder->SetLayer(Layer::UI);
  holder->AddComponent<engine::RectTransform>()->Stretch();
  UIGoalStrip* strip = holder->AddComponent<UIGoalStrip>();

  // The bar's full width, hanging from its bottom edge, in a darker shade of the bar.
  engine::GameObject* box = holder->CreateChild("Strip");
  box->SetLayer(Layer::UI);
  auto* rect = box->AddComponent<engine::RectTransform>();
  rect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  rect->SetPivot({0.5f, 1.0f});
  rect->SetAnchoredPosition({0.0f, 0.0f});
  rect->SetSizeDelta({0.0f, UIGoalStrip::kHeightPoints});
  engine::Image* background = box->AddComponent<engine::Image>("Box");
  background->SetColor(engine::Color::FromBytes(44, 33, 23));
  background->SetPassesDrags(true);
  engine::Button* button = box->AddComponent<engine::Button>();
  button->onClick.AddListener([strip] { strip->BringIntoView(); });

  // The name and the price on one line, the money bar under it.
  engine::GameObject* label = box->CreateChild("Text");
  label->SetLayer(Layer::UI);
  auto* labelRect = label->AddComponent<engine::RectTransform>();
  labelRect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  labelRect->SetPivot({0.5f, 0.5f});
  labelRect->SetAnchoredPosition({0.0f, 4.0f});
  labelRect->SetSizeDelta({-20.0f, -12.0f});
  engine::Text* text = label->AddComponent<engine::Text>();
  text->SetFontSize(UIGoalStrip::kFontSize);
  // A long goal on a narrow phone is drawn smaller rather than wrapped onto the money bar.
  text->SetMinFitSize(UIGoalStrip::kMinFontSize);
  text->SetAlignment(engine::TextAlignment::Center);
  text->SetColor(engine::Color::White());
  text->SetRaycastTarget(false);

  engine::GameObject* track = box->CreateChild("Bar");
  track->SetLayer(Layer::UI);
  auto* trackRect = track->AddComponent<engine::RectTransform>();
  trackRect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  trackRect->SetPivot({0.5f, 0.0f});
  trackRect->SetAnchoredPosition({0.0f, 5.0f});
  trackRect->SetSizeDelta({-40.0f, 6.0f});
  engine::Image* trackImage = track->AddComponent<engine::Image>("Box");
  trackImage->SetColor(engine::Color::FromBytes(90, 72, 52));
  trackImage->SetRaycastTarget(false);
  engine::GameObject* fill = track->CreateChild("Fill");
  fill->SetLayer(Layer::UI);
  auto* fillRect = fill->AddComponent<engine::RectTransform>();
  fillRect->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
  fillRect->SetPivot({0.0f, 0.5f});
  fillRect->SetSizeDelta({0.0f, 0.0f});
  engine::Image* fillImage = fill->AddComponent<engine::Image>("Box");
  fillImage->SetColor(engine::Color::FromBytes(240, 196, 64));
  fillImage->SetRaycastTarget(false);

  strip->box = box;
  strip->label = text;
  strip->fill = fillRect;
  strip->hud = ui.hudBar;
  strip->notice = ui.notice;
  box->SetActive(false);
  ui.goalStrip = strip;
}

}  // namespace content
