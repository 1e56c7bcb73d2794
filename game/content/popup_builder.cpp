// Sections:
//   sizes
//   interface pieces
//   upgrade rows and parts
//   recipe cards
//   the popups

#include "game/content/popup_builder.h"

#include <string>
#include <tuple>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/timed_builder.h"
#include "game/input/layer.h"
#include "game/save/save_manager.h"
#include "game/save/save_transfer.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_panel_layout.h"
#include "game/ui/ui_settings_panel.h"
#include "game/ui/ui_timed_resource_slot.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_item.h"
#include "game/ui/ui_upgrade_timed_resources.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::TextAlignment;
using engine::Vec2;

// --- sizes ---------------------------------------------------------------------------------------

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
constexpr Color kHeader{0.55f, 0.33f, 0.18f, 1.0f};
constexpr Color kCard{0.62f, 0.42f, 0.24f, 1.0f};  // dark enough for the white recipe names
constexpr Color kLocked{0.33f, 0.30f, 0.28f, 1.0f};      // dark enough for light texts to read
constexpr Color kLockedInk{0.96f, 0.93f, 0.86f, 1.0f};
constexpr Color kCookFill{0.72f, 0.38f, 0.08f, 1.0f};
constexpr Color kCookBase{0.28f, 0.17f, 0.09f, 1.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};

// --- interface pieces ----------------------------------------------------------------------------

RectTransform* UiObject(GameObject& parent, const std::string& name) {
  GameObject* obj = parent.CreateChild(name);
  obj->SetLayer(Layer::UI);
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

// The box of `parent`'s child named `name`, or none.
RectTransform* Named(GameObject& parent, const std::string& name) {
  for (const auto& child : parent.Children()) {
    if (child->Name() == name) return child->GetComponent<RectTransform>();
  }
  return nullptr;
}

// A rectangle covering its whole parent.
RectTransform* Stretched(GameObject& parent, const std::string& name) {
  RectTransform* rect = UiObject(parent, name);
  rect->Stretch();
  return rect;
}

engine::Image* Fill(RectTransform& rect, const Color& color, const std::string& sprite = {}) {
  engine::Image* image = rect.gameObject().AddComponent<engine::Image>(sprite);
  image->SetColor(color);
  return image;
}

// An image that only draws: touches go to what is under it.
engine::Image* Picture(RectTransform& rect, const Color& color, const std::string& sprite = {}) {
  engine::Image* image = Fill(rect, color, sprite);
  image->SetRaycastTarget(false);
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
  RectTransform* root = Stretched(parent, name);
  Fill(*root, kBackdrop);
  return root;
}

// The popup's body, centred on the screen: what scales in and out.
RectTransform* Panel(GameObject& root, Vec2 offset, Vec2 size) {
  RectTransform* panel = Box(root, "Panel", kCentre, offset, size);
  Fill(*panel, kPanel, "Panel");
  return panel;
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
  Label(*Stretched(rect->gameObject(), "X"), 64.0f, TextAlignment::Center, Color::White(), "X");
  return button;
}

// --- upgrade rows and parts ----------------------------------------------------------------------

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

  item->icon = Picture(*Box(row, "Icon", {0.0f, 0.5f}, {20.0f, 0.0f}, {130.0f, 130.0f}), Color::White());
  item->upgradeText = Label(*Box(row, "Name", {0.0f, 1.0f}, {170.0f, -10.0f}, {690.0f, 70.0f}), kRowNameFont,
                            TextAlignment::Left, kInk);
  item->currentValueText = Label(*Box(row, "Current", {0.0f, 0.0f}, {170.0f, 12.0f}, {400.0f, 80.0f}), kRowValueFont,
                                 TextAlignment::Left, kInk);
  item->addedValueText = Label(*Box(row, "Added", {1.0f, 0.0f}, {-24.0f, 12.0f}, {300.0f, 80.0f}), kRowValueFont,
                               TextAlignment::Right, kGain);
  return item;
}

// Where the parts that every upgrade popup has stand on its panel.
struct UpgradeLayout {
  Color titleColor;
  float rowsTop;  // below the panel's top edge
  int rows;
  Vec2 handAnchor;  // the tutorial's hand, beside what it points at
  Vec2 handOffset;
};

