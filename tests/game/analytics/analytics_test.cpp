// Sections:
//   fixture
//   the backlog
//   the event file
//   milestones, frame rate and play time
//   the record

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/input/touch_source.h"
#include "engine/scene/game_object.h"
#include "engine/storage/preferences.h"
#include "fixtures/test_world.h"
#include "game/analytics/local_analytics_services.h"
#include "game/analytics/studio_analytics.h"

namespace {

using fixtures::TempDir;
using fixtures::TestWorld;
using KT::Studio::Analytics::AnalyticsEventFile;
using KT::Studio::Analytics::DesignEventDimensions;
using KT::Studio::Analytics::IPublisherAnalyticsService;
using KT::Studio::Analytics::ResourceFlowType;
using KT::Studio::Analytics::StudioAnalytics;
using KT::Studio::Analytics::TrackedDatas;
using nlohmann::json;

// Valid only while a world is open. Each call looks the instance up again, because a restart
// destroys the engine and the layer with it; do not hold the reference across one.
StudioAnalytics& Analytics() { return *StudioAnalytics::Instance(); }

// The stream is a temporary, closed at the end of the statement, so the text is on disk when this
// returns. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The record is JSON text stored as a string inside the preferences JSON. Dumping escapes it, so
// even a damaged record leaves the preferences file itself valid. Call it before Open, which is
// when the record is read.
void StoreRecord(const TempDir& dir, const std::string& recordText) {
  WriteFile(dir.File("preferences.json"), json{{TrackedDatas::PlayerPrefKey, recordText}}.dump());
}

// --- fixture -------------------------------------------------------------------------------------

// The headless game on a temp folder, with a publisher stand-in that is ready
// at the first frame unless told otherwise.
class AnalyticsWorld : public ::testing::Test {
 protected:
  // Builds the game on the test's folder, so files left by an earlier run are picked up again.
  // Without a date the clock starts at the world's fixed start date.
  void Open(float initDelay = 0.0f, std::optional<engine::DateTime> date = std::nullopt) {
    sim::SimOptions o;
    o.dataDir = dir.Path();
    o.clock = date.value_or(TestWorld::StartDate());
    // The tutorial reports too; these tests watch the layer alone.
    content::GameSetup setup = fixtures::SmallGame();
    setup.skipOnboarding = true;
    sim = std::make_unique<sim::Sim>(std::move(o), setup);
    // Set before the first frame, so the delay is in place before any frame time passes.
    Analytics().SetPublisherInitDelay(initDelay);
  }
  // Quits, destroys the old game and only then opens a new one on the same folder, so two games
  // never share the files. Without a date the new run starts at the same clock time as a default
  // first run.
  void Restart(std::optional<engine::DateTime> date = std::nullopt) {
    sim->Quit();
    sim.reset();
    Open(0.0f, date);
  }
  engine::Engine& Engine() { return sim->GetEngine(); }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Engine().Frame(dt);
  }
  // The position does not matter to these tests, only that a finger goes down or up. A frame has
  // to follow for the event to be handled.
  void Touch(engine::TouchEventKind kind) { Engine().Touch().Feed(kind, {5.0f, 5.0f}); }

