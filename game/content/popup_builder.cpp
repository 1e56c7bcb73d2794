#include "game/content/popup_builder.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_item.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::TextAlignment;
using engine::Vec2;

// Sizes on the 1080 x 1920 portrait reference canvas.
constexpr int kUpgradeRows = 5;
constexpr float kTitleFont = 72.0f;
constexpr float kRowNameFont = 48.0f;
constexpr float kRowValueFont = 52.0f;
constexpr float kButtonCaptionFont = 44.0f;
constexpr float kButtonPriceFont = 60.0f;

constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kPanel{0.98f, 0.94f, 0.84f, 1.0f};
constexpr Color kRow{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kInk{0.22f, 0.16f, 0.10f, 1.0f};
constexpr Color kGain{0.15f, 0.55f, 0.15f, 1.0f};
constexpr Color kUpgradeGreen{0.30f, 0.70f, 0.25f, 1.0f};
constexpr Color kAutomationBlue{0.25f, 0.50f, 0.85f, 1.0f};
constexpr Color kCloseRed{0.85f, 0.30f, 0.25f, 1.0f};

RectTransform* UiObject(GameObject& parent, const std::string& name) {
  GameObject* obj = parent.CreateChild(name);
  obj->SetLayer(engine::LayerMask::NameToLayer("UI"));
  return obj->AddComponent<RectTransform>();
}

// A box of `size` whose pivot sits at `anchor` of the parent, moved by `offset`.
RectTransform* Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
  RectTransform* rect = UiObject(parent, name);
  rect->SetAnchors(anchor, anchor);
  rect->SetPivot(anchor);
  rect->SetAnchoredPosition(offset);
  rect->SetSizeDelta(size);
  return rect;
}

engine::Image* Fill(RectTransform& rect, const Color& color, const std::string& sprite = {}) {
  engine::Image* image = rect.gameObject().AddComponent<engine::Image>(sprite);
  image->SetColor(color);
  return image;
}

// Texts never take touches: a press on a caption belongs to what is under it.
engine::Text* Label(RectTransform& rect, float size, TextAlignment alignment, const Color& color,
                    std::string text = {}) {
  engine::Text* label = rect.gameObject().AddComponent<engine::Text>(std::move(text));
  label->SetFontSize(size);
  label->SetAlignment(alignment);
  label->SetColor(color);
  label->SetRaycastTarget(false);
  return label;
}

// A full-screen dimmed layer: the popup's root, catching every touch.
RectTransform* Backdrop(GameObject& parent, const std::string& name) {
  RectTransform* root = UiObject(parent, name);
  root->Stretch();
  Fill(*root, kBackdrop);
  return root;
}

// A coloured button with a caption over a price line.
engine::Button* PriceButton(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, const Color& color,
                            const std::string& caption, engine::Text*& price) {
  RectTransform* rect = Box(parent, name, anchor, offset, {440.0f, 200.0f});
  Fill(*rect, color, "Button");
  engine::Button* button = rect->gameObject().AddComponent<engine::Button>();
  Label(*Box(rect->gameObject(), "Caption", {0.5f, 1.0f}, {0.0f, -12.0f}, {420.0f, 70.0f}), kButtonCaptionFont,
        TextAlignment::Center, Color::White(), caption);
  price = Label(*Box(rect->gameObject(), "Price", {0.5f, 0.0f}, {0.0f, 18.0f}, {420.0f, 100.0f}), kButtonPriceFont,
                TextAlignment::Center, Color::White());
  return button;
}

engine::Button* CloseButton(GameObject& panel) {
  RectTransform* rect = Box(panel, "Close", {1.0f, 1.0f}, {-20.0f, -20.0f}, {100.0f, 100.0f});
  Fill(*rect, kCloseRed, "Close");
  engine::Button* button = rect->gameObject().AddComponent<engine::Button>();
  RectTransform* cross = UiObject(rect->gameObject(), "X");
  cross->Stretch();
  Label(*cross, 64.0f, TextAlignment::Center, Color::White(), "X");
  return button;
}

// One row: icon on the left; the line's name above its current value and the
// next level's gain.
UIUpgradeItem* UpgradeRow(GameObject& column, int index) {
  constexpr float kRowHeight = 170.0f;
  constexpr float kRowStep = 186.0f;
  RectTransform* rect =
      Box(column, "Row" + std::to_string(index), {0.5f, 1.0f}, {0.0f, -kRowStep * index}, {880.0f, kRowHeight});
  Fill(*rect, kRow)->SetRaycastTarget(false);
  GameObject& row = rect->gameObject();
  UIUpgradeItem* item = row.AddComponent<UIUpgradeItem>();

  RectTransform* icon = Box(row, "Icon", {0.0f, 0.5f}, {20.0f, 0.0f}, {130.0f, 130.0f});
  item->icon = Fill(*icon, Color::White());
  item->icon->SetRaycastTarget(false);
  item->upgradeText = Label(*Box(row, "Name", {0.0f, 1.0f}, {170.0f, -10.0f}, {690.0f, 70.0f}), kRowNameFont,
                            TextAlignment::Left, kInk);
  item->currentValueText = Label(*Box(row, "Current", {0.0f, 0.0f}, {170.0f, 12.0f}, {400.0f, 80.0f}), kRowValueFont,
                                 TextAlignment::Left, kInk);
  item->addedValueText = Label(*Box(row, "Added", {1.0f, 0.0f}, {-24.0f, 12.0f}, {300.0f, 80.0f}), kRowValueFont,
                               TextAlignment::Right, kGain);
  return item;
}

}  // namespace

