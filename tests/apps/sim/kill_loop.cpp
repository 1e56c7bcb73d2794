// Kills the headless game at random moments while it saves, again and again,
// and checks that every next start loads the whole saved game, never a new
// one; then the same while the player goes back and forth between two farms,
// each of which must keep its own record. Usage: sim_kill_loop FIELDLINE_SIM DATA_DIR; the number of kills is
// FIELDLINE_KILL_LOOP_COUNT (default 50).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/log.h"
#include "engine/storage/save_store.h"
#include "game/save/save_manager.h"

namespace {

constexpr double kMarkerMoney = 12345.5;

// The game every run must find again: nothing in a run without taps changes
// these values.
SaveContainer MarkerGame() {
  SaveContainer c;
  c.appVersion = "0.0.1";
  c.isFirstLaunch = false;
  c.progression.money = kMarkerMoney;
  c.progression.onBoardingStep = 10;
  c.progression.surveyShown = true;
  return c;
}

bool IsMarkerGame(const SaveContainer& c) {
  return c.progression.money == kMarkerMoney && c.progression.surveyShown && c.progression.onBoardingStep == 10;
}

// The same with the second farm bought and each farm's barn at a level of its own.
SaveContainer TwoFarmGame() {
  SaveContainer c = MarkerGame();
  c.progression.farmsData.resize(2);
  c.progression.farmsData[0].barnData.upgradeLevel = 7;
  c.progression.farmsData[1].barnData.upgradeLevel = 5;
  c.progression.farmsData[1].isUnlocked = true;
  return c;
}

bool IsTwoFarmGame(const SaveContainer& c) {
  const auto& farms = c.progression.farmsData;
  return IsMarkerGame(c) && farms.size() >= 2 && farms[1].isUnlocked && farms[0].barnData.upgradeLevel == 7 &&
         farms[1].barnData.upgradeLevel == 5 &&
         (c.progression.currentFarmIndex == 0 || c.progression.currentFarmIndex == 1);
}

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child Start(const std::string& sim, const std::string& dir, const std::string& script) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFd[1], STDOUT_FILENO);
    ::close(pipeFd[0]);
    ::close(pipeFd[1]);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) ::dup2(fileno(null), STDERR_FILENO);
    ::execl(sim.c_str(), sim.c_str(), "--data-dir", dir.c_str(), "--skip-onboarding", "--clock",
            "2026-03-01T12:00:00", script.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(pipeFd[1]);
  return {pid, ::fdopen(pipeFd[0], "r")};
}

// The first state line of a run: what the game loaded.
bool FirstStateIsTheMarkerGame(FILE* out, std::string& line) {
  line.clear();
  for (int c; (c = std::fgetc(out)) != EOF && c != '\n';) line += static_cast<char>(c);
  const auto state = nlohmann::json::parse(line, nullptr, false);
  return state.is_object() && state.value("money", 0.0) == kMarkerMoney && state.value("isFirstLaunch", true) == false &&
         state.value("onboardingStep", 0) == 10;
}

// Kills `kills` runs of `script` at random moments; after each, the game a start would load must
// pass `whole`. Returns the number of failures.
int KillLoop(const std::string& sim, const std::string& dir, const std::string& script, int kills,
             bool (*whole)(const SaveContainer&), const char* what) {
  std::mt19937 rng(12);  // the moments differ from run to run of the machine, the outcome never
  std::uniform_int_distribution<int> delayUs(0, 40000);
  int failures = 0;
  int fromBackup = 0;  // kills between the two renames of a save
  for (int i = 0; i <= kills; ++i) {
    Child child = Start(sim, dir, script);
    std::string line;
    if (!FirstStateIsTheMarkerGame(child.out, line)) {
      std::cerr << what << ": start " << i << " did not load the saved game: " << line << "\n";
      ++failures;
    }
    if (i < kills) {
      ::usleep(static_cast<useconds_t>(delayUs(rng)));
      ::kill(child.pid, SIGKILL);
    } else {
      ::kill(child.pid, SIGTERM);
    }
    std::fclose(child.out);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    // What a start would load now, read the way the game reads it.
    engine::Log::Capture log;
    engine::SaveStore store(dir, engine::SaveStore::Access::ReadOnly);
    const auto loaded = SaveManager::LoadFromStore(store);
    if (log.Count(engine::LogLevel::Error) != 0) ++fromBackup;
    if (!loaded || !whole(*loaded)) {
      std::cerr << what << ": after kill " << i << " no whole saved game is left\n";
      ++failures;
    }
  }
  std::cout << kills << " kills " << what << " (" << fromBackup << " left only the backup); "
            << (failures == 0 ? "every start loaded the saved game" : "FAILED") << "\n";
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sim_kill_loop FIELDLINE_SIM DATA_DIR\n";
    return 2;
  }
  const std::string sim = argv[1];
  const std::string dir = argv[2];
  int kills = 50;
  if (const char* n = std::getenv("FIELDLINE_KILL_LOOP_COUNT")) kills = std::max(1, std::atoi(n));

  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    engine::SaveStore store(dir);
    if (!SaveManager::WriteToStore(store, MarkerGame())) return std::cerr << "cannot write the first save\n", 1;
  }
  // Saves back to back: every pause is a save.
  const std::string script = dir + ".script";
  {
    std::ofstream s(script);
    s << "frames 1\nstate\n";
    for (int i = 0; i < 100000; ++i) s << "frames 1\npause\nresume\n";
  }

  int failures = KillLoop(sim, dir, script, kills, IsMarkerGame, "while saving");

  // Back and forth between the farms: every tap of the switcher saves the journey and runs it
  // behind the cover.
  {
    engine::SaveStore store(dir);
    if (!SaveManager::WriteToStore(store, TwoFarmGame())) return std::cerr << "cannot write the two-farm save\n", 1;
  }
  {
    std::ofstream s(script);
    s << "frames 1\nstate\nwait 1\n";
    for (int i = 0; i < 20000; ++i) s << "tap switcher\nwait 1.6\n";
  }
  failures += KillLoop(sim, dir, script, std::max(1, kills / 2), IsTwoFarmGame, "while switching farms");
  std::filesystem::remove(script);
  return failures == 0 ? 0 : 1;
}