  // Every line of analytics.jsonl.
  std::vector<json> Lines() const {
    // The file is read afresh at every call, while the game still has it in use, so an event must
    // have reached the disk by the time its tracking call returns. A missing file gives an empty
    // list, and a malformed line makes the parser throw, which fails the test.
    std::vector<json> lines;
    std::ifstream in(dir.File("analytics.jsonl"));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  // Names of the design events sent, in order, that start with `prefix`.
  std::vector<std::string> Sent(const std::string& prefix = "") const {
    std::vector<std::string> names;
    for (const json& l : Lines()) {
      const std::string name = l["name"];
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test. Lines of other kinds are left out even if their names match.
      if (l["kind"] == "design" && name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
  // The value of the last design event with that name; NaN when none.
  float ValueOf(const std::string& name) const {
    // NaN equals nothing, itself included, so a comparison against a missing event fails instead
    // of passing by accident.
    float value = std::nanf("");
    for (const json& l : Lines()) {
      if (l["kind"] == "design" && l["name"] == name) value = l["value"];
    }
    return value;
  }

  // Declared before the game so that it is destroyed after it: the folder must outlive anything
  // still writing there.
  TempDir dir;
  std::unique_ptr<sim::Sim> sim;
};

using Backlog = AnalyticsWorld;

// --- the backlog ---------------------------------------------------------------------------------

TEST_F(Backlog, QueuedEventsAreLoggedAndSentInOrderWhenTheServiceIsReady) {
  // With no backup beside it, the damaged save makes the game report an error event while it is
  // still opening, before the test can send its own.
  WriteFile(dir.File("save.json"), "{ damaged");
  Open(/*initDelay=*/1.0f);
  Analytics().TrackDesignEvent("Test:Early", 1.5f);
  engine::Log::Capture log;
  Frames(30, 1.0f / 60);  // half a second of real time: not ready yet
  // The order shows when each event arises: the save error during opening, the test's event before
  // the first frame, and the daily sessions event in that frame.
  const std::vector<std::pair<std::string, float>> queued = {
      {"Error:Save:SaveLoadFailAndBackupMissing", 0.0f}, {"Test:Early", 1.5f}, {"Miscellaneous:DailySessions:0", 0.0f}};
  EXPECT_EQ(StudioAnalytics::EventsBacklog(), queued);
  EXPECT_TRUE(Lines().empty());

  // 30 + 31 frames make 61/60 s, just over the delay of one second. The extra frame keeps the test
  // from depending on how sixty additions of 1/60 round.
  Frames(31, 1.0f / 60);
  EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
  std::vector<std::string> logged;
  for (const auto& l : log.Lines()) {
    if (l.text.rfind("EVENT: ", 0) == 0) logged.push_back(l.text);
  }
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "EVENT: tracking event from backlog: Error:Save:SaveLoadFailAndBackupMissing, 0",
                        "EVENT: tracking event from backlog: Test:Early, 1.5",
                        "EVENT: tracking event from backlog: Miscellaneous:DailySessions:0, 0"}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Error:Save:SaveLoadFailAndBackupMissing", "Test:Early",
                                              "Miscellaneous:DailySessions:0"}));
  EXPECT_FLOAT_EQ(ValueOf("Test:Early"), 1.5f);

  // Once ready, events go straight out and are not logged.
  Analytics().TrackDesignEvent("Test:Late", 0.0f);
  // No frame runs between the call and this check: a ready service receives the event within the
  // tracking call.
  EXPECT_EQ(Sent().back(), "Test:Late");
  EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
  EXPECT_EQ(logged.size(), 3u);
}

// A service that is already initialised when it is handed in, and so never
// raises its notification.
class ReadyService : public IPublisherAnalyticsService {
 public:
  explicit ReadyService(std::vector<std::string>& sent) : sent_(sent) {}
  bool IsInitialized() const override { return true; }
  // Handed out for listeners to subscribe to, but not raised anywhere in this class.
  engine::Event<>& Initialized() override { return initialized_; }
  // Keeps only the names, in order of arrival, which is all the test needs to compare.
  void TrackDesignEvent(const std::string& name, const DesignEventDimensions&, std::optional<float>) override {
    sent_.push_back(name);
  }
  void TrackResourceEvent(ResourceFlowType, const std::string&, float, const std::string&,
                          const std::string&) override {}

 private:
  std::vector<std::string>& sent_;
  engine::Event<> initialized_;
};

TEST_F(Backlog, AServiceReadyBeforeTheLayerListensStillGetsTheQueue) {
  Open(/*initDelay=*/100.0f);
  // The long delay keeps the built-in service from becoming ready, and this one frame puts the
  // daily sessions event at the head of the queue.
  Frames(1, 1.0f / 60);
  std::vector<std::string> sent;
  Analytics().TrackDesignEvent("Test:Queued", 0.0f);
  // The queue must be passed on inside this call. Waiting for the notification would leave both
  // events stuck, and no further frame is run here.
  Analytics().UsePublisherService(std::make_unique<ReadyService>(sent));
  EXPECT_EQ(sent, (std::vector<std::string>{"Miscellaneous:DailySessions:0", "Test:Queued"}));
  EXPECT_TRUE(StudioAnalytics::EventsBacklog().empty());
}

TEST_F(Backlog, ASecondLayerStaysInertAndLeavesTheRecordAlone) {
  StoreRecord(dir, R"({"totalSession":4})");
  Open();
  StudioAnalytics* first = StudioAnalytics::Instance();
  Analytics().TrackDesignEvent("Test:Queued", 0.0f);
  // The first layer has already raised the session count from 4 to 5. A second one that loaded the
  // record again would make it 6, and one that took over would replace the instance.
  Engine().GetScene().CreateObject("Another")->AddComponent<StudioAnalytics>();
  EXPECT_EQ(StudioAnalytics::Instance(), first);
  EXPECT_EQ(StudioAnalytics::TrackedData().totalSession, 5);
  // No frame has run yet, so the queue holds just the test's event; the second layer has neither
  // cleared it nor added to it.
  EXPECT_EQ(StudioAnalytics::EventsBacklog().size(), 1u);
  Frames(1, 1.0f / 60);
  // Two active layers would each report the daily sessions in this frame.
  EXPECT_EQ(Sent("Miscellaneous:DailySessions:").size(), 1u);
}

