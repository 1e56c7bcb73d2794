// Sections:
//   the clock
//   the game, its frames and touches
//   scrolling and taps
//   state
//   scripts
//   the command line
//   the tutorial's hand

#include "apps/sim/sim_driver.h"

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <limits>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/sim/bots/bot.h"
#include "apps/sim/sim_targets.h"
#include "engine/app/application.h"
#include "engine/audio/sounds.h"
#include "engine/app/screen.h"
#include "engine/camera/camera.h"
#include "engine/storage/file_util.h"
#include "engine/time/time.h"
#include "engine/input/touch_source.h"
#include "engine/ui/text.h"
#include "game/core/farm.h"
#include "game/core/farm_sign.h"
#include "game/ui/ui_farm_switcher.h"
#include "game/input/camera_controller.h"
#include "game/input/world_button.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_goal_strip.h"
#include "game/ui/ui_notice.h"
#include "game/core/game_manager.h"
#include "game/save/save_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "engine/ui/button.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_timed_resource_slot.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_item.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/barn.h"
#include "game/workers/cook.h"
#include "game/workers/farmer.h"
#include "game/workers/seller.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

namespace sim {

// --- the clock -----------------------------------------------------------------------------------

namespace {
// The date `seconds` after `start`, or nothing outside years 1 to 9999.
std::optional<engine::DateTime> Offset(engine::DateTime start, double seconds) {
  // The sum is formed in floating point so that a far offset can be compared with the limits
  // first; converting an out-of-range double to a 64-bit integer would be undefined behaviour.
  const double ticks = static_cast<double>(start.ticks) + seconds * static_cast<double>(engine::DateTime::TicksPerSecond);
  // Written as a negated test so that a NaN, which fails every comparison, is refused along with
  // dates before tick 0.
  if (!(ticks >= 0.0) || ticks > static_cast<double>(LatestDate().ticks)) return std::nullopt;
  return engine::DateTime::FromTicks(static_cast<std::int64_t>(ticks));
}
}  // namespace

namespace {
// Works the date out afresh from the start, the engine's real time and the scripted offset, so no
// running total has to be kept in step with the frames. With 10 s of real time and an offset of
// 3600 s, the result is the start plus 3610 s.
engine::DateTime Moved(engine::DateTime start, double offset) {
  // Sim builds the clock before the engine, so the clock may be read while no engine is current;
  // real time then counts as 0.
  const double real = engine::Engine::HasCurrent() ? engine::Time::RealtimeSinceStartup() : 0.0;
  if (const auto date = Offset(start, real + offset)) return *date;
  // Reached only when the date falls outside the range. The sign of the total shift tells which
  // end was passed, and the clock stands still at that end.
  return real + offset < 0.0 ? engine::DateTime::FromTicks(0) : LatestDate();
}
}  // namespace

// Both readings add the same offset_, so a jump moves local time and UTC together and their
// distance stays as set at the start, unless one of them is held at an end of the range.
engine::DateTime SimClock::Now() { return Moved(start_, offset_); }
engine::DateTime SimClock::UtcNow() { return Moved(startUtc_, offset_); }

// Tests the whole shift, frames' real time included, before offset_ changes, so a refused jump
// leaves the clock as it was. Negative seconds move it back. The test uses the local start date
// only; a UTC reading that passes an end is held there by Moved.
bool SimClock::Advance(double seconds) {
  const double real = engine::Engine::HasCurrent() ? engine::Time::RealtimeSinceStartup() : 0.0;
  // An infinite or NaN step must not get into offset_, since every later sum would then be
  // infinite or NaN too.
  if (!std::isfinite(seconds) || !Offset(start_, real + offset_ + seconds)) return false;
  offset_ += seconds;
  return true;
}

// --- the game, its frames and touches ------------------------------------------------------------

Sim::Sim(SimOptions options, const content::GameSetup& setup) : options_(std::move(options)) {
  // Resolved in options_ itself rather than only in the engine's options, so that Options()
  // reports the folder in use.
  if (options_.dataDir.empty()) options_.dataDir = engine::files::DefaultDataDir();
  engine::EngineOptions eo;
  eo.seed = options_.seed;
  eo.dataDir = options_.dataDir;
  engine::SystemWallClock device;
  // A scripted start gives the local date, and UTC is found by taking the zone's lead away: 12:00
  // with utcOffset 7200 is 10:00 UTC. Without one, both dates come from the device and utcOffset
  // plays no part.
  auto clock = options_.clock ? std::make_unique<SimClock>(*options_.clock, options_.clock->AddSeconds(-options_.utcOffset))
                              : std::make_unique<SimClock>(device.Now(), device.UtcNow());
  // The plain pointer is taken before ownership moves into the engine's options. Sim uses it to
  // move the clock but must not delete it, and it must not be used once engine_ has been
  // destroyed.
  clock_ = clock.get();
  eo.wallClock = std::move(clock);
  engine_ = std::make_unique<engine::Engine>(std::move(eo));
  // Screen size and density are set before CreateGame, so anything that reads them while the scene
  // is being built sees the requested screen.
  engine::Screen::SetSize(options_.screenWidth, options_.screenHeight);
  engine::Screen::SetPixelsPerPoint(options_.pixelsPerPoint);
  content::GameSetup s = setup;
  // Either side can ask to skip the onboarding; leaving the option false does not undo a setup
  // that already skips it.
  s.skipOnboarding = s.skipOnboarding || options_.skipOnboarding;
  content::CreateGame(engine_->GetScene(), s);
}

Sim::~Sim() = default;

// Waits, touches, drags and camera settling all reach the engine through this method, so the save
// request follows each of their frames too.
void Sim::Frame(float dt) {
  engine_->Frame(dt);
  if (options_.requestSaves) SaveManager::RequestSave();
}

// A count of zero or less runs nothing.
void Sim::Frames(std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) Frame(options_.dt);
}

