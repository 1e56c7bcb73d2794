// Sections:
//   pacing and the hand
//   the recorder
//   kinds, hands and the run
//   the command line

#include "apps/sim/bots/bot.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "apps/sim/bots/report.h"
#include "apps/sim/sim_driver.h"
#include "engine/event/event.h"
#include "game/content/game_scene.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"

namespace bots {

namespace {

// --- pacing and the hand -------------------------------------------------------------------------

// Between two decisions of a bot, in game seconds.
constexpr double Tick = 0.25;
// A casual player's visit, each hour of the wall clock.
constexpr double CasualSession = 120.0;
// With these two, a casual run of three hours is three launches, at 0, 3600 and 7200 seconds, each
// played for 120 seconds.
constexpr double CasualPeriod = 3600.0;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Whether the tutorial's hand points at something a tap acts on now.
bool HandActionable(const FarmView& v) {
  // The forms matched here are the names Observe puts in `hand`. A name that matches none of them,
  // the empty one included, counts as not actionable.
  const std::string& h = v.hand;
  if (h == "popup upgrade") return v.popupUpgradeTappable;
  if (h == "popup close") return v.popup != FarmView::Popup::None && !v.popupClosing;
  if (h == "truck") return v.truckTappable && !v.truckDriving;
  if (h == "market") return v.marketTappable && v.sellerIdle;
  if (h.rfind("recipe ", 0) == 0) {
    // The number starts after the seven characters of "recipe ", so "recipe 2" gives 2. The range
    // check keeps the index inside the three recipe cards.
    const int n = std::atoi(h.c_str() + 7);
    return n >= 0 && n < 3 && v.recipeCardShown[static_cast<std::size_t>(n)];
  }
  if (h.rfind("site ", 0) == 0) {
    // "site 2 unlock" splits into the word site, the index 2 and the part of the site the hand is
    // at.
    const auto w = Words(h);
    const int n = std::atoi(w[1].c_str());
    if (n < 0 || n >= static_cast<int>(v.sites.size())) return false;
    const SiteView& s = v.sites[static_cast<std::size_t>(n)];
    if (w[2] == "unlock") return s.unlockShown && v.money >= s.unlockCost;
    // ViewOf sets `idle` for crops alone, so for a building this is false.
    if (w[2] == "farmers") return s.idle;
    if (w[2] == "upgrade") return s.upgradeShown && v.popup == FarmView::Popup::None && !v.popupClosing;
  }
  return false;
}

// --- the recorder --------------------------------------------------------------------------------

// Watches a run and keeps what the report needs.
class Recorder {
 public:
  Recorder(const Options& o, std::size_t siteCount) {
    summary_.bot = KindName(o.kind);
    summary_.seed = o.seed;
    summary_.hours = o.hours;
    summary_.dt = o.dt;
    // Sized up front, so a site that is never bought still has its entry, with no time in it.
    summary_.siteBought.resize(siteCount);
    summary_.siteNames.resize(siteCount);
  }

  // A new launch of the game, `start` seconds into the run.
  void Launch(double start) {
    start_ = start;
    // Minutes the game was closed get no rows: a launch at 3600 seconds goes on at minute 60. The
    // 1e-9 keeps a quotient a hair above a whole number from being rounded up to the next minute,
    // and the max keeps the count from going back.
    nextMinute_ = std::max(nextMinute_, static_cast<int>(std::ceil(start / 60.0 - 1e-9)));
    backlog_.clear();
    // Without a previous view the first sample of a launch compares nothing and adds a step of
    // zero, so the time away enters no stretch.
    last_.reset();
    // Read before subscribing, so the balance the player starts the launch with is not taken for
    // income.
    lastMoney_ = GameManager::Instance() ? GameManager::Instance()->Money() : 0.0;
    if (GameManager* gm = GameManager::Instance()) {
      // The callback holds `this`, so the recorder has to stay at one address until Close; Run
      // keeps it on the heap for that.
      moneyChanged_ = gm->MoneyChanged.Subscribe([this] { OnMoney(); });
    }
  }
  void Close() { moneyChanged_.Reset(); }

