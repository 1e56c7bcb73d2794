// The late game plays the same from one build to the next. A ten-minute
// script with taps runs on a fixture farm (its own design data, so balance
// changes to the shipped farm leave it alone) from a crafted late-game save,
// and is compared with a recording taken from an earlier build:
// - every `state` line: levels, automation and the tutorial step exactly;
// - the last `state` line: money and every load within 0.1 %;
// - the first 600 frames: every walking agent's state and world position
//   (within 1e-3), frame by frame.
// Set FIELDLINE_RECORD_REPLAY=1 to write a new recording instead (only when a
// change is meant to alter how the game plays).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "engine/app/engine.h"
#include "engine/storage/save_store.h"
#include "fixtures/late_game_save.h"
#include "fixtures/test_world.h"
#include "game/content/farm_design.h"
#include "game/content/game_scene.h"
#include "game/core/farm.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/save/save_container.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "game/workers/customer.h"
#include "game/workers/farmer.h"
#include "game/workers/cook.h"
#include "game/workers/seller.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

namespace {

const std::string kDataDir = FIELDLINE_SIM_TEST_DATA;
constexpr std::int64_t kTracedFrames = 600;
constexpr double kPositionTolerance = 1e-3;
constexpr double kAmountTolerance = 1e-3;  // relative: 0.1 %

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every site bought, automated and near the top level, the barn and the
// market high, the tutorial done, no time away; money for a few purchases
// of the first field, on the scale of what the farm earns in the script.
void WriteLateGameSave(const std::string& dataDir, const content::FarmDesign& farm) {
  fixtures::LateGameLevels levels;
  levels.money = 5e37;
  levels.onBoardingStep = OnboardingManager::OnBoardingCompleted;
  levels.barnLevel = 2390;
  levels.marketLevel = 2390;
  levels.buildingLevel = 780;
  // The first field low enough that the money buys a few of its levels.
  levels.cropLevel = [](int crop) { return crop == 0 ? 540 : 790 - 5 * crop; };
  fixtures::WriteLateGameSave(dataDir, {farm}, levels, fixtures::TestWorld::StartDate());
}

// One line per frame: every walking agent in a fixed order (each site's
// farmers or cooks in line order, the sellers, the customer pool, the
// truck), each as its state and its world position.
std::string TraceLine() {
  std::ostringstream out;
  out.precision(5);
  out << std::fixed;
  out << engine::Time::FrameCount();
  auto put = [&](int state, const engine::Vec3& p) { out << ' ' << state << ' ' << p.x << ' ' << p.y << ' ' << p.z; };
  Farm* farm = Farm::Current();
  if (!farm) return out.str();
  for (const Field* field : farm->Fields()) {
    if (const auto* crop = dynamic_cast<const FarmField*>(field)) {
      for (const Farmer* w : crop->Farmers()) put(static_cast<int>(w->WorkerBehaviour()), w->transform().Position());
    } else if (const auto* building = dynamic_cast<const TimedResourceField*>(field)) {
      for (const Cook* w : building->Cooks()) put(static_cast<int>(w->WorkerBehaviour()), w->transform().Position());
    }
  }
  if (const SellerManager* market = farm->GetSellerManager()) {
    for (const Seller* w : market->Sellers()) put(static_cast<int>(w->WorkerBehaviour()), w->transform().Position());
    for (const Customer* c : market->customers) put(c->Spawned() ? 1 : 0, c->transform().Position());
  }
  if (const Truck* truck = farm->GetTruck()) put(truck->IsDriving() ? 1 : 0, truck->transform().Position());
  return out.str();
}

struct Recording {
  std::vector<std::string> traces;  // frames 1..kTracedFrames
  std::vector<nlohmann::json> states;
};

Recording Play() {
  fixtures::TempDir dir;
  const content::FarmDesign farm =
      content::ParseFarmDesign(ReadFile(kDataDir + "/replay_farm.json"), "replay_farm.json");
  WriteLateGameSave(dir.Path(), farm);
  content::GameSetup setup;
  setup.farms.push_back(content::MakeFarmTemplate(farm));
  setup.cameraMinX = farm.CameraMinX();
  setup.cameraMaxX = farm.CameraMaxX();
  sim::SimOptions o;
  o.dataDir = dir.Path();
  o.seed = 7;
  o.clock = fixtures::TestWorld::StartDate();
  o.screenWidth = 540;
  o.screenHeight = 960;
  sim::Sim game(std::move(o), setup);

  Recording rec;
  std::istringstream script(ReadFile(kDataDir + "/replay_late_game.script"));
  std::ostringstream out, err;
  // Frames are stepped one at a time while traced; each line of the script
  // runs on its own so the trace sees every frame in between.
  for (std::string line; std::getline(script, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string cmd;
    long count = 0;
    words >> cmd;
    if (cmd == "frames" && (words >> count) && engine::Time::FrameCount() < kTracedFrames) {
      for (long i = 0; i < count; ++i) {
        game.Frames(1);
        if (engine::Time::FrameCount() <= kTracedFrames) rec.traces.push_back(TraceLine());
      }
      continue;
    }
    std::istringstream one(line);
    const std::int64_t before = engine::Time::FrameCount();
    EXPECT_EQ(game.RunScript(one, out, err, false), 0) << err.str();
    // Only single frames are traced: a command stepping several (a tap, a
    // wait) belongs after the traced span.
    const std::int64_t now = engine::Time::FrameCount();
    EXPECT_FALSE(before < kTracedFrames && now > before + 1) << "'" << line << "' steps frames in the traced span";
    if (now <= kTracedFrames && now > before) rec.traces.push_back(TraceLine());
  }
  game.Quit();
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) {
    if (!l.empty()) rec.states.push_back(nlohmann::json::parse(l));
  }
  return rec;
}

void Write(const Recording& rec, const std::string& path) {
  std::ofstream file(path);
  for (const auto& t : rec.traces) file << "trace " << t << "\n";
  for (const auto& s : rec.states) file << "state " << s.dump() << "\n";
}

Recording Read(const std::string& path) {
  Recording rec;
  std::istringstream in(ReadFile(path));
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("trace ", 0) == 0) rec.traces.push_back(l.substr(6));
    if (l.rfind("state ", 0) == 0) rec.states.push_back(nlohmann::json::parse(l.substr(6)));
  }
  return rec;
}

