#pragma once
// Bots that play the shipped game through the screen, as people would, and
// write a balance report of the run: `fieldline-sim --bot KIND --hours H
// --report DIR`.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/sim/bots/farm_view.h"
#include "engine/time/date_time.h"

namespace sim {
class Sim;
}

namespace bots {

enum class Kind { Tutorial, Hand, Greedy, Saver, Casual };

std::optional<Kind> ParseKind(const std::string& name);
const char* KindName(Kind kind);

struct Options {
  Kind kind = Kind::Greedy;
  double hours = 1.0;      // of the wall clock: a casual player's time away counts
  std::string reportDir;   // run.csv, report.svg, summary.json
  std::string dataDir;     // the saved game; a fresh `data` folder in the report's when empty
  std::uint64_t seed = 1;
  float dt = 1.0f / 60.0f;
  engine::DateTime clock = engine::DateTime::FromCivil(2026, 1, 5, 9, 0, 0);
  int screenWidth = 1080;
  int screenHeight = 1920;
  bool trace = false;  // every tap on the log, with the game time
};

// A bot tapped something that is not there to tap: the bot's own fault.
class TapFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bot's finger: every action of a bot is one of these taps.
class Hands {
 public:
  explicit Hands(sim::Sim& sim, std::ostream* trace = nullptr) : sim_(sim), trace_(trace) {}
  // Taps `target` as a driver script's `tap` does; throws TapFault naming the
  // target when it is not shown.
  void Tap(const std::string& target);
  int Taps() const { return taps_; }

 private:
  sim::Sim& sim_;
  std::ostream* trace_;
  int taps_ = 0;
};

// One kind of player: looks at the farm and taps, once per decision.
class Player {
 public:
  virtual ~Player() = default;
  virtual void Act(const FarmView& view, Hands& hands) = 0;
};

std::unique_ptr<Player> MakePlayer(Kind kind);

// Every purchase a player can make now, with its price, whether it is on
// screen, and how much income a second it adds by the bots' estimate.
struct Purchase {
  enum class What { Unlock, Upgrade, Automation } what = What::Upgrade;
  int site = -1;  // site index; Barn or Market for those
  double price = 0.0;
  double gain = 0.0;  // estimated money per second added
  static constexpr int Barn = -1;
  static constexpr int Market = -2;
  std::string Name() const;
};
// `handShare` is the part of a site's work that its automation is worth.
std::vector<Purchase> Purchases(const FarmView& view, double handShare = 0.3);
// The money per second the farm brings in when everything is worked: the
// least of what the fields make, the truck carries and the sellers sell.
double Income(const FarmView& view);

struct RunResult {
  int status = 0;  // 0, or 3 when a bot's tap failed
  std::string error;
};

// Plays a whole run and writes the report.
RunResult Run(const Options& options, std::ostream& log);

// `fieldline-sim --bot ...`: the command line; returns the exit status.
bool IsBotCommand(int argc, char** argv);
int BotMain(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace bots