  // Compares the view with the one before it, then keeps it as the next one to compare with.
  // Purchases are found before the minute rows are written, so a purchase seen in this sample
  // lands in the row this sample closes.
  void Sample(const FarmView& v) {
    const double now = start_ + v.t;
    const double step = last_ ? now - lastT_ : 0.0;
    // Sites are matched by index, which means something only within one farm; after a switch the
    // other farm's levels would look like purchases.
    if (last_ && last_->farmIndex == v.farmIndex) Purchases(*last_, v, now);
    // The count starts at 1 for the first farm, so going from 1 to 2 is logged as "farm 1",
    // counting farms from zero.
    if (last_ && v.farmsBought > last_->farmsBought) Bought(now, "farm " + std::to_string(v.farmsBought - 1));
    Milestones(v, now);
    // Nothing affordable.
    bool any = false;
    // The qualifier is needed: inside the class the plain name finds the member function that
    // compares two views.
    for (const Purchase& p : bots::Purchases(v)) any = any || p.price <= v.money;
    if (v.gameplay && !v.offlineShown && !any) {
      dry_ += step;
      if (dry_ > summary_.longestNothingAffordable) {
        summary_.longestNothingAffordable = dry_;
        // The stretch already includes this step, so within a launch its start is now less its
        // length: 40 dry seconds at 500 began at 460.
        summary_.longestNothingAffordableAt = now - dry_;
      }
    } else {
      dry_ = 0.0;
    }
    // The hand: absent while the tutorial runs, or pointing at what cannot be done.
    if (v.gameplay && !v.loading && v.step < 10 && v.hand.empty()) {
      absent_ += step;
      summary_.longestHandAbsent = std::max(summary_.longestHandAbsent, absent_);
    } else {
      absent_ = 0.0;
    }
    if (!v.hand.empty() && !HandActionable(v)) {
      stuck_ += step;
      summary_.longestHandNotActionable = std::max(summary_.longestHandNotActionable, stuck_);
    } else {
      stuck_ = 0.0;
    }
    if (!v.hand.empty() && HandActionable(v) && last_ && last_->hand == v.hand) {
      // The hand has kept one actionable target since the last sample. Beyond three seconds that
      // is one lost tap, and `counted_` keeps a longer wait from adding more until the hand moves
      // on or its target stops being actionable.
      same_ += step;
      if (same_ > 3.0 && !counted_) {
        ++summary_.lostTaps;
        counted_ = true;
      }
    } else {
      same_ = 0.0;
      counted_ = false;
    }
    // Truck loads left on the fields, as the least over five minutes, from 20 minutes after
    // the player first came to the farm; a window never spans two farms.
    const double backlog = v.truckCapacity > 0 ? v.FieldStock() / v.truckCapacity : 0.0;
    const auto farm = static_cast<std::size_t>(std::max(0, v.farmIndex));
    // A value of -1 marks a farm not visited yet. The time is set once and survives later
    // launches, so the 20 minutes are not waited for again.
    if (farmSince_.size() <= farm) farmSince_.resize(farm + 1, -1.0);
    if (farmSince_[farm] < 0.0) farmSince_[farm] = now;
    if (last_ && last_->farmIndex != v.farmIndex) SessionGap();
    if (now >= farmSince_[farm] + 20 * 60.0) {
      while (!backlog_.empty() && backlog_.back().second >= backlog) backlog_.pop_back();
      // Entries at least as large as the new one were dropped from the back, so values rise from
      // front to back and the front is the least of the window. After 3 and 5, a 2 removes both
      // and stands alone. The entry just added also keeps the deque from running empty when old
      // ones are dropped.
      backlog_.emplace_back(now, backlog);
      if (!windowStart_) windowStart_ = now;
      while (backlog_.front().first < now - 300.0) backlog_.pop_front();
      // A window counts only once it is five minutes long, or a single low or high sample could
      // pass for a lasting backlog. A casual visit of 120 seconds never gets that far.
      if (now - *windowStart_ >= 300.0) summary_.worstTruckBacklog = std::max(summary_.worstTruckBacklog, backlog_.front().second);
    }
    // A row per whole minute.
    while (now >= nextMinute_ * 60.0) {
      // One sample can close several minutes if it comes late; the first row then takes the
      // purchases and the income, and the others show none.
      MinuteRow r;
      r.minute = nextMinute_;
      r.gameSeconds = v.t;
      r.money = v.money;
      r.earned = summary_.activeIncome + summary_.offlineIncome;
      // Income since the previous row, from running totals: 1500 earned now after 1200 at the last
      // row gives 300.
      r.incomePerMinute = r.earned - earnedAtRow_;
      earnedAtRow_ = r.earned;
      r.step = v.step;
      r.farm = v.farmIndex;
      for (const SiteView& s : v.sites) {
        // Level 0 stands for a site not bought, since an unbought site has a level of its own in
        // the view.
        r.levels.push_back(s.bought ? s.level : 0);
        r.automated.push_back(s.crop ? (s.automated ? 1 : 0) : s.slotsAutomated);
      }
      r.barnLevel = v.barnLevel;
      r.barnAutomated = v.barnAutomated;
      r.marketLevel = v.marketLevel;
      r.marketAutomated = v.marketAutomated;
      r.truckBacklog = backlog;
      r.purchases = std::move(pending_);
      // A moved-from vector may hold anything, so it is cleared before it collects the next
      // minute's purchases.
      pending_.clear();
      rows_.push_back(std::move(r));
      ++nextMinute_;
    }
    summary_.finalMoney = v.money;
    last_ = v;
    lastT_ = now;
  }