void BuildUpgradePopup(GameObject& uiRoot, UIManager& ui) {
  RectTransform* root = Backdrop(uiRoot, "UpgradePopup");
  UIUpgrade* popup = root->gameObject().AddComponent<UIUpgrade>();

  RectTransform* panel = Box(root->gameObject(), "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, {960.0f, 1440.0f});
  Fill(*panel, kPanel, "Panel");
  popup->layout = panel;
  GameObject& body = panel->gameObject();

  // The site's icon as a badge standing out of the panel's top edge, the
  // title under it across the panel.
  RectTransform* icon = Box(body, "Icon", {0.5f, 1.0f}, {0.0f, 90.0f}, {180.0f, 180.0f});
  popup->icon = Fill(*icon, Color::White());
  popup->icon->SetRaycastTarget(false);
  popup->nameText = Label(*Box(body, "Title", {0.5f, 1.0f}, {0.0f, -100.0f}, {720.0f, 110.0f}), kTitleFont,
                          TextAlignment::Center, kInk);
  popup->closeButton = CloseButton(body);
  popup->closeButton->onClick.AddListener([popup] { popup->Hide(); });

  RectTransform* column = Box(body, "Rows", {0.5f, 1.0f}, {0.0f, -230.0f}, {880.0f, 186.0f * kUpgradeRows});
  for (int i = 0; i < kUpgradeRows; ++i) popup->items.push_back(UpgradeRow(column->gameObject(), i));

  popup->upgradeButton =
      PriceButton(body, "UpgradeButton", {0.0f, 0.0f}, {30.0f, 30.0f}, kUpgradeGreen, "UPGRADE", popup->upgradeText);
  popup->automationUpgradeButton = PriceButton(body, "AutomationButton", {1.0f, 0.0f}, {-30.0f, 30.0f}, kAutomationBlue,
                                               "AUTOMATE", popup->automationUpgradeText);

  // The tutorial's hand, pointing at the upgrade button.
  RectTransform* hand = Box(body, "OnBoardingHand", {0.0f, 0.0f}, {220.0f, 20.0f}, {160.0f, 160.0f});
  Fill(*hand, Color::White(), "Hand")->SetRaycastTarget(false);
  popup->onBoardingHand = &hand->gameObject();
  hand->gameObject().SetActive(false);

  root->gameObject().SetActive(false);
  ui.uiUpgrade = popup;
}

void BuildOfflineRewardPopup(GameObject& uiRoot, UIManager& ui) {
  RectTransform* root = Backdrop(uiRoot, "OfflineRewardPopup");
  UIOfflineRewardPopup* popup = root->gameObject().AddComponent<UIOfflineRewardPopup>();
  popup->popup = &root->gameObject();
  popup->canvasGroup = root->gameObject().AddComponent<engine::CanvasGroup>();

  RectTransform* panel = Box(root->gameObject(), "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 860.0f});
  Fill(*panel, kPanel, "Panel");
  panel->transform().SetLocalScale(engine::Vec3(0.0f));  // pops in from nothing
  popup->layout = panel;
  GameObject& body = panel->gameObject();

  Label(*Box(body, "Title", {0.5f, 1.0f}, {0.0f, -50.0f}, {820.0f, 110.0f}), kTitleFont, TextAlignment::Center, kInk,
        "Welcome back!");
  Label(*Box(body, "AwayCaption", {0.5f, 1.0f}, {0.0f, -190.0f}, {820.0f, 70.0f}), kRowNameFont, TextAlignment::Center,
        kInk, "Your farm worked for");
  popup->offlineDurationText =
      Label(*Box(body, "Duration", {0.5f, 1.0f}, {0.0f, -270.0f}, {820.0f, 80.0f}), 60.0f, TextAlignment::Center, kInk);
  popup->moneyRewardText =
      Label(*Box(body, "Amount", {0.5f, 1.0f}, {0.0f, -390.0f}, {820.0f, 130.0f}), 96.0f, TextAlignment::Center, kGain);

  RectTransform* collect = Box(body, "Collect", {0.5f, 0.0f}, {0.0f, 50.0f}, {520.0f, 180.0f});
  Fill(*collect, kUpgradeGreen, "Button");
  popup->collectButton = collect->gameObject().AddComponent<engine::Button>();
  RectTransform* caption = UiObject(collect->gameObject(), "Caption");
  caption->Stretch();
  Label(*caption, 64.0f, TextAlignment::Center, Color::White(), "COLLECT");
  popup->collectButton->onClick.AddListener([popup] { popup->OnClick_GetOfflineReward(); });

  root->gameObject().SetActive(false);
  ui.uiOfflineRewardPopup = popup;
}

}  // namespace content
