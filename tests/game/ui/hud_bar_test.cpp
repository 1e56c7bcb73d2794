// The bar along the top: its size in points on any screen, the view below
// it, drags that start on it, the settings panel's sound switch and import.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/sim/sim_driver.h"
#include "engine/app/clipboard.h"
#include "engine/app/engine.h"
#include "engine/audio/sounds.h"
#include "engine/camera/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fixtures/test_world.h"
#include "game/content/game_scene.h"
#include "game/ui/ui_goal_strip.h"
#include "game/ui/ui_hud_bar.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_settings_panel.h"

using fixtures::TempDir;

namespace {

struct SimRun {
  int status;
  std::vector<nlohmann::json> states;
  std::string err;
};

SimRun RunSim(const std::string& dataDir, const std::string& script) {
  std::vector<std::string> args = {"fieldline-sim", "--data-dir", dataDir, "--clock", "2026-05-01T08:00:00",
                                   "--skip-onboarding", "--screen", "1080x1920"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::istringstream in(script);
  std::ostringstream out, err;
  SimRun run{sim::SimMain(static_cast<int>(argv.size()), argv.data(), in, out, err), {}, err.str()};
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '{') run.states.push_back(nlohmann::json::parse(line));
  }
  return run;
}

sim::SimOptions Options(const std::string& dataDir, int width, int height) {
  sim::SimOptions o;
  o.dataDir = dataDir;
  o.clock = engine::DateTime::FromCivil(2026, 5, 1, 8, 0, 0);
  o.screenWidth = width;
  o.screenHeight = height;
  o.skipOnboarding = true;
  return o;
}

// A 390-point phone at 3 pixels a point and a 540-pixel window at 1: the bar
// is as many points high on both, spans the width, and the main camera's view
// is the screen below it.
TEST(HudBar, SameHeightInPointsOnEveryScreenAndTheViewStartsBelowIt) {
  struct Screen {
    int width, height;
    float pixelsPerPoint;
  };
  for (const Screen s : {Screen{1170, 2532, 3.0f}, Screen{540, 960, 1.0f}, Screen{1080, 1920, 2.0f}}) {
    TempDir dir;
    sim::Sim game(Options(dir.Path(), s.width, s.height), content::ShippedSetup());
    game.GetEngine().ScreenData().pixelsPerPoint = s.pixelsPerPoint;
    game.Frames(2);
    const UIHudBar* hud = UIManager::Instance()->hudBar;
    ASSERT_NE(hud, nullptr);
    const engine::Rect bar = hud->bar->ScreenRect();
    const std::string at = std::to_string(s.width) + "x" + std::to_string(s.height);
    EXPECT_NEAR(bar.Size().y / s.pixelsPerPoint, UIHudBar::kHeightPoints, 0.01f) << at;
    EXPECT_NEAR(bar.max.y, static_cast<float>(s.height), 0.01f) << at;
    EXPECT_NEAR(bar.min.x, 0.0f, 0.01f) << at;
    EXPECT_NEAR(bar.max.x, static_cast<float>(s.width), 0.01f) << at;
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // The view starts under the bar, and under the goal strip while it shows (past the tutorial).
    const UIGoalStrip* strip = UIManager::Instance()->goalStrip;
    ASSERT_NE(strip, nullptr);
    const float below = bar.min.y - (strip->HasGoal() ? hud->StripPixels() : 0.0f);
    EXPECT_NEAR(camera->PixelHeight(), below, 0.01f) << at;
    // A point at the view's top edge in the world draws just under them.
    const engine::Vec3 top = camera->ScreenPointToRay({bar.Size().x * 0.5f, below}).origin;
    EXPECT_NEAR(camera->WorldToScreenPoint(top).y, below, 0.5f) << at;
  }
}

// Touches as a finger gives them at 1080 x 1920 (one pixel a point: the bar
// is the top 64 pixels). A drag that starts on the money counter slides the
// view like one anywhere on the farm; one that starts on the gear does not.
TEST(HudBar, ADragThatStartsOnTheMoneyCounterSlidesTheView) {
  TempDir dir;
  const SimRun run = RunSim(dir.Path(),
                            "wait 2\nstate\n"
                            "drag 540 1890 540 900 30\nwait 2\nstate\n"
                            "drag 1040 1890 1040 900 30\nwait 2\nstate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.states.size(), 3u);
  const double before = run.states[0]["cameraTargetX"].get<double>();
  const double afterCounter = run.states[1]["cameraTargetX"].get<double>();
  const double afterGear = run.states[2]["cameraTargetX"].get<double>();
  EXPECT_GT(std::abs(afterCounter - before), 1.0) << "the drag on the counter did not slide the view";
  EXPECT_NEAR(afterGear, afterCounter, 1e-6) << "a drag that starts on the gear slid the view";
}

// What is heard is listed in `state`, once per effect a frame: the unlock
// tap, its purchase; nothing when nothing happens.
TEST(HudBar, StateListsTheEffectsPlayedSinceTheLastState) {
  TempDir dir;
  const SimRun run = RunSim(dir.Path(), "wait 2\nstate\ntap site 0 unlock\nwait 1\nstate\nwait 1\nstate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.states.size(), 3u);
  const auto sounds = run.states[1]["sounds"];
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "tap"), sounds.end()) << sounds;
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "purchase"), sounds.end()) << sounds;
  EXPECT_TRUE(run.states[2]["sounds"].empty()) << run.states[2]["sounds"];
}

