// Kills the headless game at random moments while it saves, again and again,
// and checks that every next start loads the whole saved game, never a new
// one, and that every save the game reported as done is on disk (0 lost);
// then kills it while the player goes back and forth between two farms, each
// of which must keep its own record.
// Usage: sim_kill_loop FIELDLINE_SIM DATA_DIR [PRELOAD]; the number of kills
// is FIELDLINE_KILL_LOOP_COUNT (default 50). PRELOAD is a library preloaded
// into the game (one that makes a file system's calls fail, say).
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
#include "engine/time/date_time.h"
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
  c.progression.savedDateTime = engine::DateTime::FromCivil(2026, 1, 1, 0, 0, 0);  // before every run's clock
  return c;
}

bool IsMarkerGame(const SaveContainer& c) {
  return c.progression.money == kMarkerMoney && c.progression.surveyShown && c.progression.onBoardingStep == 10;
}

// The marker game with the second farm bought and each farm's barn at a level of its own.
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

// The wall clock of run `i`: ten minutes later than the run before, so the
// date a run's saves stamp shows that they landed.
engine::DateTime RunClock(int i) { return engine::DateTime::FromCivil(2026, 3, 1, 0, 0, 0).AddSeconds(600.0 * i); }

std::string ClockText(const engine::DateTime& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(),
                d.Second());
  return text;
}

Child Start(const std::string& sim, const std::string& dir, const std::string& script, const std::string& clock,
            const std::string& preload) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFd[1], STDOUT_FILENO);
    ::close(pipeFd[0]);
    ::close(pipeFd[1]);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) ::dup2(fileno(null), STDERR_FILENO);
    if (!preload.empty()) {
      ::setenv("LD_PRELOAD", preload.c_str(), 1);
      // A sanitizer runtime must otherwise come first in the list of libraries.
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
      ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
    ::execl(sim.c_str(), sim.c_str(), "--data-dir", dir.c_str(), "--skip-onboarding", "--clock", clock.c_str(),
            script.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(pipeFd[1]);
  return {pid, ::fdopen(pipeFd[0], "r")};
}

nlohmann::json ReadState(FILE* out, std::string& line) {
  line.clear();
  for (int c; (c = std::fgetc(out)) != EOF && c != '\n';) line += static_cast<char>(c);
  return nlohmann::json::parse(line, nullptr, false);
}

// The first state line of a run: what the game loaded.
bool FirstStateIsTheMarkerGame(FILE* out, std::string& line) {
  const auto state = ReadState(out, line);
  return state.is_object() && state.value("money", 0.0) == kMarkerMoney && state.value("isFirstLaunch", true) == false &&
         state.value("onboardingStep", 0) == 10;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: sim_kill_loop FIELDLINE_SIM DATA_DIR [PRELOAD]\n";
    return 2;
  }
  const std::string sim = argv[1];
  const std::string dir = argv[2];
  const std::string preload = argc == 4 ? argv[3] : "";
  int kills = 50;
  if (const char* n = std::getenv("FIELDLINE_KILL_LOOP_COUNT")) kills = std::max(1, std::atoi(n));

  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    engine::SaveStore store(dir);
    if (!SaveManager::WriteToStore(store, MarkerGame())) return std::cerr << "cannot write the first save\n", 1;
  }
  // Saves back to back: every pause is a save, and the state after it says
  // whether the save went through (no notice).
  const std::string script = dir + ".script";
  {
    std::ofstream s(script);
    s << "frames 1\nstate\n";
    for (int i = 0; i < 100000; ++i) s << "frames 1\npause\nstate\nresume\n";
  }

  std::mt19937 rng(12);  // the moments differ from run to run of the machine, the outcome never
  std::uniform_int_distribution<int> delayUs(0, 40000);
  std::uniform_int_distribution<int> savesToSee(0, 3);
  int failures = 0;
  int fromBackup = 0;  // kills that left only the backup loadable
  int reported = 0;    // saves the game said were done
  for (int i = 0; i <= kills; ++i) {
    Child child = Start(sim, dir, script, ClockText(RunClock(i)), preload);
    std::string line;
    if (!FirstStateIsTheMarkerGame(child.out, line)) {
      std::cerr << "start " << i << " did not load the saved game: " << line << "\n";
      ++failures;
    }
    int seen = 0;
    for (int n = savesToSee(rng); seen < n; ++seen) {
      const auto state = ReadState(child.out, line);
      if (!state.is_object() || !state["saveNotice"].is_null()) {
        std::cerr << "run " << i << ": a save did not go through: " << line << "\n";
        ++failures;
        break;
      }
    }
    reported += seen;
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
    if (!loaded || !IsMarkerGame(*loaded)) {
      std::cerr << "after kill " << i << " no whole saved game is left\n";
      ++failures;
    } else if (seen > 0 && loaded->progression.savedDateTime.ticks < RunClock(i).ticks) {
      std::cerr << "after kill " << i << " the saves run " << i << " reported are lost\n";
      ++failures;
    }
  }
  std::cout << kills << " kills while saving (" << fromBackup << " left only the backup), " << reported
            << " saves reported done; "
            << (failures == 0 ? "every start loaded the saved game and no save was lost" : "FAILED") << "\n";

  // Back and forth between the farms: every tap of the switcher saves the journey before it
  // runs behind the cover. A kill at any moment leaves both farms' records whole.
  {
    engine::SaveStore store(dir);
    if (!SaveManager::WriteToStore(store, TwoFarmGame())) return std::cerr << "cannot write the two-farm save\n", 1;
  }
  {
    std::ofstream s(script);
    s << "frames 1\nstate\nwait 1\n";
    for (int i = 0; i < 20000; ++i) s << "tap switcher\nwait 1.6\n";
  }
  const int switchKills = std::max(1, kills / 2);
  int switchFailures = 0;
  for (int i = 0; i <= switchKills; ++i) {
    Child child = Start(sim, dir, script, ClockText(RunClock(kills + 1 + i)), preload);
    std::string line;
    if (!FirstStateIsTheMarkerGame(child.out, line)) {
      std::cerr << "switching: start " << i << " did not load the saved game: " << line << "\n";
      ++switchFailures;
    }
    ::usleep(static_cast<useconds_t>(delayUs(rng)));
    ::kill(child.pid, i < switchKills ? SIGKILL : SIGTERM);
    std::fclose(child.out);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    engine::SaveStore store(dir, engine::SaveStore::Access::ReadOnly);
    const auto loaded = SaveManager::LoadFromStore(store);
    if (!loaded || !IsTwoFarmGame(*loaded)) {
      std::cerr << "switching: after kill " << i << " the two farms' records are not whole\n";
      ++switchFailures;
    }
  }
  std::cout << switchKills << " kills while switching farms; "
            << (switchFailures == 0 ? "both farms' records were whole after each" : "FAILED") << "\n";
  failures += switchFailures;
  std::filesystem::remove(script);
  return failures == 0 ? 0 : 1;
}