  // Ends the backlog window on a change of farm or at the end of a launch. The next one has to
  // fill five minutes from nothing.
  void SessionGap() {
    windowStart_.reset();
    backlog_.clear();
  }

  Summary& Result() { return summary_; }
  // The run is over at `end`: the stretch since the last purchase counts too.
  void Finish(double end) {
    // Only the first 86400 seconds count. With the last purchase at 80000 and the end at 100000
    // the stretch is 6400; a last purchase after the first day adds nothing here. A run without
    // purchases counts from 0.
    if (lastPurchase_ < 24 * 3600.0) {
      summary_.longestWithoutPurchase24h =
          std::max(summary_.longestWithoutPurchase24h, std::min(end, 24 * 3600.0) - lastPurchase_);
    }
  }
  const std::vector<MinuteRow>& Rows() const { return rows_; }

 private:
  // The event carries no amount, so income is the difference from the balance at the last event.
  void OnMoney() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const double money = gm->Money();
    const double delta = money - lastMoney_;
    // Updated before spending is sorted out. From 100, paying 60 and earning 10 gives 40 and then
    // 50, which counts as 10; against the old 100 that income would be lost.
    lastMoney_ = money;
    if (delta <= 0) return;
    UIManager* ui = UIManager::Instance();
    const UIOfflineRewardPopup* reward = ui ? ui->UIOfflineReward() : nullptr;
    // Whatever comes in while the reward popup is fully displayed counts as offline income, a sale
    // in that moment too.
    if (reward && reward->IsShown() && reward->IsCompletelyDisplayed()) {
      summary_.offlineIncome += delta;
    } else {
      summary_.activeIncome += delta;
    }
  }