void Sim::Wait(double seconds) {
  // The negated test also turns away NaN, which would otherwise reach the frame count.
  if (!(seconds > 0)) return;
  // Whole frames, never more than a script line may ask for.
  const double frames = std::min(FramesFor(seconds, options_.dt), static_cast<double>(MaxScriptFrames));
  // The limit was applied while the count was still a double, so the cast cannot overflow however
  // long the wait.
  Frames(static_cast<std::int64_t>(frames));
}

void Sim::Pause() { engine_->Pause(true); }
void Sim::Resume() { engine_->Pause(false); }
void Sim::Quit() {
  // A script may end with its own quit and RunScript then calls Quit again; the flag lets the
  // engine see only the first. RunScript also reads it to stop taking lines.
  if (quit_) return;
  quit_ = true;
  engine_->Quit();
}

// The event is fed before the frame runs, so that frame is the one to process it. One event per
// frame keeps a press and its release in separate frames.
void Sim::Touch(engine::TouchEventKind kind, engine::Vec2 point) {
  engine_->Touch().Feed(kind, point);
  Frames(1);
}

// Takes frames + 2 frames in all: the press, the moves and the release. With 4 frames from y 0 to
// y 100, the moves land at 25, 50, 75 and 100, and the finger lifts at 100. With 0 frames the
// loop, and so its division, is skipped and the finger goes down at one point and up at the other.
void Sim::Drag(engine::Vec2 from, engine::Vec2 to, int frames) {
  Touch(engine::TouchEventKind::Down, from);
  for (int i = 1; i <= frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    Touch(engine::TouchEventKind::Move, from + (to - from) * t);
  }
  Touch(engine::TouchEventKind::Up, to);
}

// --- scrolling and taps --------------------------------------------------------------------------

namespace {

// Where a scripted finger aims. The view slides only along the farm, which
// runs up a portrait screen and across a landscape one, so a drag can bring a
// point clear of the edges at the line's two ends but never moves it across
// the line: there it is enough that the point lies on the screen, a little in
// from the edge. On a tall phone (19.5:9) the view is narrower and the truck
// stands near the right edge.
constexpr float kAlongMargin = 0.15f;   // of the screen along the line, at both ends
constexpr float kAcrossMargin = 0.01f;  // of the screen across it, at both sides

// Without a camera controller the line counts as running up the screen, which matches the upright
// axis ScrollTo falls back on.
bool LineAcross() {
  const CameraController* camera = CameraController::Instance();
  return camera && camera->LineAcross();
}

// Measures along the farm's line: y on a portrait screen, x on a landscape one. At 1080x1920 the
// point must lie between y 288 and y 1632.
bool AlongInside(const engine::Vec3& screen) {
  const bool across = LineAcross();
  const float span = static_cast<float>(across ? engine::Screen::Width() : engine::Screen::Height());
  const float at = across ? screen.x : screen.y;
  return at >= kAlongMargin * span && at <= (1.0f - kAlongMargin) * span;
}

// The counterpart for the other screen direction, with the much narrower margin: at 1080x1920, x
// from 10.8 to 1069.2.
bool AcrossInside(const engine::Vec3& screen) {
  const bool across = LineAcross();
  const float span = static_cast<float>(across ? engine::Screen::Height() : engine::Screen::Width());
  const float at = across ? screen.y : screen.x;
  return at >= kAcrossMargin * span && at <= (1.0f - kAcrossMargin) * span;
}

// Depth is tested as well, because a point behind the camera can still project to x and y values
// that lie within the screen.
bool WellInside(const engine::Vec3& screen) { return screen.z > 0.0f && AlongInside(screen) && AcrossInside(screen); }

}  // namespace