// The upgrade popup's parts on `panel`: the site's icon as a badge standing
// out of the panel's top edge, the title under it, the close button, the
// column of rows, the upgrade and automation buttons along the bottom edge
// and the tutorial's hand (hidden). Built after what the popup draws behind.
void UpgradeParts(UIUpgrade& popup, RectTransform& panel, const UpgradeLayout& at) {
  popup.layout = &panel;
  GameObject& body = panel.gameObject();
  popup.icon = Picture(*Box(body, "Icon", {0.5f, 1.0f}, {0.0f, 90.0f}, {180.0f, 180.0f}), Color::White());
  popup.nameText = Label(*Box(body, "Title", {0.5f, 1.0f}, {0.0f, -100.0f}, {720.0f, 110.0f}), kTitleFont,
                         TextAlignment::Center, at.titleColor);
  popup.closeButton = CloseButton(body);
  UIUpgrade* target = &popup;  // Hide is virtual: the subclass's runs
  popup.closeButton->onClick.AddListener([target] { target->Hide(); });

  RectTransform* column = Box(body, "Rows", {0.5f, 1.0f}, {0.0f, -at.rowsTop}, {880.0f, 186.0f * at.rows});
  for (int i = 0; i < at.rows; ++i) popup.items.push_back(UpgradeRow(column->gameObject(), i));

  popup.upgradeButton =
      PriceButton(body, "UpgradeButton", {0.0f, 0.0f}, {30.0f, 30.0f}, kUpgradeGreen, "UPGRADE", popup.upgradeText);
  popup.automationUpgradeButton = PriceButton(body, "AutomationButton", {1.0f, 0.0f}, {-30.0f, 30.0f},
                                              kAutomationBlue, "AUTOMATE", popup.automationUpgradeText);

  RectTransform* hand = Box(body, "OnBoardingHand", at.handAnchor, at.handOffset, {160.0f, 160.0f});
  Picture(*hand, Color::White(), "Hand");
  popup.onBoardingHand = &hand->gameObject();
  hand->gameObject().SetActive(false);
  // The hand that leads out of a popup with nothing to buy in it: left of the close button.
  RectTransform* closeHand = Box(body, "OnBoardingCloseHand", {1.0f, 1.0f}, {-140.0f, -20.0f}, {110.0f, 110.0f});
  Picture(*closeHand, Color::White(), "Hand");
  popup.onBoardingCloseHand = &closeHand->gameObject();
  closeHand->gameObject().SetActive(false);
}

// --- recipe cards --------------------------------------------------------------------------------

// The recipe cards of the building's popup, in a row under its header.
constexpr Vec2 kCardSize{300.0f, 440.0f};
constexpr float kCardSpacing = 320.0f;
constexpr float kCardsTop = 260.0f;  // below the panel's top edge
constexpr float kCardNameFont = 38.0f;

// One card: the open look (icon, name, and the "COOK" button that carries
// the waiting background, the progress fill and the two lines) over the
// locked look (dimmed icon, the name, and which automation purchase opens the
// slot: slot n opens with the building's n-th), which Init picks between.
UITimedResourceSlot* RecipeCard(GameObject& cards, int index) {
  const float x = kCardSpacing * static_cast<float>(index - 1);
  GameObject& root = Box(cards, "Recipe_" + std::to_string(index), kCentre, {x, 0.0f}, kCardSize)->gameObject();
  UITimedResourceSlot* card = root.AddComponent<UITimedResourceSlot>();
  card->index = index;

  RectTransform* openRect = Stretched(root, "Unlocked");
  Picture(*openRect, kCard);
  GameObject& open = openRect->gameObject();
  card->unlockedGo = &open;
  card->resourceIcon = Picture(*Box(open, "Icon", kCentre, {0.0f, 125.0f}, Vec2(150.0f)), Color::White());
  card->recipeNameText =
      Label(*Box(open, "Name", kCentre, {0.0f, 15.0f}, {280.0f, 70.0f}), kCardNameFont, TextAlignment::Center, kInk);
  RectTransform* cook = Box(open, "CookButton", kCentre, {0.0f, -135.0f}, {260.0f, 150.0f});
  Fill(*cook, kCookBase, "Button")->SetGreyWhenDisabled(false);
  card->button = cook->gameObject().AddComponent<engine::Button>();
  card->darkerColor = Color{1.0f, 0.94f, 0.80f, 1.0f};  // the countdown: light on the dark bar
  card->button->onClick.AddListener([card] { card->OnClick(); });
  RectTransform* waiting = Stretched(cook->gameObject(), "WaitToCook");
  Picture(*waiting, kUpgradeGreen);
  card->waitToCookBackground = &waiting->gameObject();
  card->fill = Picture(*Stretched(cook->gameObject(), "Fill"), kCookFill);
  card->fill->SetType(engine::ImageType::Filled);
  card->fill->SetFillMethod(engine::FillMethod::Horizontal);
  card->fill->SetFillOrigin(0);
  card->fill->SetFillAmount(0.0f);
  card->fill->gameObject().SetActive(false);
  card->topText = Label(*Box(cook->gameObject(), "Top", kCentre, {0.0f, 28.0f}, {250.0f, 70.0f}), 50.0f,
                        TextAlignment::Center, Color::White(), "COOK");
  card->botText = Label(*Box(cook->gameObject(), "Bottom", kCentre, {0.0f, -38.0f}, {250.0f, 50.0f}), 36.0f,
                        TextAlignment::Center, Color::White());

  RectTransform* locked = Stretched(root, "Locked");
  Picture(*locked, kLocked);
  card->lockGo = &locked->gameObject();
  card->resourceIconLock =
      Picture(*Box(locked->gameObject(), "Icon", kCentre, {0.0f, 125.0f}, Vec2(150.0f)), Color(0.6f, 0.6f, 0.6f, 1.0f));
  card->recipeNameTextLock = Label(*Box(locked->gameObject(), "Name", kCentre, {0.0f, 15.0f}, {280.0f, 70.0f}),
                                   kCardNameFont, TextAlignment::Center, kLockedInk);
  const char* opensWith = index == 1 ? "1st AUTOMATE\nunlocks this" : index == 2 ? "2nd AUTOMATE\nunlocks this" : "";
  Label(*Box(locked->gameObject(), "Caption", kCentre, {0.0f, -130.0f}, {290.0f, 120.0f}), 36.0f,
        TextAlignment::Center, Color::White(), opensWith);
  locked->gameObject().SetActive(false);
  return card;
}

}  // namespace