using EventFile = AnalyticsWorld;

// --- the event file ------------------------------------------------------------------------------

TEST_F(EventFile, HoldsOneJsonLinePerEventWithTheWallClockTime) {
  Open();
  Frames(1, 1.0f / 60);
  // The amount is passed as -5 and written as 5: the direction is carried by the flow type.
  Analytics().TrackResourceEvent(ResourceFlowType::Sink, "Money", -5.0f, "Upgrade", "Field_0");
  Analytics().TrackOnboarding("Intro", 0);
  const std::vector<json> lines = Lines();
  // Asserted, not expected, because the indexing below would run past the end of a shorter list.
  // The single onboarding call accounts for two of the four lines.
  ASSERT_EQ(lines.size(), 4u);  // daily sessions, resource, onboarding, progression
  const json& daily = lines[0];
  EXPECT_EQ(daily["service"], "publisher");
  EXPECT_EQ(daily["kind"], "design");
  EXPECT_EQ(daily["name"], "Miscellaneous:DailySessions:0");
  EXPECT_EQ(daily["value"], 0.0);
  // No frame has run since the events were sent, so the clock still stands where they were
  // stamped.
  const engine::DateTime now = engine::Clock::Now();
  EXPECT_EQ(lines[1]["ticks"], now.ticks);
  EXPECT_EQ(lines[1]["time"], "2026-03-01T12:00:00");
  EXPECT_EQ(lines[1]["kind"], "resource");
  EXPECT_EQ(lines[1]["name"], "Money");
  EXPECT_EQ(lines[1]["value"], 5.0);
  EXPECT_EQ(lines[1]["flowType"], "Sink");
  EXPECT_EQ(lines[1]["itemType"], "Upgrade");
  EXPECT_EQ(lines[1]["itemId"], "Field_0");
  EXPECT_EQ(lines[2]["name"], "Onboarding:V0_1:0_Intro");
  EXPECT_EQ(lines[3]["service"], "progression");
  EXPECT_EQ(lines[3]["kind"], "progression");
  EXPECT_EQ(lines[3]["status"], "Start");
  EXPECT_EQ(lines[3]["name"], "Level_1");
  EXPECT_EQ(lines[3]["value"], 0);
}

// Design events written through the short form read byte for byte as the JSON
// writer's line; names and values it does not cover take the JSON path.
TEST_F(EventFile, DesignLinesWithoutTheJsonWriterMatchItsText) {
  Open();
  // The cases sit at the edges of number and string formatting: quotes, a backslash and a tab that
  // need escaping, a non-ASCII letter, a fraction, negative values, a zero whose sign must
  // survive, a very large value, and an absent one, which becomes null.
  const std::pair<std::string, std::optional<float>> events[] = {
      {"Playtime:TimePlayed:InSeconds:10", 0.0f}, {"Field:Field_2:Bought", 4512.0f},
      {"quote\"back\\slash", 45.0f},            {"Ümlaut\tand tab", 1.0f},
      {"Miscellaneous:AverageFPS:Field:1", 59.5f}, {"negative", -3.0f},
      {"negative zero", -0.0f},                    {"no value", std::nullopt},
      {"huge", 3e15f}};
  AnalyticsEventFile shortForm(dir.File("short"));
  AnalyticsEventFile viaJson(dir.File("json"));
  for (const auto& [name, value] : events) {
    // No frame runs inside the loop, so both writers stamp the same time and the lines can match
    // byte for byte.
    shortForm.WriteDesign(name, value);
    // The ordered variant keeps keys in the order they are added; the plain json type would sort
    // them and the bytes would differ.
    nlohmann::ordered_json line;
    line["service"] = "publisher";
    line["kind"] = "design";
    line["name"] = name;
    if (value) {
      // As the publisher's stand-in writes a value: the double its shortest text reads as.
      char shortest[32] = {};
      // Widening a float directly would expose its rounding: 0.1f would print as
      // 0.10000000149011612. Going through the shortest text gives the double 0.1. The last byte
      // of the buffer is held back, so the text stays zero-terminated for strtod.
      std::to_chars(shortest, shortest + sizeof shortest - 1, *value);
      line["value"] = std::strtod(shortest, nullptr);
    } else {
      line["value"] = nullptr;
    }
    viaJson.Write(std::move(line));
  }
  auto text = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  const std::string expected = text(viaJson.Path());
  // One line per event must be there; otherwise two empty files would compare as equal.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), std::ssize(events));
  EXPECT_EQ(text(shortForm.Path()), expected);
}