// The sound switch is kept in the preferences: off after a restart, and a
// muted game lists no effect.
TEST(SettingsPanel, MuteSurvivesARestart) {
  TempDir dir;
  engine::audio::Sounds::Reset();
  {
    sim::Sim game(Options(dir.Path(), 1080, 1920), content::ShippedSetup());
    game.Frames(2);
    UISettingsPanel* panel = UIManager::Instance()->settingsPanel;
    ASSERT_NE(panel, nullptr);
    panel->Show();
    panel->OnClick_Mute();
    EXPECT_TRUE(engine::audio::Sounds::Muted());
    game.Quit();
  }
  engine::audio::Sounds::Reset();  // a new process starts unmuted
  {
    sim::Sim game(Options(dir.Path(), 1080, 1920), content::ShippedSetup());
    game.Frames(2);
    EXPECT_TRUE(engine::audio::Sounds::Muted()) << "the sound came back on after a restart";
    UISettingsPanel* panel = UIManager::Instance()->settingsPanel;
    panel->Show();
    EXPECT_EQ(panel->muteText->GetText(), "Sound: off");
    panel->OnClick_Mute();
    EXPECT_FALSE(engine::audio::Sounds::Muted());
    game.Quit();
  }
  engine::audio::Sounds::Reset();
}

// Import reads the clipboard; a refused text leaves the game as it was and
// the panel says why; an accepted one asks the front end to start afresh.
TEST(SettingsPanel, ImportShowsWhyATextIsRefused) {
  TempDir dir;
  sim::Sim game(Options(dir.Path(), 1080, 1920), content::ShippedSetup());
  game.Frames(2);
  UISettingsPanel* panel = UIManager::Instance()->settingsPanel;
  ASSERT_NE(panel, nullptr);
  std::string seen;
  panel->importText = [&seen](std::string_view text, std::string* message) {
    seen = std::string(text);
    if (text != "good") {
      *message = "this is not a saved farm";
      return false;
    }
    return true;
  };
  panel->Show();
  engine::Engine& engine = game.GetEngine();
  engine.GetClipboard().SetText("damaged");
  panel->OnClick_Import();
  EXPECT_EQ(seen, "damaged");
  EXPECT_EQ(panel->messageText->GetText(), "this is not a saved farm");
  EXPECT_FALSE(engine.AppState().reloadRequested);
  engine.GetClipboard().SetText("good");
  panel->OnClick_Import();
  EXPECT_TRUE(engine.AppState().reloadRequested);
}

// The panel as shipped: Export puts the live farm on the clipboard as one
// line; the same line pasted back is accepted, one changed character is not.
TEST(SettingsPanel, ExportThenImportThroughTheClipboard) {
  TempDir dir;
  sim::Sim game(Options(dir.Path(), 1080, 1920), content::ShippedSetup());
  game.Frames(2);
  UISettingsPanel* panel = UIManager::Instance()->settingsPanel;
  ASSERT_NE(panel, nullptr);
  engine::Engine& engine = game.GetEngine();
  panel->Show();
  panel->OnClick_Export();
  engine.GetClipboard().RequestText();
  const std::optional<std::string> text = engine.GetClipboard().TakeText();
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->rfind("FL1:", 0), 0u) << *text;

  std::string damaged = *text;
  damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
  engine.GetClipboard().SetText(damaged);
  panel->OnClick_Import();
  EXPECT_FALSE(engine.AppState().reloadRequested);
  EXPECT_NE(panel->messageText->GetText(), "Farm imported.");

  // A new game has nothing bought: the panel asks first, a second Import does it.
  engine.GetClipboard().SetText(*text);
  panel->OnClick_Import();
  EXPECT_EQ(panel->messageText->GetText(), UISettingsPanel::kConfirmNoPurchases);
  EXPECT_FALSE(engine.AppState().reloadRequested);
  panel->OnClick_Import();
  EXPECT_EQ(panel->messageText->GetText(), "Farm imported.");
  EXPECT_TRUE(engine.AppState().reloadRequested);
}

}  // namespace
