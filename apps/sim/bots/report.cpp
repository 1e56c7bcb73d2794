/*
 * Turns the rows and the summary of a bot run into three files: a CSV table, a JSON summary and an
 * SVG chart. Each writer builds its whole text in memory and passes it to WriteFile, which throws
 * when the stream has failed. The writers share no state and can be called in any order.
 * Milestones that were never reached stay empty optionals up to the output, where the JSON shows
 * them as null and the chart leaves them out.
 */
#include "apps/sim/bots/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace bots {

namespace {

// Numbers as text that reads back the same on every machine.
std::string Num(double v) {
  char buf[64];
  // Fixed notation keeps exponents out of the table and the chart's coordinates: 1234567.891
  // becomes 1234567.89.
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

void WriteFile(const std::string& path, const std::string& text) {
  // Binary mode keeps each "\n" as one byte on Windows too, and trunc replaces the report of an
  // earlier run.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // A stream that could not open ignores the write and stays failed, so this one check covers a
  // missing folder as well.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Null tells "never happened" apart from "happened at 0". Plain double fields convert to a filled
// optional on the way in, so they only get the rounding to hundredths: 12.3456 becomes 12.35.
nlohmann::ordered_json Seconds(const std::optional<double>& s) {
  if (!s) return nullptr;
  return std::round(*s * 100.0) / 100.0;
}

// Works one character at a time, so the ampersands it adds are not escaped again. Quotes pass
// through unchanged: the result fits between tags, where the chart puts it, but not inside an
// attribute value.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Drops fractions, and from an hour on the seconds too: 125.9 gives 2m05 and 3725 gives 1h02.
std::string Clock(double seconds) {
  const long s = static_cast<long>(seconds);
  char buf[32];
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ldh%02ld", s / 3600, (s / 60) % 60);
  else std::snprintf(buf, sizeof buf, "%ldm%02ld", s / 60, s % 60);
  return buf;
}

}  // namespace

// Both must be automated, so the later time counts: barn at 300 and market at 480 give 480. With
// either one missing there is no time at all.
std::optional<double> Summary::BarnAndMarketAutomated() const {
  if (!barnAutomated || !marketAutomated) return std::nullopt;
  return std::max(*barnAutomated, *marketAutomated);
}

std::vector<Milestone> Summary::Milestones() const {
  std::vector<Milestone> out;
  // Skips what was never reached, so the list can be shorter than the set of names tried here.
  auto add = [&](const std::string& name, const std::optional<double>& s) {
    if (s) out.push_back({name, *s});
  };
  add("tutorial done", tutorialDone);
  add("first upgrade", firstUpgrade);
  add("barn and market automated", BarnAndMarketAutomated());
  for (std::size_t i = 0; i < siteBought.size(); ++i) {
    // The names may be fewer than the sites; a site without one is called by its index, as in
    // "site 3 bought".
    add((i < siteNames.size() ? siteNames[i] : "site " + std::to_string(i)) + " bought", siteBought[i]);
  }
  add("second farm bought", secondFarmBought);
  // The stable sort leaves milestones of the same second in the order they were added, so equal
  // runs give equal lists.
  std::stable_sort(out.begin(), out.end(), [](const Milestone& a, const Milestone& b) { return a.seconds < b.seconds; });
  return out;
}

// The header and the row loop list the same columns by hand, so a column added to one must go in
// the same place in the other. The number of site columns comes from siteNames in both, never from
// a row's own vectors.
void WriteCsv(const std::string& path, const std::vector<MinuteRow>& rows, const std::vector<std::string>& siteNames) {
  std::ostringstream out;
  out << "minute,game_s,money,earned,income_per_min,tutorial_step,farm";
  for (std::size_t i = 0; i < siteNames.size(); ++i) out << ",site" << i << "_level,site" << i << "_automated";
  out << ",barn_level,barn_automated,market_level,market_automated,truck_backlog_loads,purchases\n";
  for (const MinuteRow& r : rows) {
    out << r.minute << ',' << Num(r.gameSeconds) << ',' << Num(r.money) << ',' << Num(r.earned) << ','
        << Num(r.incomePerMinute) << ',' << r.step << ',' << r.farm;
    for (std::size_t i = 0; i < siteNames.size(); ++i) {
      // A row with fewer sites than the header is filled up with zeros, which keeps the later
      // columns in line.
      out << ',' << (i < r.levels.size() ? r.levels[i] : 0) << ',' << (i < r.automated.size() ? r.automated[i] : 0);
    }
    out << ',' << r.barnLevel << ',' << (r.barnAutomated ? 1 : 0) << ',' << r.marketLevel << ','
        << (r.marketAutomated ? 1 : 0) << ',' << Num(r.truckBacklog) << ',';
    // Semicolons keep a minute's purchases together in the one last field.
    for (std::size_t i = 0; i < r.purchases.size(); ++i) out << (i ? ";" : "") << r.purchases[i];
    out << '\n';
  }
  WriteFile(path, out.str());
}

void WriteSummary(const std::string& path, const Summary& s) {
  // The ordered type writes keys in the order they are set here, so summaries of two runs compare
  // line by line.
  nlohmann::ordered_json j;
  j["bot"] = s.bot;
  j["seed"] = s.seed;
  j["hours"] = s.hours;
  // Six decimals keep a frame step readable: 1/60 is written as 0.016667.
  j["dt"] = std::round(s.dt * 1e6) / 1e6;
  nlohmann::ordered_json m;
  m["tutorialDone"] = Seconds(s.tutorialDone);
  m["firstUpgrade"] = Seconds(s.firstUpgrade);
  m["barnAutomated"] = Seconds(s.barnAutomated);
  m["marketAutomated"] = Seconds(s.marketAutomated);
  m["barnAndMarketAutomated"] = Seconds(s.BarnAndMarketAutomated());
  // Made an array explicitly, because a json value nothing was pushed to would be written as null
  // instead of [].
  nlohmann::ordered_json sites = nlohmann::ordered_json::array();
  // Sites not bought still get their null, so positions go on matching the sites' order.
  for (const auto& b : s.siteBought) sites.push_back(Seconds(b));
  m["sitesBought"] = std::move(sites);
  m["sites"] = s.siteNames;
  m["secondFarmBought"] = Seconds(s.secondFarmBought);
  nlohmann::ordered_json second = nlohmann::ordered_json::array();
  for (const auto& b : s.secondFarmSiteBought) second.push_back(Seconds(b));
  m["secondFarmSitesBought"] = std::move(second);
  m["secondFarmSites"] = s.secondFarmSiteNames;
  j["milestones"] = std::move(m);
  j["purchasesPerHour"] = s.purchasesPerHour;
  j["longestWithoutPurchase24h"] = Seconds(s.longestWithoutPurchase24h);
  j["longestNothingAffordable"] = Seconds(s.longestNothingAffordable);
  j["longestNothingAffordableAt"] = Seconds(s.longestNothingAffordableAt);
  j["longestHandNotActionable"] = Seconds(s.longestHandNotActionable);
  j["longestHandAbsent"] = Seconds(s.longestHandAbsent);
  j["lostTaps"] = s.lostTaps;
  j["worstTruckBacklogLoads"] = std::round(s.worstTruckBacklog * 100.0) / 100.0;
  j["activeIncome"] = std::round(s.activeIncome * 100.0) / 100.0;
  j["offlineIncome"] = std::round(s.offlineIncome * 100.0) / 100.0;
  // A run without active income gives 0 instead of a division by zero; otherwise four decimals, so
  // 200 of 600 gives 0.3333.
  j["offlineShareOfActiveIncome"] =
      s.activeIncome > 0 ? std::round(s.offlineIncome / s.activeIncome * 1e4) / 1e4 : 0.0;
  j["finalMoney"] = std::round(s.finalMoney * 100.0) / 100.0;
  j["taps"] = s.taps;
  j["error"] = s.error.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.error);
  WriteFile(path, j.dump(2) + "\n");
}

void WriteSvg(const std::string& path, const std::vector<MinuteRow>& rows, const Summary& summary) {
  // The margins leave a plot from 80 to 970 across and 50 to 450 down; the wide bottom one holds
  // the time labels and the legend.
  constexpr double W = 1000, H = 600, L = 80, R = 30, T = 50, B = 150;
  // At least a minute, so x() does not divide by zero when there are no rows or only minute 0.
  const double endS = std::max(60.0, rows.empty() ? 60.0 : rows.back().minute * 60.0);
  // Starting at 10 makes top at least 1, which y() divides by.
  double hi = 10.0;
  for (const MinuteRow& r : rows) hi = std::max({hi, r.money, r.earned, r.incomePerMinute});
  // Rounds up to a whole power of ten: a highest value of 25000 has a log of about 4.4, so the
  // axis ends at 1e5.
  const double top = std::ceil(std::log10(hi));
  auto x = [&](double seconds) { return L + (W - L - R) * seconds / endS; };
  // Values below 1 sit on the base line, as the log of 0 has no place on the chart. With top 5,
  // 1000 lands at 50 + 400 * (1 - 3/5) = 210.
  auto y = [&](double v) { return T + (H - T - B) * (1.0 - std::log10(std::max(1.0, v)) / top); };

  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
    << ' ' << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  s << "<text x=\"" << L << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">Fieldline " << Escape(summary.bot)
    << " bot, seed " << summary.seed << ", " << Num(summary.hours) << " h</text>\n";
  // Axes and the log grid.
  for (int p = 0; p <= static_cast<int>(top); ++p) {
    const double gy = y(std::pow(10.0, p));
    s << "<line x1=\"" << L << "\" y1=\"" << Num(gy) << "\" x2=\"" << W - R << "\" y2=\"" << Num(gy)
      << "\" stroke=\"#e4e4e4\"/>\n";
    s << "<text x=\"" << L - 6 << "\" y=\"" << Num(gy + 4) << "\" text-anchor=\"end\">1e" << p << "</text>\n";
  }
  const int ticks = 8;
  for (int i = 0; i <= ticks; ++i) {
    const double sec = endS * i / ticks;
    s << "<text x=\"" << Num(x(sec)) << "\" y=\"" << H - B + 18 << "\" text-anchor=\"middle\">" << Clock(sec)
      << "</text>\n";
  }
  s << "<line x1=\"" << L << "\" y1=\"" << H - B << "\" x2=\"" << W - R << "\" y2=\"" << H - B
    << "\" stroke=\"#333\"/>\n";
  s << "<line x1=\"" << L << "\" y1=\"" << T << "\" x2=\"" << L << "\" y2=\"" << H - B << "\" stroke=\"#333\"/>\n";
  // Milestones.
  int n = 0;
  for (const Milestone& m : summary.Milestones()) {
    const double mx = x(m.seconds);
    s << "<line x1=\"" << Num(mx) << "\" y1=\"" << T << "\" x2=\"" << Num(mx) << "\" y2=\"" << H - B
      << "\" stroke=\"#b04040\" stroke-dasharray=\"3,3\"/>\n";
    // Labels step down through six heights, 13 units apart, so that close milestones stay
    // readable; the seventh starts at the top again.
    s << "<text x=\"" << Num(mx + 3) << "\" y=\"" << T + 12 + 13 * (n % 6) << "\" fill=\"#b04040\">" << Escape(m.name)
      << " " << Clock(m.seconds) << "</text>\n";
    ++n;
  }
  // Curves.
  struct Curve {
    const char* name;
    const char* colour;
    // A pointer to the row's field lets one loop draw every curve.
    double MinuteRow::*value;
  };
  const Curve curves[] = {{"money", "#2a6fdb", &MinuteRow::money},
                          {"total earned", "#2e9e44", &MinuteRow::earned},
                          {"income per minute", "#e08a00", &MinuteRow::incomePerMinute}};
  int k = 0;
  for (const Curve& c : curves) {
    s << "<polyline class=\"curve\" fill=\"none\" stroke=\"" << c.colour << "\" stroke-width=\"2\" points=\"";
    for (const MinuteRow& r : rows) s << Num(x(r.minute * 60.0)) << ',' << Num(y(r.*c.value)) << ' ';
    s << "\"/>\n";
    // Legend lines go below the time labels, at 495, 515 and 535.
    const double ly = H - B + 45 + 20 * k;
    s << "<line x1=\"" << L << "\" y1=\"" << ly << "\" x2=\"" << L + 30 << "\" y2=\"" << ly << "\" stroke=\""
      << c.colour << "\" stroke-width=\"3\"/>\n";
    s << "<text x=\"" << L + 38 << "\" y=\"" << ly + 4 << "\">" << c.name << " (log scale)</text>\n";
    ++k;
  }
  s << "<text x=\"" << W / 2 << "\" y=\"" << H - 20 << "\" text-anchor=\"middle\">time since the first launch</text>\n";
  s << "</svg>\n";
  WriteFile(path, s.str());
}

}  // namespace bots