// --- the popups ----------------------------------------------------------------------------------

void BuildUpgradePopup(GameObject& uiRoot, UIManager& ui) {
  RectTransform* root = Backdrop(uiRoot, "UpgradePopup");
  UIUpgrade* popup = root->gameObject().AddComponent<UIUpgrade>();
  root->gameObject().AddComponent<engine::CanvasGroup>();  // lets taps through while it closes
  // The hand points at the upgrade button.
  RectTransform* panel = Panel(root->gameObject(), {0.0f, 0.0f}, {960.0f, 1440.0f});
  UpgradeParts(*popup, *panel, {kInk, 230.0f, kUpgradeRows, {0.0f, 0.0f}, {180.0f, -150.0f}});
  // Turned: a wide panel below the bar, the rows two by two, the buttons
  // beside the last one, the site's picture in the top-left corner.
  if (UIPanelLayout* turn = ui.panelLayout) {
    GameObject& body = panel->gameObject();
    turn->Add(panel, {kCentre, {0.0f, -88.0f}, {1860.0f, 860.0f}});
    turn->Add(Named(body, "Icon"), {{0.0f, 1.0f}, {30.0f, -15.0f}, {170.0f, 170.0f}});
    RectTransform* rows = Named(body, "Rows");
    turn->Add(rows, {{0.5f, 1.0f}, {0.0f, -200.0f}, {1800.0f, 186.0f * 3}});
    for (int i = 0; rows && i < kUpgradeRows; ++i) {
      const float x = i % 2 == 0 ? -455.0f : 455.0f;
      turn->Add(Named(rows->gameObject(), "Row" + std::to_string(i)),
                {{0.5f, 1.0f}, {x, -186.0f * static_cast<float>(i / 2)}, {880.0f, 170.0f}});
    }
    turn->Add(Named(body, "UpgradeButton"), {{1.0f, 0.0f}, {-490.0f, 88.0f}, {440.0f, 200.0f}});
    turn->Add(Named(body, "AutomationButton"), {{1.0f, 0.0f}, {-30.0f, 88.0f}, {440.0f, 200.0f}});
    turn->Add(Named(body, "OnBoardingHand"), {{1.0f, 0.0f}, {-780.0f, -72.0f}, {160.0f, 160.0f}});
  }
  root->gameObject().SetActive(false);
  ui.uiUpgrade = popup;
}

