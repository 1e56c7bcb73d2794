// Sections:
//   pools
//   money changes
//   places on the screen
//   effects
//   animation

#include "game/ui/ui_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/engine.h"
#include "engine/app/screen.h"
#include "engine/camera/camera.h"
#include "engine/input/touch_source.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/farm.h"
#include "game/core/purse.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/layer.h"
#include "game/ui/ui_icon_animator.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_settings_panel.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/seller_manager.h"

namespace {

constexpr float kCoinSize = 56.0f;
constexpr float kBurstCoinSize = 40.0f;
constexpr float kBurstReach = 220.0f;
constexpr engine::Color kRisingInk{1.0f, 0.86f, 0.25f, 1.0f};
constexpr engine::Color kShadow{0.15f, 0.10f, 0.05f, 0.75f};
constexpr float kPi = 3.14159265f;

// Makes an inactive child with a centred pivot, anchored to its parent's bottom-left corner, so
// its anchored position is in plain canvas units from that corner, the space ToCanvas returns. The
// text pieces are re-anchored and switched on by Awake, since they are shown and hidden through
// their parent.
engine::RectTransform* Piece(engine::GameObject& parent, const char* name, engine::Vec2 size) {
  engine::GameObject* obj = parent.CreateChild(name);
  obj->SetLayer(Layer::UI);
  auto* rect = obj->AddComponent<engine::RectTransform>();
  rect->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta(size);
  obj->SetActive(false);
  return rect;
}

engine::Image* CoinImage(engine::RectTransform& rect) {
  auto* image = rect.gameObject().AddComponent<engine::Image>("Money");
  // Coins fly over buttons and must not take their presses.
  image->SetRaycastTarget(false);
  return image;
}

// Fast at first, then slowing to rest: 0.5 gives 0.75.
float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

}  // namespace

// --- pools -----------------------------------------------------------------------------------

void UIFeedback::Awake() {
  engine::GameObject& layer = gameObject();
  // Coins first: the amounts are drawn over them.
  for (Coin& c : coins_) CoinImage(*(c.rect = Piece(layer, "Coin", {kCoinSize, kCoinSize})));
  for (Burst& b : bursts_) {
    for (engine::RectTransform*& coin : b.coins) CoinImage(*(coin = Piece(layer, "BurstCoin", {kBurstCoinSize, kBurstCoinSize})));
  }
  for (Rising& r : rising_) {
    r.rect = Piece(layer, "Rising", {700.0f, 110.0f});
    engine::RectTransform* shadow = Piece(r.rect->gameObject(), "Shadow", {700.0f, 110.0f});
    // Centred on the rising rect, so moving, scaling or hiding that one rect carries both the
    // shadow and the amount.
    shadow->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    shadow->SetAnchoredPosition({4.0f, -5.0f});
    shadow->gameObject().SetActive(true);
    r.shadow = shadow->gameObject().AddComponent<engine::Text>();
    // Made after the shadow, so it is drawn over it.
    engine::RectTransform* front = Piece(r.rect->gameObject(), "Amount", {700.0f, 110.0f});
    front->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    front->gameObject().SetActive(true);
    r.text = front->gameObject().AddComponent<engine::Text>();
    for (engine::Text* t : {r.shadow, r.text}) {
      t->SetFontSize(76.0f);
      t->SetRaycastTarget(false);
    }
  }
}

// --- money changes ---------------------------------------------------------------------------

void UIFeedback::Watch() {
  // Update calls this again each frame until a purse exists. The money held at that moment becomes
  // the baseline, so it is not itself shown as a sale.
  Purse* game = Purse::Current();
  if (!game) return;
  watching_ = true;
  lastMoney_ = game->Money();
  moneyChanged_ = game->MoneyChanged.Subscribe([this] { OnMoneyChanged(); });
}