// Runs at least one frame, then stops at the first one that leaves the target's x exactly
// unchanged. Without a camera target it runs none.
void Sim::SettleCamera() {
  CameraController* camera = CameraController::Instance();
  if (!camera || !camera->CameraTarget()) return;
  // The cap ends the wait even if the target never rests: 600 frames are 10 seconds of game time
  // at the default dt.
  for (int i = 0; i < 600; ++i) {
    const float before = camera->CameraTarget()->Position().x;
    Frames(1);
    if (camera->CameraTarget()->Position().x == before) return;
  }
}

// Works by trial: drag, let the view settle, measure where the point went, and repeat. It needs no
// knowledge of how far the view slides per pixel of finger travel. Real frames pass meanwhile, so
// the game moves on, and on failure the view stays where the last drag left it.
bool Sim::ScrollTo(const engine::Vec3& world, std::string& error) {
  const engine::Camera* camera = engine::Camera::Main();
  // The comma expression fills in the error and then yields false.
  if (!camera) return error = "no camera", false;
  // A point beside the line stays there whatever the view does.
  if (const engine::Vec3 at = camera->WorldToScreenPoint(world); !AcrossInside(at)) {
    error = "the target lies beside the screen (at " + std::to_string(static_cast<int>(at.x)) + ", " +
            std::to_string(static_cast<int>(at.y)) + " of " + std::to_string(engine::Screen::Width()) + "x" +
            std::to_string(engine::Screen::Height()) + " pixels), where sliding the view cannot bring it";
    return false;
  }
  const CameraController* controller = CameraController::Instance();
  // The line runs up a portrait screen and across a landscape one: a drag
  // along it slides the view along the line.
  const engine::Vec2 axis = controller ? controller->LineAxis() : engine::Vec2(0.0f, 1.0f);
  // The dot product picks the screen side that the axis runs along: an axis of (0, 1) gives the
  // height, (1, 0) the width.
  const float span = glm::dot(axis, engine::Vec2(static_cast<float>(engine::Screen::Width()),
                                                   static_cast<float>(engine::Screen::Height())));
  const engine::Vec2 centre(static_cast<float>(engine::Screen::Width()) * 0.5f,
                            static_cast<float>(engine::Screen::Height()) * 0.5f);
  // Signed pixels from the screen's centre along the line; zero means the point is level with the
  // middle.
  const auto along = [&](const engine::Vec3& p) { return glm::dot(engine::Vec2(p) - centre, axis); };
  // The finger moves the way that brings the point to the middle; if the view
  // went the other way, the next drag goes the other way.
  float sign = -1.0f;
  for (int attempt = 0; attempt < 24; ++attempt) {
    const engine::Vec3 before = camera->WorldToScreenPoint(world);
    if (WellInside(before)) return true;
    // The finger travels as far as the point is off centre, up to 35% of the screen. At height
    // 1920, a point at y 2400 is 1440 above the middle; the travel is held to -672, so the finger
    // goes from y 1296 down to y 624. Splitting it evenly about the centre keeps both ends on the
    // screen.
    const float offset = std::clamp(sign * along(before), -0.35f * span, 0.35f * span);
    const engine::Vec2 from = centre - axis * (offset * 0.5f);
    const engine::Vec2 to = centre + axis * (offset * 0.5f);
    Touch(engine::TouchEventKind::Down, from);
    for (int i = 1; i <= 12; ++i) Touch(engine::TouchEventKind::Move, from + (to - from) * (static_cast<float>(i) / 12));
    Touch(engine::TouchEventKind::Move, to);  // held still: the lift starts no glide
    Touch(engine::TouchEventKind::Up, to);
    // The next measurement has to wait for the view to rest, or leftover motion would be mistaken
    // for the effect of the drag.
    SettleCamera();
    const engine::Vec3 after = camera->WorldToScreenPoint(world);
    // Compares distances without their sign, so a drag that overshoots the middle but ends nearer
    // to it still counts as the right way.
    if (std::abs(along(after)) > std::abs(along(before))) sign = -sign;
    // An unmoved point ends the search only from the fourth drag on; the first three may have no
    // effect without giving up.
    if (along(after) == along(before) && attempt > 2) break;  // held at the end of the farm
  }
  // Needed after the loop because its own test comes before each drag, so the result of the last
  // one has not been judged yet.
  if (WellInside(camera->WorldToScreenPoint(world))) return true;
  error = "cannot bring the target on screen: the view stops at the end of the farm before it";
  return false;
}