// The names of the design events in one file of the log, in order.
std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) names.push_back(json::parse(line)["name"]);
  return names;
}

TEST_F(EventFile, IsRotatedAtOneMegabyteKeepingOneOldFile) {
  const std::string current = dir.File(AnalyticsEventFile::FileName);
  const std::string old = current + AnalyticsEventFile::OldFileSuffix;
  const std::string filler(10000, 'x');  // about a hundred events a megabyte
  int sent = 0;
  auto send = [&](int n) {
    // The counter runs on across calls, and so across the restart, which lets the check find a
    // missing or repeated event by its number.
    for (int i = 0; i < n; ++i, ++sent) Analytics().TrackDesignEvent("Test:" + std::to_string(sent) + ":" + filler, 0.0f);
  };
  auto check = [&] {
    namespace fs = std::filesystem;
    EXPECT_LE(fs::file_size(current), AnalyticsEventFile::MaxBytes);
    EXPECT_LE(fs::file_size(old), AnalyticsEventFile::MaxBytes);
    EXPECT_FALSE(fs::exists(old + ".1"));
    // The newest events in the current file, the ones just before them in
    // the old one: nothing lost at the seam.
    std::vector<std::string> names = NamesIn(old);
    for (const auto& n : NamesIn(current)) names.push_back(n);
    // An assertion in a lambda leaves only the lambda. It still protects the access to the last
    // name.
    ASSERT_GT(names.size(), 100u);
    EXPECT_EQ(names.back(), "Test:" + std::to_string(sent - 1) + ":" + filler);
    for (std::size_t i = 1; i < names.size(); ++i) {
      // A run also writes its daily sessions event among the numbered ones. Pairs touching such a
      // line are passed over, as they have no number to compare.
      if (names[i].rfind("Test:", 0) != 0 || names[i - 1].rfind("Test:", 0) != 0) continue;
      EXPECT_EQ(std::stoi(names[i].substr(5)), std::stoi(names[i - 1].substr(5)) + 1) << i;
    }
  };
  Open();
  Frames(1, 1.0f / 60);
  send(250);  // two megabytes and a half: rotated twice
  check();
  Restart();  // a new run goes on with the file as it stands
  Frames(1, 1.0f / 60);
  send(60);
  check();
}

TEST_F(EventFile, AnUnwritableFileIsReportedOnceAndNeverStopsTheGame) {
  // A directory of that name makes opening the file for writing fail on any platform, without
  // touching permissions.
  std::filesystem::create_directories(dir.File("analytics.jsonl"));  // a folder where the file should be
  // Capturing starts before the game opens, so a warning given during opening would be counted
  // too.
  engine::Log::Capture log;
  Open();
  Frames(1, 1.0f / 60);
  Analytics().TrackDesignEvent("Test:A", 0.0f);
  Analytics().TrackDesignEvent("Test:B", 0.0f);
  Frames(1, 1.0f / 60);
  std::size_t warnings = 0;
  // Each comparison adds 0 or 1. Four events or more could fail to be written here, but the file
  // may be named in one log line only.
  for (const auto& l : log.Lines()) warnings += l.text.find("analytics.jsonl") != std::string::npos;
  EXPECT_EQ(warnings, 1u);
}

TEST_F(EventFile, OnboardingStepsAreReportedOnceWithProgressionOnlyForTheFirst) {
  Open();
  Frames(21, 0.5f);  // 10.5 s played
  // The repeat carries the same step and must add nothing, neither an event nor a second entry in
  // the tracked list.
  Analytics().TrackOnboarding("Intro", 0);
  Analytics().TrackOnboarding("Intro", 0);
  Analytics().TrackOnboarding("BuyField", 1);
  EXPECT_EQ(Sent("Onboarding:"), (std::vector<std::string>{"Onboarding:V0_1:0_Intro", "Onboarding:V0_1:1_BuyField"}));
  // 10.5 seconds were played, and the event carries the whole seconds, 10.
  EXPECT_FLOAT_EQ(ValueOf("Onboarding:V0_1:1_BuyField"), 10.0f);
  int progression = 0;
  for (const json& l : Lines()) progression += l["kind"] == "progression";
  EXPECT_EQ(progression, 1);
  EXPECT_EQ(StudioAnalytics::TrackedData().listForOnboardingTrackedIndex, (std::vector<int>{0, 1}));
}