bool UIFeedback::PopupOpen() {
  const UIManager* ui = UIManager::Instance();
  if (!ui) return false;
  const UIUpgrade* upgrade = ui->GetUIUpgrade();
  const UIUpgrade* timed = ui->GetUIUpgradeTimedResource();
  const UIOfflineRewardPopup* reward = ui->UIOfflineReward();
  return (upgrade && upgrade->IsShown()) || (timed && timed->IsShown()) || (reward && reward->IsDisplayed()) ||
         (ui->settingsPanel && ui->settingsPanel->IsShown());
}

void UIFeedback::OnMoneyChanged() {
  const double money = Purse::Current()->Money();
  // The handler gets no amount, so the change is the difference from the money last seen: 100 to
  // 130 is a sale of 30, then 130 to 110 a purchase. lastMoney_ is updated before any branch, even
  // when nothing is shown, or the next sale would include the skipped sum.
  const double change = money - lastMoney_;
  lastMoney_ = money;
  const UIManager* ui = UIManager::Instance();
  const UIOfflineRewardPopup* reward = ui ? ui->UIOfflineReward() : nullptr;
  if (change > 0.0) {
    // The offline reward pays in pieces while its popup is up: one shower for all of them.
    if (reward && reward->IsDisplayed()) {
      ShowReward();
    } else if (!PopupOpen()) {
      ShowSale(change);
    }
  } else if (change < 0.0) {
    // Unlike a sale, a purchase is shown under an open popup too.
    ShowPurchase();
  }
}

// --- places on the screen --------------------------------------------------------------------

float UIFeedback::Scale() const {
  const UIManager* ui = UIManager::Instance();
  const auto* canvas = ui ? ui->GetComponent<engine::Canvas>() : nullptr;
  return canvas ? canvas->ScaleFactor() : 1.0f;
}

engine::Vec2 UIFeedback::ToCanvas(engine::Vec2 screen) const {
  const float s = Scale();
  // At a scale of 2, pixel (540, 960) becomes (270, 480). A scale that is not positive cannot be
  // divided by, so the point passes unchanged.
  return s > 0.0f ? screen / s : screen;
}

// Returns false and leaves `out` untouched when the counter's icon or its rect is not there;
// SendCoins then launches nothing.
bool UIFeedback::CounterCentre(engine::Vec2& out) const {
  const UIManager* ui = UIManager::Instance();
  const UIItem* money = ui ? ui->MoneyItem() : nullptr;
  const engine::Graphic* icon = money ? money->icon : nullptr;
  const auto* rect = icon ? icon->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return false;
  out = ToCanvas(rect->ScreenRect().Center());
  return true;
}

bool UIFeedback::MarketPoint(engine::Vec2& out, bool& onScreen) const {
  const Farm* farm = Farm::Current();
  const SellerManager* market = farm ? farm->GetSellerManager() : nullptr;
  const engine::Camera* camera = engine::Camera::Main();
  if (!market || !camera) return false;
  // Over the counter, where the coins of a sale show.
  const engine::Vec3 world = market->moneyFX ? market->moneyFX->transform().Position()
                                             : market->transform().Position() + engine::Vec3(0.0f, 2.5f, 0.0f);
  const engine::Vec3 screen = camera->WorldToScreenPoint(world);
  const float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
  onScreen = screen.z > 0.0f && screen.x >= 0.0f && screen.x <= w && screen.y >= 0.0f && screen.y <= h;
  // Clamped to the screen, so the coins of a market out of view start from the edge. ShowSale
  // leaves out only the "+amount" in that case.
  out = ToCanvas(engine::Vec2(std::clamp(screen.x, 0.0f, w), std::clamp(screen.y, 0.0f, h)));
  return true;
}

// --- effects ---------------------------------------------------------------------------------

void UIFeedback::ShowSale(double amount) {
  engine::Vec2 at;
  bool onScreen = false;
  if (!MarketPoint(at, onScreen)) return;
  if (onScreen) Rise(at, amount);
  SendCoins(at, kCoinsPerSale);
}