  // Works from the state alone, not from taps: two levels gained between samples make one entry
  // with the higher level.
  void Purchases(const FarmView& a, const FarmView& b, double now) {
    for (std::size_t i = 0; i < b.sites.size() && i < a.sites.size(); ++i) {
      const SiteView& x = a.sites[i];
      const SiteView& y = b.sites[i];
      const std::string n = "site " + std::to_string(i);
      if (!x.bought && y.bought) Bought(now, n + " unlock");
      if (y.level > x.level) Bought(now, n + " level " + std::to_string(y.level));
      if (y.automated != x.automated || y.slotsAutomated != x.slotsAutomated) Bought(now, n + " automation");
    }
    if (b.barnLevel > a.barnLevel) Bought(now, "barn level " + std::to_string(b.barnLevel));
    if (b.marketLevel > a.marketLevel) Bought(now, "market level " + std::to_string(b.marketLevel));
    if (b.barnAutomated && !a.barnAutomated) Bought(now, "barn automation");
    if (b.marketAutomated && !a.marketAutomated) Bought(now, "market automation");
  }

  // One purchase at `now`: in this minute's row, this hour's count and the stretches between.
  void Bought(double now, std::string what) {
    pending_.push_back(std::move(what));
    // Hours count from zero, so a purchase at 7300 seconds goes to index 2. Growing the list fills
    // hours without purchases with 0.
    const auto hour = static_cast<std::size_t>(std::max(0.0, now) / 3600.0);
    if (summary_.purchasesPerHour.size() <= hour) summary_.purchasesPerHour.resize(hour + 1, 0);
    ++summary_.purchasesPerHour[hour];
    if (lastPurchase_ < 24 * 3600.0) {
      summary_.longestWithoutPurchase24h =
          std::max(summary_.longestWithoutPurchase24h, std::min(now, 24 * 3600.0) - lastPurchase_);
    }
    lastPurchase_ = now;
  }

  void Milestones(const FarmView& v, double now) {
    auto mark = [&](std::optional<double>& m, bool reached) {
      // Only the first time is kept; later samples that still meet the condition leave it alone.
      // The time is that of the sample, so it can trail the event by about one Tick.
      if (reached && !m) m = now;
    };
    mark(summary_.tutorialDone, v.step >= 10);
    bool upgraded = v.barnLevel > 1 || v.marketLevel > 1;
    for (const SiteView& s : v.sites) upgraded = upgraded || (s.bought && s.level > 1);
    mark(summary_.firstUpgrade, upgraded);
    mark(summary_.barnAutomated, v.barnAutomated);
    mark(summary_.marketAutomated, v.marketAutomated);
    mark(summary_.secondFarmBought, v.farmsBought > 1);
    // Later farms have their own lists, or their site 0 would rename the first farm's site 0.
    auto& bought = v.farmIndex == 0 ? summary_.siteBought : summary_.secondFarmSiteBought;
    auto& names = v.farmIndex == 0 ? summary_.siteNames : summary_.secondFarmSiteNames;
    if (bought.size() < v.sites.size()) bought.resize(v.sites.size());
    if (names.size() < v.sites.size()) names.resize(v.sites.size());
    for (std::size_t i = 0; i < v.sites.size(); ++i) {
      names[i] = v.sites[i].name;
      mark(bought[i], v.sites[i].bought);
    }
  }

  Summary summary_;
  std::vector<MinuteRow> rows_;
  // Purchases since the last minute row.
  std::vector<std::string> pending_;
  std::optional<FarmView> last_;
  // Run time of `last_`; has meaning only while `last_` is set.
  double lastT_ = 0.0;
  double start_ = 0.0;
  int nextMinute_ = 0;
  double earnedAtRow_ = 0.0;
  double lastMoney_ = 0.0;
  double dry_ = 0.0;
  double stuck_ = 0.0;
  double absent_ = 0.0;
  std::vector<double> farmSince_;  // when the player first came to each farm
  double lastPurchase_ = 0.0;
  double same_ = 0.0;
  bool counted_ = false;
  // Time and truck loads, with the loads rising from front to back.
  std::deque<std::pair<double, double>> backlog_;
  std::optional<double> windowStart_;
  engine::Subscription moneyChanged_;
};

}  // namespace

// --- kinds, hands and the run --------------------------------------------------------------------