TEST_F(EventFile, PlaytimeOperationsCarryTheWholeSecondsPlayed) {
  Open();
  Frames(21, 0.5f);  // 10.5 s played
  // The first upgrade of a record sends an additional event ahead of its own; the second upgrade
  // does not.
  Analytics().TrackUpgradeProgression("Farm0", "Field", 3);
  Analytics().TrackUpgradeProgression("Farm0", "Truck", 4);
  Analytics().TrackFarmCompleted(2);
  Analytics().TrackDesignEventWithPlaytime("Test:Plain");
  Analytics().TrackDesignEventWithPlaytimeWithControlTotalCount("Test:Count125", 125);
  // 125 is the last count still reported, so this call must leave no event.
  Analytics().TrackDesignEventWithPlaytimeWithControlTotalCount("Test:Count126", 126);
  const std::vector<std::string> expected = {"Upgrade:FirstTimeBought", "Upgrade:_Farm0:Field:3",
                                             "Upgrade:_Farm0:Truck:4",  "Farm:Completed:2",
                                             "Test:Plain",              "Test:Count125"};
  // Gathered by prefix, so the order is checked within each group and other events, such as play
  // time marks, stay out of the comparison.
  std::vector<std::string> sent = Sent("Upgrade:");
  for (const auto& n : Sent("Farm:")) sent.push_back(n);
  for (const auto& n : Sent("Test:")) sent.push_back(n);
  EXPECT_EQ(sent, expected);
  for (const auto& name : expected) EXPECT_FLOAT_EQ(ValueOf(name), 10.0f) << name;
  EXPECT_TRUE(StudioAnalytics::TrackedData().firstTimeUpgradeBought);
}

// --- milestones, frame rate and play time --------------------------------------------------------

TEST(StudioAnalyticsMilestones, GetTotalValueEventsFindsTheFirstMilestoneCrossed) {
  struct Case {
    int last, total, expected;
  };
  // A milestone counts when it lies above the last value and at or below the total, and -1 means
  // none. From 10 to 15 gives 15, but from 10 to 14 gives nothing, as 10 itself was already
  // passed. From 99 to 130 gives 100. A total that stands still or falls crosses nothing, and
  // neither does going from 10000 to 20000.
  for (const Case c : {Case{0, 1, 1}, Case{10, 14, -1}, Case{10, 15, 15}, Case{99, 130, 100}, Case{10000, 20000, -1},
                       Case{5, 5, -1}, Case{7500, 10000, 10000}, Case{20, 10, -1}}) {
    EXPECT_EQ(StudioAnalytics::GetTotalValueEvents(c.last, c.total), c.expected) << c.last << " " << c.total;
  }
}

using FrameRate = AnalyticsWorld;

TEST_F(FrameRate, ASiteBoughtReportsTheMeanSinceThePreviousOne) {
  Open();
  Frames(180, 1.0f / 60);
  Analytics().TrackFieldBought(2);
  // Bought in the same frame as the previous field, so no frames and no time lie between them. The
  // mean must come out as 0, not as the result of a division by zero.
  Analytics().TrackFieldBought(3);
  // 180 additions of 1/60 may end a hair below 3, so the expected whole seconds are taken from the
  // recorded time and not written as a constant.
  EXPECT_EQ(ValueOf("Field:Field_2:Bought"), std::floor(static_cast<float>(StudioAnalytics::TrackedData().timePlayed)));
  EXPECT_NEAR(ValueOf("Miscellaneous:AverageFPS:Field:2"), 60.0f, 0.5f);
  EXPECT_EQ(ValueOf("Miscellaneous:AverageFPS:Field:3"), 0.0f);
}

using PlayTime = AnalyticsWorld;