// Resolves the name to a place, brings that place into view if need be, then presses and releases
// there in two frames. Failures of ResolveTarget and ScrollTo pass on their own message through
// error.
bool Sim::Tap(const std::vector<std::string>& target, std::string& error) {
  auto resolved = ResolveTarget(target, error);
  if (!resolved) return false;
  // Such a target already carries its screen position, so no scrolling or projection is needed.
  if (resolved->onScreen) {
    Touch(engine::TouchEventKind::Down, resolved->screen);
    Touch(engine::TouchEventKind::Up, resolved->screen);
    return true;
  }
  if (!ScrollTo(resolved->world, error)) return false;
  // The scroll may have taken time: aim at where the target is now.
  resolved = ResolveTarget(target, error);
  // The target can be gone after the frames spent scrolling, even though it was found at first.
  if (!resolved) return false;
  // The camera needs no null test here, since ScrollTo has just succeeded and it fails without
  // one.
  const engine::Vec3 p = engine::Camera::Main()->WorldToScreenPoint(resolved->world);
  Touch(engine::TouchEventKind::Down, {p.x, p.y});
  Touch(engine::TouchEventKind::Up, {p.x, p.y});
  return true;
}

// --- state ---------------------------------------------------------------------------------------

namespace {

const char* StateName(Worker::WorkerBehaviourType state) {
  switch (state) {
    case Worker::WorkerBehaviourType::Stocking:
      return "Stocking";
    case Worker::WorkerBehaviourType::Collecting:
      return "Collecting";
    case Worker::WorkerBehaviourType::Moving:
      return "Moving";
    case Worker::WorkerBehaviourType::Waiting:
      return "Waiting";
  }
  // Reached only by a value outside the listed states, which is reported as waiting.
  return "Waiting";
}

// The scale sets the decimals kept: 1e4 keeps four, and 100 keeps two, so 12.3456 becomes 12.35.
double Rounded(double v, double scale = 1e4) { return std::round(v * scale) / scale; }

std::string TextOf(const engine::Text* text) { return text ? text->GetText() : std::string(); }

// A missing button reads as not interactable and a missing text as an empty string, so the JSON
// keeps both keys in either case.
nlohmann::ordered_json ButtonState(const engine::Button* button, const engine::Text* text) {
  return {{"text", TextOf(text)}, {"interactable", button && button->Interactable()}};
}

// A template because the two popups hold rows of different types; a row needs only a gameObject()
// and the three text members read below.
template <class Row>
nlohmann::ordered_json Rows(const std::vector<Row*>& rows) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Row* row : rows) {
    // Rows that are null or hidden are left out, so a position in the output need not match the
    // position in the popup's own list.
    if (!row || !row->gameObject().ActiveInHierarchy()) continue;
    out.push_back({{"name", TextOf(row->upgradeText)},
                   {"current", TextOf(row->currentValueText)},
                   {"added", TextOf(row->addedValueText)}});
  }
  return out;
}

const char* LookName(UITimedResourceSlot::Look look) {
  switch (look) {
    case UITimedResourceSlot::Look::None:
      return "None";
    case UITimedResourceSlot::Look::Locked:
      return "Locked";
    case UITimedResourceSlot::Look::Idle:
      return "Idle";
    case UITimedResourceSlot::Look::Cooking:
      return "Cooking";
  }
  return "None";
}