std::optional<Kind> ParseKind(const std::string& name) {
  if (name == "tutorial") return Kind::Tutorial;
  if (name == "hand") return Kind::Hand;
  if (name == "greedy") return Kind::Greedy;
  if (name == "saver") return Kind::Saver;
  if (name == "casual") return Kind::Casual;
  return std::nullopt;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Tutorial:
      return "tutorial";
    case Kind::Hand:
      return "hand";
    case Kind::Greedy:
      return "greedy";
    case Kind::Saver:
      return "saver";
    case Kind::Casual:
      return "casual";
  }
  return "?";
}

void Hands::Tap(const std::string& target) {
  std::string error;
  // Counted before the tap is tried, so a failed tap is in the total as well.
  ++taps_;
  // Written first, so when a tap fails the last tap on the trace is the one that failed.
  if (trace_) *trace_ << Observe().t << " tap " << target << "\n";
  if (!sim_.Tap(Words(target), error)) throw TapFault("tap " + target + ": " + error);
}

RunResult Run(const Options& o, std::ostream& log) {
  namespace fs = std::filesystem;
  fs::create_directories(o.reportDir);
  std::string dataDir = o.dataDir;
  if (dataDir.empty()) {
    dataDir = (fs::path(o.reportDir) / "data").string();
    // Only the default folder is wiped, and only once before the first launch. A folder given by
    // the caller keeps its save, and the launches of a casual run share theirs.
    fs::remove_all(dataDir);  // a new player
  }
  const double end = o.hours * 3600.0;
  const bool casual = o.kind == Kind::Casual;
  std::unique_ptr<Player> player = MakePlayer(o.kind);
  std::unique_ptr<Recorder> rec;
  std::vector<std::string> siteNames;
  RunResult result;
  int taps = 0;

  // Any kind but casual steps by the whole length and so launches once. Casual steps by an hour:
  // 5400 seconds give launches at 0 and 3600. A failed tap ends the loop through the status.
  for (double start = 0.0; start < end && result.status == 0; start += casual ? CasualPeriod : end) {
    // The last visit is cut at the end of the run: with 3660 seconds in all, the one at 3600 lasts
    // 60.
    const double length = casual ? std::min(CasualSession, end - start) : end;
    sim::SimOptions so;
    so.dataDir = dataDir;
    so.seed = o.seed;
    // Moves the game's clock on by the time since the run began, so the next launch sees the hours
    // away.
    so.clock = o.clock.AddSeconds(start);
    so.dt = o.dt;
    so.screenWidth = o.screenWidth;
    so.screenHeight = o.screenHeight;
    sim::Sim game(std::move(so), content::ShippedSetup());
    game.Frames(1);
    // Made once, after the first frame, when the number of sites can be read; later launches add
    // to the same recorder.
    if (!rec) {
      const FarmView first = Observe();
      for (const SiteView& s : first.sites) siteNames.push_back("site" + std::to_string(s.index));
      rec = std::make_unique<Recorder>(o, first.sites.size());
    }
    rec->Launch(start);
    Hands hands(game, o.trace ? &log : nullptr);
    try {
      for (;;) {
        const FarmView v = Observe();
        // Sampled before the length is checked, so the state at the end of the launch is recorded
        // too, though the bot no longer acts on it.
        rec->Sample(v);
        if (v.t >= length) break;
        player->Act(v, hands);
        game.Wait(Tick);
      }
    } catch (const TapFault& fault) {
      // The report is still written after a failed tap. Other exceptions leave Run without a
      // report and become status 1 in BotMain.
      result.status = 3;
      result.error = fault.what();
      log << "fieldline-sim: the " << KindName(o.kind) << " bot failed: " << fault.what() << "\n";
    }
    taps += hands.Taps();
    // The subscription goes before the game quits, so no money event of the shutdown reaches the
    // recorder.
    rec->Close();
    rec->SessionGap();
    game.Quit();
  }

  // The recorder exists only if the loop ran at least once, so the hours must be above zero;
  // BotMain refuses anything else.
  rec->Finish(end);
  Summary& summary = rec->Result();
  summary.taps = taps;
  summary.error = result.error;
  WriteCsv((fs::path(o.reportDir) / "run.csv").string(), rec->Rows(), siteNames);
  WriteSummary((fs::path(o.reportDir) / "summary.json").string(), summary);
  WriteSvg((fs::path(o.reportDir) / "report.svg").string(), rec->Rows(), summary);
  return result;
}