TEST_F(PlayTime, ReportsEveryTenSecondsAndMinuteWithTheTapsOfThatMinute) {
  Open();
  // Counted before any time has passed, so all three taps belong to the first minute.
  for (int i = 0; i < 3; ++i) Analytics().IncreaseRelevantTapCount();
  Frames(122, 0.5f);  // 61 s
  std::vector<std::string> expected;
  // At 60 seconds two marks fall together: the minutes event comes before the seconds event, and
  // total play time comes before session time.
  for (int s = 10; s <= 60; s += 10) {
    if (s == 60) expected.push_back("Playtime:TimePlayed:InMinutes:1");
    expected.push_back("Playtime:TimePlayed:InSeconds:" + std::to_string(s));
    if (s == 60) expected.push_back("Playtime:TimeSessionPlayed:InMinutes:1");
    expected.push_back("Playtime:TimeSessionPlayed:InSeconds:" + std::to_string(s));
  }
  EXPECT_EQ(Sent("Playtime:"), expected);
  EXPECT_EQ(Sent("Miscellaneous:RelevantClickPerMinute:"),
            (std::vector<std::string>{"Miscellaneous:RelevantClickPerMinute:3"}));
  // Reporting the minute starts the tap count anew.
  EXPECT_EQ(StudioAnalytics::TrackedData().currentTapCount, 0);
}

TEST_F(PlayTime, MarksOfEarlierSessionsAreNotReportedAgain) {
  StoreRecord(dir, R"({"timePlayed":119.9,"timeSessionPlayed":50,"currentTapCount":4})");
  Open();
  // Play time goes from 119.9 to about 120.1, crossing only the marks at 120. Marks from 10 to 110
  // belong to earlier sessions. The stored session time of 50 must lead to no session event
  // either, and the 4 stored taps count towards the minute completed here.
  Frames(2, 0.1f);
  EXPECT_EQ(Sent("Playtime:"), (std::vector<std::string>{"Playtime:TimePlayed:InMinutes:2",
                                                         "Playtime:TimePlayed:InSeconds:120"}));
  EXPECT_EQ(Sent("Miscellaneous:RelevantClickPerMinute:"),
            (std::vector<std::string>{"Miscellaneous:RelevantClickPerMinute:4"}));
}

// At 600000 a float can only step by 1/16, so adding 1/60 would round away and play time would
// stand still. The total has to be kept in double precision.
TEST_F(PlayTime, KeepsCountingAfterHundredsOfHours) {
  StoreRecord(dir, R"({"timePlayed":600000})");
  Open();
  Frames(60, 1.0f / 60);
  EXPECT_NEAR(StudioAnalytics::TrackedData().timePlayed, 600001.0, 0.01);
}