// The open popup: what its title, rows and buttons read.
nlohmann::ordered_json PopupState() {
  // The upgrade popup is asked first, so it alone is reported if both are shown. With neither open
  // the result is JSON null.
  UIManager* ui = UIManager::Instance();
  if (!ui) return nullptr;
  if (const UIUpgrade* up = ui->GetUIUpgrade(); up && up->IsShown()) {
    return {{"kind", "upgrade"},
            {"title", TextOf(up->nameText)},
            {"rows", Rows(up->items)},
            {"upgrade", ButtonState(up->upgradeButton, up->upgradeText)},
            {"automation", ButtonState(up->automationUpgradeButton, up->automationUpgradeText)}};
  }
  if (const UIUpgradeTimedResources* timed = ui->GetUIUpgradeTimedResource(); timed && timed->IsShown()) {
    nlohmann::ordered_json cards = nlohmann::ordered_json::array();
    for (const UITimedResourceSlot* card : timed->slots) {
      cards.push_back({{"look", LookName(card->CurrentLook())},
                       {"top", card->TopText()},
                       {"bottom", card->BotText()},
                       {"fill", Rounded(card->FillAmount())}});
    }
    return {{"kind", "timed"},
            {"title", TextOf(timed->nameText)},
            {"rows", Rows(timed->items)},
            {"upgrade", ButtonState(timed->upgradeButton, timed->upgradeText)},
            {"automation", ButtonState(timed->automationUpgradeButton, timed->automationUpgradeText)},
            {"cards", std::move(cards)}};
  }
  return nullptr;
}


}  // namespace