// The upgrade popup's parts with the building's picture across the top,
// behind the title, and the three recipe cards between it and the rows.
void BuildTimedResourcesPopup(GameObject& uiRoot, UIManager& ui) {
  RectTransform* root = Backdrop(uiRoot, "TimedResourcesPopup");
  UIUpgradeTimedResources* popup = root->gameObject().AddComponent<UIUpgradeTimedResources>();
  root->gameObject().AddComponent<engine::CanvasGroup>();  // lets taps through while it closes
  // Low enough that the icon standing out of its top stays clear of the bar.
  RectTransform* panel = Panel(root->gameObject(), {0.0f, -130.0f}, {960.0f, 1560.0f});
  GameObject& body = panel->gameObject();

  popup->topBackground = Picture(*Box(body, "Header", {0.5f, 1.0f}, {0.0f, 0.0f}, {960.0f, 240.0f}), kHeader);
  GameObject& cards = Box(body, "Recipes", {0.5f, 1.0f}, {0.0f, -kCardsTop}, {960.0f, kCardSize.y})->gameObject();
  for (int i = 0; i < TimedResourceField::SlotCount; ++i) popup->slots.push_back(RecipeCard(cards, i));

  // Four rows: the building's total and its three recipe prices. The hand
  // points at the first card's "COOK".
  constexpr float kCookCentreY = kCardsTop + kCardSize.y / 2.0f + 135.0f;
  UpgradeParts(*popup, *panel, {Color::White(), 720.0f, 4, {0.5f, 1.0f}, {-kCardSpacing, -(kCookCentreY + 70.0f)}});
  // Turned: a wide panel below the bar, the recipe cards over the buttons
  // on the left, the rows on the right, the picture in the top-left corner.
  if (UIPanelLayout* turn = ui.panelLayout) {
    constexpr float kLeft = -465.0f, kTop = 206.0f, kRowStep = 172.0f;
    turn->Add(panel, {kCentre, {0.0f, -90.0f}, {1860.0f, 890.0f}});
    turn->Add(Named(body, "Header"), {{0.5f, 1.0f}, {0.0f, 0.0f}, {1860.0f, 196.0f}});
    turn->Add(Named(body, "Icon"), {{0.0f, 1.0f}, {30.0f, -13.0f}, {170.0f, 170.0f}});
    turn->Add(Named(body, "Recipes"), {{0.5f, 1.0f}, {kLeft, -kTop}, {960.0f, kCardSize.y}});
    RectTransform* rows = Named(body, "Rows");
    turn->Add(rows, {{0.5f, 1.0f}, {465.0f, -kTop}, {880.0f, kRowStep * 4}});
    for (int i = 0; rows && i < 4; ++i) {
      turn->Add(Named(rows->gameObject(), "Row" + std::to_string(i)),
                {{0.5f, 1.0f}, {0.0f, -kRowStep * static_cast<float>(i)}, {880.0f, 164.0f}});
    }
    turn->Add(Named(body, "UpgradeButton"), {{0.0f, 0.0f}, {30.0f, 20.0f}, {440.0f, 200.0f}});
    turn->Add(Named(body, "AutomationButton"), {{0.0f, 0.0f}, {490.0f, 20.0f}, {440.0f, 200.0f}});
    turn->Add(Named(body, "OnBoardingHand"),
              {{0.5f, 1.0f}, {kLeft - kCardSpacing, -(kTop + kCardSize.y / 2.0f + 135.0f + 70.0f)}, {160.0f, 160.0f}});
  }
  popup->SetEnabled(false);
  root->gameObject().SetActive(false);
  ui.uiUpgradeTimedResource = popup;
}

void BuildOfflineRewardPopup(GameObject& uiRoot, UIManager& ui) {
  RectTransform* root = Backdrop(uiRoot, "OfflineRewardPopup");
  UIOfflineRewardPopup* popup = root->gameObject().AddComponent<UIOfflineRewardPopup>();
  popup->popup = &root->gameObject();
  popup->canvasGroup = root->gameObject().AddComponent<engine::CanvasGroup>();

  RectTransform* panel = Panel(root->gameObject(), {0.0f, 0.0f}, {900.0f, 860.0f});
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
  // Turned: a little shorter, below the bar.
  if (UIPanelLayout* turn = ui.panelLayout) turn->Add(panel, {kCentre, {0.0f, -88.0f}, {900.0f, 800.0f}});

  root->gameObject().SetActive(false);
  ui.uiOfflineRewardPopup = popup;
}