struct IdleCase {
  const char* name;
  int idleFrames;       // of 0.5 s without a touch, then one touch
  float seconds;        // value of the seconds event; 0: none sent
  float minutes;        // value of the minutes event; 0: none sent
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IdleCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Idle : public AnalyticsWorld, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(Idle, ATouchAfterALongIdlePeriodReportsIt) {
  const IdleCase& c = GetParam();
  Open();
  Frames(c.idleFrames, 0.5f);
  Touch(engine::TouchEventKind::Down);
  // The frame that handles the touch. Its own half second is not part of the idle time: 90 idle
  // frames report 45, not 45.5.
  Frames(1, 0.5f);
  const auto seconds = Sent("Playtime:V0_6:Timeout:AverageInSeconds");
  const auto minutes = Sent("Playtime:V0_6:Timeout:AverageInMinutes");
  EXPECT_EQ(seconds.size(), c.seconds > 0 ? 1u : 0u);
  EXPECT_EQ(minutes.size(), c.minutes > 0 ? 1u : 0u);
  if (c.seconds > 0) {
    EXPECT_FLOAT_EQ(ValueOf("Playtime:V0_6:Timeout:AverageInSeconds"), c.seconds);
  }
  if (c.minutes > 0) {
    EXPECT_FLOAT_EQ(ValueOf("Playtime:V0_6:Timeout:AverageInMinutes"), c.minutes);
  }
}

// 260 frames are 130 s, reported as 130 seconds and also as 2 whole minutes. 60 frames are exactly
// 30 s, which is not yet long enough: the idle time must exceed 30.
INSTANTIATE_TEST_SUITE_P(Table, Idle,
                         ::testing::Values(IdleCase{"Seconds45", 90, 45.0f, 0.0f},
                                           IdleCase{"Seconds130", 260, 130.0f, 2.0f},
                                           IdleCase{"Exactly30", 60, 0.0f, 0.0f}));

TEST_F(PlayTime, AFingerHeldDownIsNotIdle) {
  Open();
  Touch(engine::TouchEventKind::Down);
  // Longer than the idle limit of 30 s. If holding counted as idle, the next touch would report a
  // timeout.
  Frames(100, 0.5f);  // 50 s held
  Touch(engine::TouchEventKind::Up);
  // Only one second passes between lifting the finger and the next touch, far below the limit.
  Frames(2, 0.5f);
  Touch(engine::TouchEventKind::Down);
  Frames(2, 0.5f);
  EXPECT_TRUE(Sent("Playtime:V0_6:").empty());
}

using Record = AnalyticsWorld;

// --- the record ----------------------------------------------------------------------------------

TEST_F(Record, SurvivesARestartAsANewSession) {
  Open();
  // Opening alone writes nothing; the first frame does.
  EXPECT_FALSE(Engine().Prefs().HasKey(TrackedDatas::PlayerPrefKey));
  Frames(1, 0.5f);
  EXPECT_TRUE(Engine().Prefs().HasKey(TrackedDatas::PlayerPrefKey));
  Frames(9, 0.5f);  // 5 s
  Analytics().TrackOnboarding("Intro", 3);
  Analytics().IncreaseRelevantTapCount();
  Analytics().TrackUpgradeProgression("Farm0", "Field", 2);
  // The changes made after the last frame reach the new run only because quitting writes the
  // record.
  Restart();
  const TrackedDatas& d = StudioAnalytics::TrackedData();
  EXPECT_DOUBLE_EQ(d.timePlayed, 5.0);
  // Time in the session starts over, while total play time, taps, flags and finished steps carry
  // on. The first start counts as session 0, so the second one reads 1.
  EXPECT_EQ(d.timeSessionPlayed, 0.0);
  EXPECT_EQ(d.totalSession, 1);
  EXPECT_EQ(d.currentTapCount, 1);
  EXPECT_TRUE(d.firstTimeUpgradeBought);
  EXPECT_EQ(d.listForOnboardingTrackedIndex, (std::vector<int>{3}));
  // Step 3 is already in the loaded list, so nothing is sent. The event file spans both runs,
  // hence one event in total.
  Analytics().TrackOnboarding("Intro", 3);
  Frames(1, 0.5f);
  EXPECT_EQ(Sent("Onboarding:").size(), 1u);
}

TEST_F(Record, DailySessionsCountTheEarlierStartsOfTheSameDay) {
  const engine::DateTime day = TestWorld::StartDate();  // 2026-03-01 12:00
  Open(0.0f, day);
  Frames(1, 1.0f / 60);
  // The starts after one and two hours fall on the same day and count 1 and 2. One day later the
  // count restarts at 0. The last date is the 2nd of a month, like the start before it, so
  // comparing the day of the month alone would wrongly give 1.
  for (const engine::DateTime date : {day.AddSeconds(3600), day.AddSeconds(7200), day.AddSeconds(86400),
                                      engine::DateTime::FromCivil(2026, 4, 2, 9, 0, 0)}) {
    Restart(date);
    Frames(1, 1.0f / 60);
  }
  EXPECT_EQ(Sent("Miscellaneous:DailySessions:"),
            (std::vector<std::string>{"Miscellaneous:DailySessions:0", "Miscellaneous:DailySessions:1",
                                      "Miscellaneous:DailySessions:2", "Miscellaneous:DailySessions:0",
                                      "Miscellaneous:DailySessions:0"}));
  // Five starts in all, the first of which counts as 0. The total goes on rising when the daily
  // count restarts.
  EXPECT_EQ(StudioAnalytics::TrackedData().totalSession, 4);
}

// The record reaches the preferences at the first frame, then at most once a
// second of play, and at once when the game pauses or quits, so what the
// preferences file holds is never older than the pause that wrote it.
TEST_F(Record, IsWrittenAtMostOnceASecondAndAtOnceOnPauseAndQuit) {
  // Parses what the preferences hold at this moment, as opposed to the live record, so the gap
  // between the two can be seen.
  auto stored = [&] {
    TrackedDatas d;
    EXPECT_TRUE(TrackedDatas::Parse(Engine().Prefs().GetString(TrackedDatas::PlayerPrefKey).value_or(""), d));
    return d;
  };
  Open();
  // Steps of a quarter second are exact in binary, so the sums below can be compared without
  // tolerance.
  Frames(1, 0.25f);
  EXPECT_DOUBLE_EQ(stored().timePlayed, 0.25);
  // Play time is now 1.0, only 0.75 s after the write at 0.25. The next frame reaches 1.25, a full
  // second later, and writes.
  Frames(3, 0.25f);
  EXPECT_DOUBLE_EQ(stored().timePlayed, 0.25) << "within the second of the last write";
  Frames(1, 0.25f);
  EXPECT_DOUBLE_EQ(stored().timePlayed, 1.25);
  Analytics().TrackOnboarding("Intro", 2);
  Analytics().IncreaseRelevantTapCount();
  Frames(1, 0.25f);
  // Play time is 1.5, a quarter second after the last write, so the new step is still only in
  // memory. The pause below must store it without waiting for the second to pass.
  EXPECT_TRUE(stored().listForOnboardingTrackedIndex.empty());
  sim->Pause();
  EXPECT_DOUBLE_EQ(stored().timePlayed, 1.5);
  EXPECT_EQ(stored().listForOnboardingTrackedIndex, (std::vector<int>{2}));
  EXPECT_EQ(stored().currentTapCount, 1);
  sim->Resume();
  Frames(1, 0.25f);
  Analytics().TrackUpgradeProgression("Farm0", "Field", 2);
  sim->Quit();
  // Quitting leaves the engine in place, so its preferences can still be read. The upgrade was
  // made after the last frame and is stored as well.
  EXPECT_DOUBLE_EQ(stored().timePlayed, 1.75);
  EXPECT_TRUE(stored().firstTimeUpgradeBought);
}

class DamagedRecord : public AnalyticsWorld, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedRecord, StartsANewRecordWithAWarning) {
  StoreRecord(dir, GetParam());
  // The record is read while the game opens, so capturing has to start before that.
  engine::Log::Capture log;
  Open();
  // One warning for the whole record, however it is damaged. Nothing is salvaged: the values below
  // are those of a first start.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  EXPECT_EQ(StudioAnalytics::TrackedData().totalSession, 0);
  EXPECT_EQ(StudioAnalytics::TrackedData().timePlayed, 0.0);
  Frames(1, 0.5f);
  TrackedDatas stored;
  // The first frame has replaced the damaged text with a record that parses, so the warning does
  // not come back at the next start.
  EXPECT_TRUE(TrackedDatas::Parse(*Engine().Prefs().GetString(TrackedDatas::PlayerPrefKey), stored));
  EXPECT_EQ(stored.timePlayed, 0.5);
}