// Gathers the state from the game's singletons and falls back to plain defaults where one is
// absent. Keys keep the order in which they are set here. Although const, it takes the list of
// played sounds, so a second call without frames between reports none of them again.
nlohmann::ordered_json Sim::State() const {
  nlohmann::ordered_json s;
  s["t"] = std::round(engine::Time::GameTime() * 1e6) / 1e6;
  GameManager* gm = GameManager::Instance();
  const SaveContainer* container = SaveManager::SaveContainer();
  s["money"] = gm ? gm->Money() : 0.0;
  s["gameState"] = gm && gm->CurrentState() == GameState::Gameplay ? "Gameplay" : "None";
  s["farmIndex"] = container ? container->progression.currentFarmIndex : 0;
  s["onboardingStep"] = container ? container->progression.onBoardingStep : 0;
  s["isFirstLaunch"] = container ? container->isFirstLaunch : true;
  // Every farm of the game: whether it can be played (bought) and when it was left, if it was.
  nlohmann::ordered_json farms = nlohmann::ordered_json::array();
  // The test of gm inside the condition leaves the list empty when there is no game manager.
  for (int i = 0; gm && i < gm->FarmCount(); ++i) {
    nlohmann::ordered_json f;
    f["index"] = i;
    f["bought"] = gm->FarmOpen(i);
    // The save may hold fewer farm entries than the game has farms, so the index is checked before
    // it is used; a farm without an entry counts as not left.
    const bool left = container && static_cast<std::size_t>(i) < container->progression.farmsData.size() &&
                      container->progression.farmsData[static_cast<std::size_t>(i)].leftDateTime.has_value();
    f["away"] = left;
    farms.push_back(f);
  }
  s["farms"] = farms;
  const FarmSign* sign = Farm::Current() ? Farm::Current()->gameObject().GetComponentInChildren<FarmSign>(true) : nullptr;
  if (sign) {
    s["sign"] = {{"shown", sign->IsShown()}, {"price", sign->price}, {"bought", sign->NextFarmBought()},
                 {"nextFarm", sign->nextFarm}};
  } else {
    s["sign"] = nullptr;
  }
  const UIFarmSwitcher* switcher = UIManager::Instance() ? UIManager::Instance()->farmSwitcher : nullptr;
  // A negative target becomes null. Both branches are wrapped because a conditional expression
  // needs one common type.
  s["switcher"] = switcher && switcher->Target() >= 0 ? nlohmann::ordered_json(switcher->Target()) : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json sites = nlohmann::ordered_json::array();
  if (Farm* farm = Farm::Current()) {
    for (const Field* f : farm->Fields()) {
      nlohmann::ordered_json site;
      site["index"] = f->Index();
      // Whatever is not a FarmField is labelled timed; the slots and cooks further down are added
      // only when the cast to TimedResourceField succeeds.
      site["kind"] = dynamic_cast<const FarmField*>(f) ? "crop" : "timed";
      site["name"] = f->Name();
      site["bought"] = f->IsUnlocked();
      site["automated"] = f->IsAutomatized();
      site["level"] = f->UpgradeLevel();
      site["stock"] = f->CurrentStockValue();
      // What a tap can reach: the tutorial may hide the whole label.
      site["unlockShown"] = f->UnlockButtonShown() && f->ui && f->ui->unlockButton &&
                            f->ui->unlockButton->gameObject().ActiveInHierarchy();
      if (const auto* crop = dynamic_cast<const FarmField*>(f)) {
        site["plotsOpen"] = crop->PlotsUnlocked();
        site["upgradePrice"] = crop->GetUpgradePrice();
        nlohmann::ordered_json farmers = nlohmann::ordered_json::array();
        for (const Farmer* farmer : crop->Farmers()) {
          farmers.push_back({{"state", StateName(farmer->WorkerBehaviour())}, {"carried", farmer->CurrentStockValue()}});
        }
        site["farmers"] = std::move(farmers);
      } else if (const auto* building = dynamic_cast<const TimedResourceField*>(f)) {
        nlohmann::ordered_json slots = nlohmann::ordered_json::array();
        // One index serves both the ovens and the recipe queries, so there is one entry per oven,
        // locked ones included.
        for (int i = 0; i < static_cast<int>(building->ovens.size()); ++i) {
          const bool preparing = building->IsRecipePreparing(i);
          slots.push_back({{"unlocked", building->IsRecipeUnlocked(i)},
                           {"automated", building->IsRecipeAutomated(i)},
                           {"preparing", preparing},
                           {"remaining", preparing ? Rounded(building->GetRemainingTimeForRecipe(i), 100) : 0.0}});
        }
        site["slots"] = std::move(slots);
        nlohmann::ordered_json cooks = nlohmann::ordered_json::array();
        for (const Cook* cook : building->Cooks()) {
          cooks.push_back({{"state", StateName(cook->WorkerBehaviour())}, {"carried", cook->CurrentStockValue()}});
        }
        site["cooks"] = std::move(cooks);
      }
      sites.push_back(std::move(site));
    }
  }
  s["sites"] = std::move(sites);
  if (Farm* farm = Farm::Current()) {
    // Barn, truck and market are left out altogether when absent, unlike the sign or the popup,
    // which become null. A reader has to test for the key.
    if (const Barn* barn = farm->GetBarn()) {
      s["barn"] = {{"level", barn->UpgradeLevel()},
                   {"automated", barn->IsAutomatized()},
                   {"load", barn->CurrentLoad()},
                   {"truckCapacity", barn->CurrentMaxLoad()},
                   {"upgradePrice", barn->GetUpgradePrice()}};
    }
    if (const Truck* truck = farm->GetTruck()) {
      const engine::Vec3 p = truck->transform().Position();
      s["truck"] = {{"driving", truck->IsDriving()},
                    {"load", truck->CurrentCapacity()},
                    {"x", Rounded(p.x)},
                    {"z", Rounded(p.z)}};
    }
    if (const SellerManager* market = farm->GetSellerManager()) {
      nlohmann::ordered_json sellers = nlohmann::ordered_json::array();
      for (const Seller* seller : market->Sellers()) {
        sellers.push_back({{"state", StateName(seller->WorkerBehaviour())}, {"load", seller->CurrentStockValue()}});
      }
      s["market"] = {{"level", market->UpgradeLevel()},
                     {"automated", market->IsAutomatized()},
                     {"sellerMaxLoad", market->CurrentSellerMaxLoad()},
                     {"upgradePrice", market->GetUpgradePrice()},
                     {"sellers", std::move(sellers)},
                     {"customersOut", market->CustomersOut()}};
    }
  }
  if (CameraController* camera = CameraController::Instance(); camera && camera->CameraTarget()) {
    s["cameraTargetX"] = std::round(camera->CameraTarget()->Position().x * 1e4) / 1e4;
  }
  s["popup"] = PopupState();
  const std::string hand = HandTargetName();
  s["handTarget"] = hand.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(hand);
  UIManager* ui = UIManager::Instance();
  if (const UIOfflineRewardPopup* reward = ui ? ui->UIOfflineReward() : nullptr) {
    s["offlineReward"] = {{"shown", reward->IsShown()},
                          {"amount", TextOf(reward->moneyRewardText)},
                          {"duration", TextOf(reward->offlineDurationText)}};
  }
  s["moneyText"] = ui && ui->MoneyItem() && ui->MoneyItem()->countText ? ui->MoneyItem()->countText->GetText() : "";
  // The notice under the bar (saving does not work ...): what the board
  // holds on top, and whether the line shows it on screen.
  if (const engine::NoticeBoard::Notice* notice = engine_->Notices().Top()) {
    s["saveNotice"] = {{"cause", notice->cause},
                       {"text", notice->text},
                       {"severity", engine::NoticeBoard::Name(notice->severity)},
                       {"shown", ui && ui->notice && ui->notice->IsShown() && ui->notice->text &&
                                     ui->notice->text->GetText() == notice->text}};
  } else {
    s["saveNotice"] = nullptr;
  }
  // The goal strip under the bar: what it shows, or null while it is hidden.
  if (const UIGoalStrip* strip = ui ? ui->goalStrip : nullptr; strip && strip->IsShown()) {
    const UIGoalStrip::Goal& goal = strip->Shown();
    s["goal"] = {{"kind", UIGoalStrip::KindName(goal.kind)},
                 {"site", goal.site},
                 {"level", goal.level},
                 {"text", strip->Text()},
                 {"price", goal.price},
                 {"progress", std::round(static_cast<double>(strip->Progress()) * 1e4) / 1e4}};
  } else {
    s["goal"] = nullptr;
  }
  // No sound is heard headless: the effects played since the last state are listed.
  nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
  for (engine::audio::Effect e : engine::audio::Sounds::TakePlayed()) sounds.push_back(engine::audio::EffectName(e));
  s["sounds"] = std::move(sounds);
  return s;
}