void BuildSettingsPanel(GameObject& uiRoot, UIManager& ui) {
  RectTransform* root = Backdrop(uiRoot, "SettingsPanel");
  UISettingsPanel* panel = root->gameObject().AddComponent<UISettingsPanel>();
  panel->root = &root->gameObject();
  RectTransform* body = Panel(root->gameObject(), {0.0f, 0.0f}, {860.0f, 1160.0f});
  panel->layout = body;
  GameObject& b = body->gameObject();
  Label(*Box(b, "Title", {0.5f, 1.0f}, {0.0f, -50.0f}, {700.0f, 110.0f}), kTitleFont, TextAlignment::Center, kInk,
        "Settings");
  engine::Button* close = CloseButton(b);
  close->onClick.AddListener([panel] { panel->Hide(); });

  // One wide button a row: an icon on the left, its caption beside it.
  auto row = [&](const std::string& name, float y, const Color& color, const std::string& sprite,
                 const std::string& caption) {
    RectTransform* rect = Box(b, name, {0.5f, 1.0f}, {0.0f, y}, {700.0f, 150.0f});
    Fill(*rect, color, "Button");
    engine::Button* button = rect->gameObject().AddComponent<engine::Button>();
    engine::Image* icon = Picture(*Box(rect->gameObject(), "Icon", {0.0f, 0.5f}, {30.0f, 0.0f}, Vec2(100.0f)),
                                  Color::White(), sprite);
    engine::Text* text = Label(*Box(rect->gameObject(), "Caption", {0.0f, 0.5f}, {160.0f, 0.0f}, {520.0f, 100.0f}),
                               kButtonPriceFont, TextAlignment::Left, Color::White(), caption);
    return std::tuple{button, icon, text};
  };
  auto [mute, muteIcon, muteText] = row("Mute", -200.0f, kAutomationBlue, "SoundOn", "Sound: on");
  panel->muteIcon = muteIcon;
  panel->muteText = muteText;
  mute->onClick.AddListener([panel] { panel->OnClick_Mute(); });
  auto [exportButton, exportIcon, exportText] = row("Export", -380.0f, kUpgradeGreen, "Copy", "Export");
  exportButton->onClick.AddListener([panel] { panel->OnClick_Export(); });
  auto [importButton, importIcon, importText] = row("Import", -560.0f, kHeader, "Paste", "Import");
  importButton->onClick.AddListener([panel] { panel->OnClick_Import(); });
  auto [bringBackButton, bringBackIcon, bringBackText] =
      row("BringBack", -740.0f, kAutomationBlue, "Paste", "Bring back the farm\nfrom before the import");
  bringBackButton->onClick.AddListener([panel] { panel->OnClick_BringBack(); });
  bringBackText->SetFontSize(40.0f);
  panel->bringBackRow = &bringBackButton->gameObject();
  panel->hasFarmBeforeImport = [] { return SaveManager::HasFarmBeforeImport(); };
  panel->bringBack = [](std::string* message) { return SaveManager::BringBackFarmBeforeImport(message); };
  (void)bringBackIcon;
  // The farm as it stands now (the container is the live game), and its
  // replacement by a pasted one; the save manager validates and keeps backups.
  panel->exportText = []() -> std::optional<std::string> {
    const ::SaveContainer* container = SaveManager::SaveContainer();
    if (!container) return std::nullopt;
    return ExportSaveText(*container);
  };
  panel->importNeedsConfirmation = [](std::string_view text) {
    const auto imported = DecodeSaveText(text);
    return imported && !HasPurchases(*imported);
  };
  panel->importText = [](std::string_view text, std::string* message) {
    return SaveManager::ImportSaveText(text, message);
  };
  (void)exportIcon;
  (void)exportText;
  (void)importIcon;
  (void)importText;
  Label(*Box(b, "Hint", {0.5f, 0.0f}, {0.0f, 160.0f}, {760.0f, 90.0f}), 38.0f, TextAlignment::Center, kInk,
        "Export copies your farm as text; Import reads one back.");
  panel->messageText =
      Label(*Box(b, "Message", {0.5f, 0.0f}, {0.0f, 50.0f}, {760.0f, 130.0f}), 42.0f, TextAlignment::Center, kInk);
  panel->messageText->SetRaycastTarget(false);
  // Turned: wide and below the bar, the three buttons side by side.
  if (UIPanelLayout* turn = ui.panelLayout) {
    turn->Add(body, {kCentre, {0.0f, -88.0f}, {1760.0f, 720.0f}});
    const char* rows[] = {"Mute", "Export", "Import"};
    for (int i = 0; i < 3; ++i) {
      turn->Add(Named(b, rows[i]), {{0.5f, 1.0f}, {-560.0f + 560.0f * static_cast<float>(i), -200.0f}, {520.0f, 150.0f}});
    }
    turn->Add(Named(b, "Hint"), {{0.5f, 0.0f}, {0.0f, 170.0f}, {1500.0f, 90.0f}});
    turn->Add(Named(b, "Message"), {{0.5f, 0.0f}, {0.0f, 40.0f}, {1500.0f, 130.0f}});
  }

  panel->SetEnabled(false);
  root->gameObject().SetActive(false);
  ui.settingsPanel = panel;
}

}  // namespace content