bool Near(double a, double b) {
  return std::abs(a - b) <= kAmountTolerance * std::max({std::abs(a), std::abs(b), 1e-9});
}

// The frame's agents against the recorded ones; an empty string when they agree.
std::string CompareTrace(const std::string& want, const std::string& got) {
  std::istringstream w(want), g(got);
  long fw = 0, fg = 0;
  w >> fw;
  g >> fg;
  if (fw != fg) return "frame " + std::to_string(fg) + " recorded as " + std::to_string(fw);
  for (int agent = 0;; ++agent) {
    int sw = 0, sg = 0;
    double pw[3], pg[3];
    const bool hw = static_cast<bool>(w >> sw >> pw[0] >> pw[1] >> pw[2]);
    const bool hg = static_cast<bool>(g >> sg >> pg[0] >> pg[1] >> pg[2]);
    const std::string where = "frame " + std::to_string(fw) + ", agent " + std::to_string(agent) + ": ";
    if (hw != hg) return where + (hw ? "missing" : "not in the recording");
    if (!hw) return "";
    if (sw != sg) return where + "state " + std::to_string(sg) + ", recorded " + std::to_string(sw);
    for (int c = 0; c < 3; ++c) {
      if (std::abs(pw[c] - pg[c]) > kPositionTolerance) {
        std::ostringstream m;
        m << where << "position (" << pg[0] << ", " << pg[1] << ", " << pg[2] << "), recorded (" << pw[0] << ", "
          << pw[1] << ", " << pw[2] << ")";
        return m.str();
      }
    }
  }
}

void ExpectSameProgress(const nlohmann::json& want, const nlohmann::json& got, const std::string& at) {
  EXPECT_EQ(got["onboardingStep"], want["onboardingStep"]) << at;
  ASSERT_EQ(got["sites"].size(), want["sites"].size()) << at;
  for (std::size_t i = 0; i < want["sites"].size(); ++i) {
    for (const char* key : {"bought", "automated", "level", "plotsOpen"}) {
      EXPECT_EQ(got["sites"][i].value(key, nlohmann::json()), want["sites"][i].value(key, nlohmann::json()))
          << at << ", site " << i << " " << key;
    }
    if (want["sites"][i].contains("slots")) {
      for (std::size_t k = 0; k < want["sites"][i]["slots"].size(); ++k) {
        EXPECT_EQ(got["sites"][i]["slots"][k]["automated"], want["sites"][i]["slots"][k]["automated"])
            << at << ", site " << i << " slot " << k;
      }
    }
  }
  for (const char* part : {"barn", "market"}) {
    EXPECT_EQ(got[part]["level"], want[part]["level"]) << at << ", " << part;
    EXPECT_EQ(got[part]["automated"], want[part]["automated"]) << at << ", " << part;
  }
}

void ExpectNearAmounts(const nlohmann::json& want, const nlohmann::json& got) {
  auto near = [](const nlohmann::json& w, const nlohmann::json& g, const std::string& what) {
    EXPECT_TRUE(Near(w.get<double>(), g.get<double>())) << what << ": " << g << ", recorded " << w;
  };
  near(want["money"], got["money"], "money");
  for (std::size_t i = 0; i < want["sites"].size(); ++i) {
    near(want["sites"][i]["stock"], got["sites"][i]["stock"], "site " + std::to_string(i) + " stock");
  }
  near(want["barn"]["load"], got["barn"]["load"], "barn load");
  near(want["truck"]["load"], got["truck"]["load"], "truck load");
  ASSERT_EQ(got["market"]["sellers"].size(), want["market"]["sellers"].size());
  for (std::size_t i = 0; i < want["market"]["sellers"].size(); ++i) {
    near(want["market"]["sellers"][i]["load"], got["market"]["sellers"][i]["load"], "seller " + std::to_string(i));
  }
}

TEST(ReplayTest, LateGameScriptPlaysAsRecorded) {
  const std::string path = kDataDir + "/replay_late_game.rec";
  const Recording got = Play();
  if (std::getenv("FIELDLINE_RECORD_REPLAY")) {
    Write(got, path);
    GTEST_SKIP() << "recording written to " << path;
  }
  const Recording want = Read(path);
  ASSERT_FALSE(want.states.empty()) << "no recording at " << path;

  ASSERT_EQ(got.traces.size(), want.traces.size());
  for (std::size_t i = 0; i < want.traces.size(); ++i) {
    const std::string diff = CompareTrace(want.traces[i], got.traces[i]);
    ASSERT_TRUE(diff.empty()) << diff;
  }
  ASSERT_EQ(got.states.size(), want.states.size());
  for (std::size_t i = 0; i < want.states.size(); ++i) {
    ExpectSameProgress(want.states[i], got.states[i], "state line " + std::to_string(i + 1));
  }
  ExpectNearAmounts(want.states.back(), got.states.back());
  EXPECT_GE(got.states.back()["t"].get<double>(), 600.0);
}

}  // namespace