void UIFeedback::Rise(engine::Vec2 at, double amount) {
  auto free = std::find_if(rising_.begin(), rising_.end(), [](const Rising& r) { return !r.live; });
  if (free == rising_.end()) {
    // All in flight: the oldest makes way for the newest.
    free = std::max_element(rising_.begin(), rising_.end(), [](const Rising& a, const Rising& b) { return a.age < b.age; });
  }
  const std::string amountText = UtilityValueToText::FormatNumber(amount);
  free->text->SetText("+", amountText);
  free->shadow->SetText("+", amountText);
  free->from = at + engine::Vec2(0.0f, 60.0f);
  free->age = 0.0f;
  free->live = true;
  free->rect->SetAnchoredPosition(free->from);
  // A reused entry may still carry the alpha its last fade left; setting both colours starts it at
  // full strength.
  free->text->SetColor(kRisingInk);
  free->shadow->SetColor(kShadow);
  free->rect->gameObject().SetActive(true);
}

void UIFeedback::ShowReward() {
  // Set by the first piece and cleared in Update, so further pieces before the next Update add no
  // second shower. The amount shown is the popup's whole reward, not the change that triggered it.
  // OnMoneyChanged has already found the manager and the popup, hence no null checks on them here.
  if (rewardShownThisFrame_) return;
  rewardShownThisFrame_ = true;
  const UIOfflineRewardPopup* reward = UIManager::Instance()->UIOfflineReward();
  const auto* rect = reward->collectButton ? reward->collectButton->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  // The whole reward over the button, and its coins to the counter.
  const engine::Vec2 at = ToCanvas(rect->ScreenRect().Center());
  Rise(at, reward->Reward());
  SendCoins(at, kCoinsPerReward);
}

void UIFeedback::ShowPurchase() {
  if (!engine::Engine::HasCurrent()) return;
  auto free = std::find_if(bursts_.begin(), bursts_.end(), [](const Burst& b) { return !b.live; });
  // With all the bursts still showing, this one is dropped.
  if (free == bursts_.end()) return;
  // Where the finger pressed the button that bought it.
  free->at = ToCanvas(engine::Engine::Current().Touch().PointerPosition());
  free->age = 0.0f;
  free->live = true;
  for (engine::RectTransform* coin : free->coins) {
    coin->SetAnchoredPosition(free->at);
    coin->gameObject().SetActive(true);
  }
}

void UIFeedback::SendCoins(engine::Vec2 from, int count) {
  engine::Vec2 to;
  if (!CounterCentre(to)) return;
  int sent = 0;
  for (Coin& c : coins_) {
    // Coins in flight are passed over. The pool of 24 holds six sales of 4 at once; with fewer
    // free than asked for, only those are sent.
    if (c.live) continue;
    // A small fan around the start, each coin a moment after the one before.
    const float spread = static_cast<float>(sent - (count - 1) * 0.5f);
    // For 4 coins the spread runs -1.5, -0.5, 0.5, 1.5, giving x offsets of -51, -17, 17, 51 and y
    // offsets of -18, -6, -6, -18: the outer coins start lower.
    c.from = from + engine::Vec2(spread * 34.0f, std::fabs(spread) * -12.0f);
    c.to = to;
    // A negative age is the wait: the first coin starts at 0, the fourth at -0.21 seconds, and
    // Update moves a coin only once its age reaches 0.
    c.age = -kCoinStagger * static_cast<float>(sent);
    c.live = true;
    // Only the last coin of the full count punches the counter's icon, so a shower punches it at
    // most once.
    c.lands = sent == count - 1;
    c.rect->SetAnchoredPosition(c.from);
    // The coin is active while it waits, so zero scale is what keeps it unseen until Update sizes
    // it.
    c.rect->transform().SetLocalScale(engine::Vec3(0.0f));
    c.rect->gameObject().SetActive(true);
    if (++sent == count) break;
  }
}

// --- animation -------------------------------------------------------------------------------