// The first cases are broken as JSON or hold the wrong type: text cut short, an array for an
// object, a string or fraction where a number or index belongs, a count too large for 32 bits. The
// others parse well but break a range: a count of 1000000001 is one above the limit, the larger
// tick value is one above the highest that loads, and a step index may be neither negative, nor
// 64, nor listed twice.
INSTANTIATE_TEST_SUITE_P(Table, DamagedRecord,
                         ::testing::Values("{\"timePlayed\":12", "[1,2]", R"({"timePlayed":"long"})",
                                           R"({"timePlayed":-3})", R"({"totalSession":99999999999})",
                                           R"({"listForOnboardingTrackedIndex":[1.5]})",
                                           R"({"lastDateConnection":{"longTimeTicks":"today"}})",
                                           R"({"firstTimeUpgradeBought":1})",
                                           // In range for its type, out of range for what it counts.
                                           R"({"totalSession":2147483647})", R"({"totalSession":-1})",
                                           R"({"totalDailySession":1000000001})", R"({"currentTapCount":-5})",
                                           R"({"timePlayed":1e300})", R"({"timeSessionPlayed":1e11})",
                                           R"({"lastDateConnection":{"longTimeTicks":-9223372036854775808}})",
                                           R"({"lastDateConnection":{"longTimeTicks":3155378976000000000}})",
                                           R"({"listForOnboardingTrackedIndex":[64]})",
                                           R"({"listForOnboardingTrackedIndex":[-1]})",
                                           R"({"listForOnboardingTrackedIndex":[1,1]})"));

// The largest values a record may hold load, and a new session adds to them.
TEST_F(Record, ARecordAtItsLimitsLoads) {
  // Adjacent literals join into one JSON text. The count is one below its limit, so the new
  // session brings it to exactly 1000000000.
  StoreRecord(dir, R"({"timePlayed":1e10,"totalSession":999999999,"totalDailySession":3,)"
                   R"("lastDateConnection":{"longTimeTicks":3155378975999999999},)"
                   R"("listForOnboardingTrackedIndex":[0,1,2,3,4,5,6,7,8,9,10]})");
  engine::Log::Capture log;
  Open();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
  EXPECT_EQ(StudioAnalytics::TrackedData().totalSession, 1000000000);
  EXPECT_EQ(StudioAnalytics::TrackedData().timePlayed, 1e10);
  Restart();
  // The count stops at the limit instead of passing it. One more would make a record that the next
  // start rejects, and all progress in it would be lost.
  EXPECT_EQ(StudioAnalytics::TrackedData().totalSession, TrackedDatas::MaxCount) << "held at the limit";
}

}  // namespace