// --- scripts -------------------------------------------------------------------------------------

bool Sim::RunLine(const std::string& line, std::ostream& out, std::string& error) {
  // Built for each line from the screen's present size, so coordinates are judged against the
  // screen as it is when the line runs.
  const ScriptLimits limits{options_.dt, engine::Screen::Width(), engine::Screen::Height()};
  ScriptCommand c;
  // A line that does not parse fails here, before any part of it has touched the game.
  if (!ParseScriptLine(line, limits, c, error)) return false;
  using Kind = ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::None:
      break;
    case Kind::Wait:
      Wait(c.seconds);
      break;
    case Kind::Frames:
      Frames(c.frames);
      break;
    case Kind::Pause:
      Pause();
      break;
    case Kind::Resume:
      Resume();
      break;
    case Kind::Quit:
      Quit();
      break;
    case Kind::Clock:
      if (!clock_->Advance(c.seconds)) {
        error = "'clock' would move the wall clock outside years 1 to 9999";
        return false;
      }
      break;
    case Kind::Touch:
      Touch(c.touch, {c.x, c.y});
      break;
    case Kind::Drag:
      Drag({c.x, c.y}, {c.toX, c.toY}, static_cast<int>(c.frames));
      break;
    case Kind::Tap:
      // Tap sets the error itself, so its result is handed on as it is.
      return Tap(c.target, error);
    case Kind::State:
      // Flushed at once: a program reading the driver through a pipe sees each line as it comes.
      out << State().dump() << '\n' << std::flush;
      break;
  }
  return true;
}

int Sim::RunScript(std::istream& in, std::ostream& out, std::ostream& err, bool quitAtEnd) {
  std::string line;
  int number = 0;
  // The flag is tested before the read, so nothing after a quit command is taken from the input.
  while (!quit_ && std::getline(in, line)) {
    // Blank lines count too, so the number in a message matches the one an editor shows.
    ++number;
    std::string error;
    if (!RunLine(line, out, error)) {
      err << "fieldline-sim: line " << number << ": " << error << " (" << line << ")\n";
      // The script stops at the first bad line: later lines are not read and Quit is not called on
      // this path.
      return 2;
    }
  }
  out.flush();
  if (quitAtEnd) Quit();
  return 0;
}

// --- the command line ----------------------------------------------------------------------------

namespace {
const char* kUsage =
    "usage: fieldline-sim [--data-dir DIR] [--seed N] [--clock YYYY-MM-DDTHH:MM:SS] [--dt SECONDS]\n"
    "                     [--screen WxH] [--skip-onboarding] [SCRIPT]\n"
    "Reads commands from SCRIPT (or standard input) and prints a JSON line per 'state'.\n";
}

int SimMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
  // Bot commands branch off before the options are read, so their arguments are not checked
  // against the list below.
  if (bots::IsBotCommand(argc, argv)) return bots::BotMain(argc, argv, out, err);
  SimOptions o;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument as the option's value and moves i past it, so the loop does not
    // read it again; null when the command line ends there.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (a == "--data-dir") {
      const char* v = next();
      // An empty name is refused because an empty dataDir means the player's own folder to Sim,
      // and a script would then play on that save. The comma expression prints the message and
      // returns status 2.
      if (!v || !*v) return err << "fieldline-sim: --data-dir needs a folder\n" << kUsage, 2;
      o.dataDir = v;
    } else if (a == "--seed") {
      const char* v = next();
      if (!v) return err << "fieldline-sim: --seed needs a number\n", 2;
      if (!ParseSeed(v, o.seed))
        return err << "fieldline-sim: bad seed '" << v << "': --seed takes a whole number from 0 to "
                   << std::numeric_limits<std::uint64_t>::max() << "\n", 2;
    } else if (a == "--clock") {
      const char* v = next();
      auto date = v ? ParseDateTime(v) : std::nullopt;
      if (!date) return err << "fieldline-sim: --clock takes YYYY-MM-DDTHH:MM:SS\n", 2;
      // utcOffset keeps its default of 0 here, so the date given serves as both local time and
      // UTC.
      o.clock = date;
    } else if (a == "--dt") {
      const char* v = next();
      double dt = 0;
      if (!v || !ParseNumber(v, dt) || dt <= 0 || dt > 1) return err << "fieldline-sim: --dt takes seconds in (0, 1]\n", 2;
      o.dt = static_cast<float>(dt);
    } else if (a == "--screen") {
      const char* v = next();
      int w = 0, h = 0;
      if (!ParseScreenSize(v, w, h))
        return err << "fieldline-sim: --screen takes WIDTHxHEIGHT\n", 2;
      o.screenWidth = w;
      o.screenHeight = h;
    } else if (a == "--skip-onboarding") {
      o.skipOnboarding = true;
    } else if (!a.empty() && a[0] == '-') {
      // Known options were matched above, so anything else with a leading dash ends here, a lone
      // dash included.
      return err << "fieldline-sim: unknown option '" << a << "'\n" << kUsage, 2;
    } else if (script.empty()) {
      script = a;
    } else {
      return err << "fieldline-sim: only one script\n", 2;
    }
  }
  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    // Tested before Sim is built, so a mistyped script name ends the program without starting a
    // game.
    if (!file) return err << "fieldline-sim: cannot read " << script << "\n", 2;
  }
  o.requestSaves = true;
  try {
    Sim sim(std::move(o), content::ShippedSetup());
    // Without a script name the file was never opened and the commands come from the input stream
    // passed in.
    return sim.RunScript(script.empty() ? in : file, out, err);
  } catch (const std::exception& e) {
    // Exceptions from building or running the game end up here with status 1, which keeps them
    // apart from the 2 used for bad arguments and bad script lines.
    err << "fieldline-sim: " << e.what() << "\n";
    return 1;
  }
}

// --- the tutorial's hand -------------------------------------------------------------------------

std::string HandTargetName() {
  // The names follow the wording of tap targets, so a program can read handTarget from a state
  // line and send it back after tap to follow the tutorial. The index appears only for sites and
  // recipes, as in "site 0 unlock".
  const OnboardingManager* onboarding = OnboardingManager::Instance();
  if (!onboarding) return {};
  using Kind = OnboardingManager::HandPointing::Kind;
  const auto p = onboarding->Pointing();
  const std::string n = std::to_string(p.index);
  switch (p.kind) {
    case Kind::None:
      return {};
    case Kind::SiteUnlock:
      return "site " + n + " unlock";
    case Kind::SiteFarmers:
      return "site " + n + " farmers";
    case Kind::Truck:
      return "truck";
    case Kind::Market:
      return "market";
    case Kind::SiteUpgrade:
      return "site " + n + " upgrade";
    case Kind::PopupUpgrade:
      return "popup upgrade";
    case Kind::Recipe:
      return "recipe " + n;
    case Kind::PopupClose:
      return "popup close";
  }
  return {};
}

}  // namespace sim