// --- the command line ----------------------------------------------------------------------------

bool IsBotCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--bot") return true;
  }
  return false;
}

int BotMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
  const char* usage =
      "usage: fieldline-sim --bot tutorial|hand|greedy|saver|casual --hours H --report DIR [--seed N] [--dt S]\n"
      "                     [--data-dir DIR] [--clock YYYY-MM-DDTHH:MM:SS] [--screen WxH]\n";
  Options o;
  bool haveKind = false, haveHours = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    // Takes the next argument as a number and steps over it. The whole text must be used, so "2h"
    // fails, as do an empty text, "inf" and "nan".
    auto number = [&](double& outValue) {
      if (!v) return false;
      char* endp = nullptr;
      outValue = std::strtod(v, &endp);
      ++i;
      return *v && endp && !*endp && std::isfinite(outValue);
    };
    double value = 0.0;
    if (a == "--bot") {
      const auto kind = v ? ParseKind(v) : std::nullopt;
      // The comma prints the message first and then makes 2 the returned status, as in the other
      // checks of the arguments.
      if (!kind) return err << "fieldline-sim: --bot takes tutorial, hand, greedy, saver or casual\n" << usage, 2;
      o.kind = *kind;
      haveKind = true;
      ++i;
    } else if (a == "--hours") {
      if (!number(value) || value <= 0 || value > 24 * 30) return err << "fieldline-sim: --hours takes hours in (0, 720]\n", 2;
      o.hours = value;
      haveHours = true;
    } else if (a == "--report") {
      if (!v || !*v) return err << "fieldline-sim: --report needs a folder\n", 2;
      o.reportDir = v;
      ++i;
    } else if (a == "--data-dir") {
      if (!v || !*v) return err << "fieldline-sim: --data-dir needs a folder\n", 2;
      o.dataDir = v;
      ++i;
    } else if (a == "--seed") {
      char* endp = nullptr;
      if (!v || !*v) return err << "fieldline-sim: --seed needs a number\n", 2;
      o.seed = std::strtoull(v, &endp, 10);
      // strtoull accepts a minus sign and wraps the value around, so "-1" would become a huge seed
      // if it were not refused.
      if (*endp || *v == '-') return err << "fieldline-sim: bad seed '" << v << "'\n", 2;
      ++i;
    } else if (a == "--dt") {
      if (!number(value) || value <= 0 || value > 1) return err << "fieldline-sim: --dt takes seconds in (0, 1]\n", 2;
      o.dt = static_cast<float>(value);
    } else if (a == "--clock") {
      const auto date = v ? sim::ParseDateTime(v) : std::nullopt;
      if (!date) return err << "fieldline-sim: --clock takes YYYY-MM-DDTHH:MM:SS\n", 2;
      o.clock = *date;
      ++i;
    } else if (a == "--screen") {
      int w = 0, h = 0;
      if (!sim::ParseScreenSize(v, w, h))
        return err << "fieldline-sim: --screen takes WIDTHxHEIGHT\n", 2;
      o.screenWidth = w;
      o.screenHeight = h;
      ++i;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--help" || a == "-h") {
      out << usage;
      return 0;
    } else {
      return err << "fieldline-sim: '" << a << "' does not go with --bot\n" << usage, 2;
    }
  }
  if (!haveKind || !haveHours || o.reportDir.empty()) return err << "fieldline-sim: --bot needs --hours and --report\n" << usage, 2;
  try {
    const RunResult r = Run(o, err);
    // The exit status is 0 for a finished run, 3 for a failed tap, 2 for bad arguments and 1 for
    // another exception.
    return r.status;
  } catch (const std::exception& e) {
    err << "fieldline-sim: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace bots