void UIFeedback::Update() {
  if (!watching_) Watch();
  rewardShownThisFrame_ = false;
  const float dt = engine::Time::DeltaTime();
  for (Rising& r : rising_) {
    if (!r.live) continue;
    r.age += dt;
    if (r.age >= kRisingTime) {
      r.live = false;
      r.rect->gameObject().SetActive(false);
      continue;
    }
    const float t = r.age / kRisingTime;
    r.rect->SetAnchoredPosition(r.from + engine::Vec2(0.0f, EaseOut(t) * kRisingHeight));
    // A quick pop to full size, then a fade over the last third.
    const float pop = std::min(1.0f, r.age / 0.12f);
    r.rect->transform().SetLocalScale(engine::Vec3(0.6f + 0.4f * pop, 0.6f + 0.4f * pop, 1.0f));
    // Opaque for the first 0.79 of the 1.2 seconds, then falling evenly: at t = 0.83 it is 0.17 /
    // 0.34 = 0.5.
    const float alpha = t < 0.66f ? 1.0f : std::max(0.0f, (1.0f - t) / 0.34f);
    r.text->SetAlpha(alpha);
    // Scaled by the shadow's own alpha, so it stays fainter than the text throughout: 0.375 when
    // the text is at 0.5.
    r.shadow->SetAlpha(alpha * kShadow.a);
  }
  for (Coin& c : coins_) {
    if (!c.live) continue;
    c.age += dt;
    if (c.age < 0.0f) continue;
    if (c.age >= kCoinTime) {
      c.live = false;
      c.rect->gameObject().SetActive(false);
      if (c.lands) {
        const UIManager* ui = UIManager::Instance();
        if (ui && ui->MoneyItem() && ui->MoneyItem()->IconAnimator()) ui->MoneyItem()->IconAnimator()->AnimateIcon(true);
      }
      continue;
    }
    // Up and over in an arc, faster towards the counter.
    const float t = c.age / kCoinTime;
    // Eases at both ends: t = 0.25 gives about 0.16, 0.5 gives 0.5.
    const float e = t * t * (3.0f - 2.0f * t);
    // The middle point of a quadratic Bezier curve, up and to the left of the straight line. It
    // weighs one half at e = 0.5, so the path passes 60 units left of and 80 above the midpoint.
    const engine::Vec2 control = (c.from + c.to) * 0.5f + engine::Vec2(-120.0f, 160.0f);
    const engine::Vec2 p = (1.0f - e) * (1.0f - e) * c.from + 2.0f * (1.0f - e) * e * control + e * e * c.to;
    c.rect->SetAnchoredPosition(p);
    // Grows to full size in the first 0.1 seconds while shrinking along the way, to reach the
    // counter at 0.65.
    const float size = std::min(1.0f, c.age / 0.1f) * (1.0f - 0.35f * e);
    c.rect->transform().SetLocalScale(engine::Vec3(size, size, 1.0f));
  }
  for (Burst& b : bursts_) {
    if (!b.live) continue;
    b.age += dt;
    if (b.age >= kBurstTime) {
      b.live = false;
      for (engine::RectTransform* coin : b.coins) coin->gameObject().SetActive(false);
      continue;
    }
    const float t = b.age / kBurstTime;
    const float reach = EaseOut(t) * kBurstReach;
    for (int i = 0; i < kBurstCoins; ++i) {
      // The 8 coins stand 45 degrees apart. The added quarter step turns the ring by 11.25
      // degrees, so no coin flies straight along an axis.
      const float angle = 2.0f * kPi * (static_cast<float>(i) + 0.25f) / kBurstCoins;
      engine::RectTransform* coin = b.coins[static_cast<std::size_t>(i)];
      coin->SetAnchoredPosition(b.at + engine::Vec2(std::cos(angle), std::sin(angle)) * reach);
      // Shrinks late: at half time a coin is still at 0.75 of its size and has already covered 165
      // of the 220 units.
      const float size = 1.0f - t * t;
      coin->transform().SetLocalScale(engine::Vec3(size, size, 1.0f));
    }
  }
}

// Includes coins still waiting for their turn, since SendCoins marks them live at launch.
int UIFeedback::CoinsInFlight() const {
  return static_cast<int>(std::count_if(coins_.begin(), coins_.end(), [](const Coin& c) { return c.live; }));
}

int UIFeedback::BurstsShowing() const {
  return static_cast<int>(std::count_if(bursts_.begin(), bursts_.end(), [](const Burst& b) { return b.live; }));
}
