// Sections:
//   strict readers
//   the JSON tree
//   text written directly
//   reading a saved game

#include "game/save/save_container.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/time/date_time.h"
#include "game/save/save_schema.h"

using json = nlohmann::ordered_json;
using nlohmann::ordered_json;

// Turns a SaveContainer into JSON and back. Reading starts at SaveContainerFromJson, which hands
// each nested object to strict readers: an absent or null field keeps the default, a wrong type
// throws SaveFormatError, and an integer out of range is clamped and noted in a list shared
// through a thread-local pointer. Writing has two routes, a JSON tree from ToJson and direct text
// from AppendJsonText; both emit the same keys in the same order, so a change to one must be made
// in the other. A new Progression starts with both dates set to the current time.
SaveContainer::Progression::Progression()
    : savedDateTime(engine::Clock::Now()), savedDateTimeUtc(engine::Clock::UtcNow()) {}

// --- strict readers ------------------------------------------------------------------------------
namespace {

// Strict readers: a field that is present must have the right type. A value
// of the right type outside what this version has is read as the nearest
// value it has and noted (for the one log line of the load), never refused:
// the farm stays readable.
thread_local std::vector<std::string>* adjusted = nullptr;

// Does nothing when the caller of the load passed no list. Otherwise it stops once the list holds
// 8 entries, counting those already there, so a badly damaged save cannot flood the log line.
void Adjusted(const char* name, const std::string& from, const std::string& to) {
  if (adjusted && adjusted->size() < 8) adjusted->push_back(std::string(name) + " " + from + " read as " + to);
}

// An explicit null counts as absent, so callers treat both alike. The pointer refers into the tree
// and stays valid only while that tree is alive and unchanged.
const json* Field(const json& obj, const char* name) {
  const auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// The exception abandons the whole read. Callers rely on [[noreturn]]: the code after a call to
// Bad assumes the type check has passed.
[[noreturn]] void Bad(const char* name, const char* expected) {
  throw SaveFormatError(std::string("field '") + name + "' is not " + expected);
}

// A number such as 1 is refused here, not taken as true.
void Read(const json& obj, const char* name, bool& out) {
  if (const json* v = Field(obj, name)) {
    if (!v->is_boolean()) Bad(name, "a boolean");
    out = v->get<bool>();
  }
}

void ReadInt(const json& obj, const char* name, std::int64_t& out, save_schema::IntRange range) {
  if (const json* v = Field(obj, name)) {
    // The JSON library keeps 3.0 as a floating-point number, so it is refused even though its
    // value is whole. Integers too large for 64 bits are parsed as floating point too and end
    // here.
    if (!v->is_number_integer()) Bad(name, "an integer");
    // Must come before the signed read below. 9223372036854775808 would wrap to the lowest
    // negative value there and be clamped to range.min, when the nearest value is range.max.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      Adjusted(name, v->dump(), std::to_string(range.max));
      out = range.max;
      return;
    }
    const auto n = v->get<std::int64_t>();
    // With a range of 0 to 10, a stored 12 becomes 10 and is noted, while 7 passes unchanged and
    // leaves no note.
    out = std::clamp(n, range.min, range.max);
    if (out != n) Adjusted(name, std::to_string(n), std::to_string(out));
  }
}

// The current value goes in as the default, so an absent field gives it back unclamped. The
// narrowing cast needs a range that fits in an int.
void Read(const json& obj, const char* name, int& out, save_schema::IntRange range) {
  std::int64_t n = out;
  ReadInt(obj, name, n, range);
  out = static_cast<int>(n);
}

// A money value or a load: finite and not negative.
void ReadAmount(const json& obj, const char* name, double& out) {
  if (const json* v = Field(obj, name)) {
    // Whole numbers are accepted as well, so an amount stored as 5 or as 5.0 reads the same.
    if (!v->is_number()) Bad(name, "a number");
    const double d = v->get<double>();
    // Checked before the lower bound because NaN compares false with everything: it would pass the
    // test below and end up in the game's money or stock.
    if (!std::isfinite(d)) Bad(name, "a finite amount");
    out = d;
    if (d < save_schema::MinAmount) {
      out = save_schema::MinAmount;
      Adjusted(name, v->dump(), "0");
    }
  }
}

// The length limit counts bytes, not letters, so accented text reaches it sooner.
void Read(const json& obj, const char* name, std::string& out) {
  if (const json* v = Field(obj, name)) {
    if (!v->is_string()) Bad(name, "a string");
    // Longer than any version this game writes: left as it was (the load
    // stamps the running version over it anyway).
    if (v->get_ref<const std::string&>().size() > save_schema::MaxVersionLength) {
      return Adjusted(name, "of " + std::to_string(v->get_ref<const std::string&>().size()) + " characters",
                      "\"" + out + "\"");
    }
    out = v->get<std::string>();
  }
}

// Dates are stored as a plain tick count. The current ticks serve as the default, so an absent
// field leaves the same moment in place.
void Read(const json& obj, const char* name, engine::DateTime& out) {
  std::int64_t ticks = out.ticks;
  ReadInt(obj, name, ticks, save_schema::DateTicks);
  out = engine::DateTime::FromTicks(ticks);
}

// A null result means the section is absent; callers then skip it and its defaults stand. A
// section of the wrong type throws instead of being skipped.
const json* Object(const json& obj, const char* name) {
  const json* v = Field(obj, name);
  if (v && !v->is_object()) Bad(name, "an object");
  return v;
}

const json* Array(const json& obj, const char* name) {
  const json* v = Field(obj, name);
  if (v && !v->is_array()) Bad(name, "a list");
  return v;
}

// Used for the root and for list elements, where null is not forgiven: a null entry in
// farmFieldsData throws, unlike a null field inside an object.
void Require(const json& j, const char* what) {
  if (!j.is_object()) Bad(what, "an object");
}

SavedRecipeInPreparation ReadSlot(const json& j) {
  Require(j, "recipesInPreparationData[]");
  SavedRecipeInPreparation s;
  Read(j, "startDate", s.startDate);
  Read(j, "isWorking", s.isWorking);
  return s;
}

SavedFarmField ReadFarmField(const json& j) {
  Require(j, "farmFieldsData[]");
  SavedFarmField d;
  Read(j, "isUnlocked", d.isUnlocked);
  Read(j, "isAutomatized", d.isAutomatized);
  Read(j, "upgradeLevel", d.upgradeLevel, save_schema::SiteLevel);
  ReadAmount(j, "currentStock", d.currentStock);
  Read(j, "numberOfPlotUnlocked", d.numberOfPlotUnlocked, save_schema::PlotsUnlocked);
  return d;
}

SavedTimedResourceField ReadTimedField(const json& j) {
  Require(j, "timedResourceFieldsData[]");
  SavedTimedResourceField d;
  Read(j, "isUnlocked", d.isUnlocked);
  Read(j, "numberOfRecipeAutomatized", d.numberOfRecipeAutomatized, save_schema::RecipesAutomatized);
  if (const json* slots = Array(j, "recipesInPreparationData")) {
    // Surplus slots are dropped without being looked at, so a malformed entry past the limit does
    // not refuse the save.
    const std::size_t count = std::min(slots->size(), d.recipesInPreparationData.size());
    // The "3" is fixed text for the note and does not follow the container's size; keep the two in
    // step if the number of slots changes.
    if (count < slots->size()) Adjusted("recipesInPreparationData", std::to_string(slots->size()) + " slots", "3");
    for (std::size_t i = 0; i < count; ++i) {
      // A null slot is skipped but still uses up its index, so [null, {...}] fills slot 1 and
      // leaves slot 0 at its default. Packing the entries together would move recipes to other
      // slots.
      if (!(*slots)[i].is_null()) d.recipesInPreparationData[i] = ReadSlot((*slots)[i]);
    }
  }
  Read(j, "upgradeLevel", d.upgradeLevel, save_schema::SiteLevel);
  ReadAmount(j, "currentStock", d.currentStock);
  return d;
}

SavedFarm ReadFarm(const json& j) {
  Require(j, "farmsData[]");
  SavedFarm f;
  if (const json* b = Object(j, "barnData")) {
    Read(*b, "upgradeLevel", f.barnData.upgradeLevel, save_schema::BarnLevel);
    Read(*b, "isAutomatized", f.barnData.isAutomatized);
    ReadAmount(*b, "load", f.barnData.load);
  }
  if (const json* s = Object(j, "sellersData")) {
    Read(*s, "upgradeLevel", f.sellersData.upgradeLevel, save_schema::MarketLevel);
    Read(*s, "isAutomatized", f.sellersData.isAutomatized);
  }
  // A farm has far fewer sites than a list may hold; entries past that are
  // of no site this version has.
  if (const json* list = Array(j, "farmFieldsData")) {
    // Entries past the limit are not parsed, so their content cannot make the load fail. Order is
    // kept: entry i of the list becomes site i.
    const std::size_t count = std::min(list->size(), save_schema::MaxSitesPerFarm);
    if (count < list->size()) Adjusted("farmFieldsData", std::to_string(list->size()) + " sites", std::to_string(count));
    for (std::size_t i = 0; i < count; ++i) f.farmFieldsData.push_back(ReadFarmField((*list)[i]));
  }
  if (const json* list = Array(j, "timedResourceFieldsData")) {
    const std::size_t count = std::min(list->size(), save_schema::MaxSitesPerFarm);
    if (count < list->size()) {
      Adjusted("timedResourceFieldsData", std::to_string(list->size()) + " sites", std::to_string(count));
    }
    for (std::size_t i = 0; i < count; ++i) f.timedResourceFieldsData.push_back(ReadTimedField((*list)[i]));
  }
  Read(j, "isUnlocked", f.isUnlocked);
  // Tested first so that a farm without this date keeps an empty optional. Reading straight away
  // would store a default date and lose the difference between no date and a date.
  if (Field(j, "leftDateTime")) {
    engine::DateTime left{};
    Read(j, "leftDateTime", left);
    f.leftDateTime = left;
  }
  return f;
}

// --- the JSON tree -------------------------------------------------------------------------------
// An amount as a save holds it: finite and not negative, as the reader
// requires. Past the largest double it stays the largest double; a value
// that is no number at all (or below zero) is written as 0.
double WritableAmount(double d) {
  // NaN needs its own test, since it fails every comparison and std::min would return it
  // unchanged. Negative infinity becomes MinAmount and positive infinity becomes the largest
  // double.
  if (std::isnan(d) || d < save_schema::MinAmount) return save_schema::MinAmount;
  return std::min(d, std::numeric_limits<double>::max());
}

ordered_json Write(const SavedFarm& f) {
  ordered_json fields = ordered_json::array();
  for (const auto& d : f.farmFieldsData) {
    fields.push_back({{"isUnlocked", d.isUnlocked},
                      {"isAutomatized", d.isAutomatized},
                      {"upgradeLevel", d.upgradeLevel},
                      {"currentStock", WritableAmount(d.currentStock)},
                      {"numberOfPlotUnlocked", d.numberOfPlotUnlocked}});
  }
  ordered_json timed = ordered_json::array();
  for (const auto& d : f.timedResourceFieldsData) {
    ordered_json slots = ordered_json::array();
    for (const auto& s : d.recipesInPreparationData) {
      if (s) {
        slots.push_back({{"startDate", s->startDate.ticks}, {"isWorking", s->isWorking}});
      } else {
        // The null holds the slot's place, so the reader puts the later recipes back at the same
        // index.
        slots.push_back(nullptr);
      }
    }
    timed.push_back({{"isUnlocked", d.isUnlocked},
                     {"numberOfRecipeAutomatized", d.numberOfRecipeAutomatized},
                     {"recipesInPreparationData", slots},
                     {"upgradeLevel", d.upgradeLevel},
                     {"currentStock", WritableAmount(d.currentStock)}});
  }
  ordered_json out = {{"barnData",
           {{"upgradeLevel", f.barnData.upgradeLevel},
            {"isAutomatized", f.barnData.isAutomatized},
            {"load", WritableAmount(f.barnData.load)}}},
          {"sellersData",
           {{"upgradeLevel", f.sellersData.upgradeLevel}, {"isAutomatized", f.sellersData.isAutomatized}}},
          {"farmFieldsData", fields},
          {"timedResourceFieldsData", timed}};
  // A farm that is not unlocked gets no key at all, so reading it back leaves the struct's
  // default. The optional keys are added last, after the lists, as in WriteText.
  if (f.isUnlocked) out["isUnlocked"] = true;
  if (f.leftDateTime) out["leftDateTime"] = f.leftDateTime->ticks;
  return out;
}

}  // namespace

ordered_json ToJson(const SaveContainer& c) {
  ordered_json farms = ordered_json::array();
  for (const auto& f : c.progression.farmsData) farms.push_back(Write(f));
  const auto& p = c.progression;
  ordered_json j = {{"appVersion", c.appVersion},
          {"isGdprAccepted", c.isGdprAccepted},
          {"listenToGdprEvent", c.listenToGdprEvent},
          {"isFirstLaunch", c.isFirstLaunch},
          {"settings", {{"isVibrationsOn", c.settings.isVibrationsOn}, {"isSoundsOn", c.settings.isSoundsOn}}},
          {"progression",
           {{"money", WritableAmount(p.money)},
            {"currentFarmIndex", p.currentFarmIndex},
            {"onBoardingStep", p.onBoardingStep},
            {"surveyShown", p.surveyShown},
            {"savedDateTime", p.savedDateTime.ticks}}}};
  // Inserted between the literal above and farmsData because ordered_json keeps insertion order.
  // Moving this line would make the tree's text differ from what AppendJsonText writes.
  if (p.savedDateTimeUtc) j["progression"]["savedDateTimeUtc"] = p.savedDateTimeUtc->ticks;
  j["progression"]["farmsData"] = farms;
  if (p.pendingOfflineReward) {
    j["progression"]["pendingOfflineReward"] = {{"amount", WritableAmount(p.pendingOfflineReward->amount)},
                                                {"secondsAway", p.pendingOfflineReward->secondsAway}};
  }
  return j;
}

// --- text written directly -----------------------------------------------------------------------
namespace {

// Appends JSON text exactly as the JSON library's dump() writes it: no spaces,
// integers in decimal, doubles by the library's own shortest round-trip
// formatter (so a reader that re-dumps the parsed value gets these bytes,
// and their checksum, back), strings escaped by the library.
class TextWriter {
 public:
  // Keeps a reference to the caller's string and appends to it, so the string must outlive the
  // writer and keeps whatever it already held.
  explicit TextWriter(std::string& out) : out_(out) {}

  // Opening clears the need for a comma, so the first key follows the brace directly. Closing
  // restores it, because the finished object is itself a value that a sibling may follow.
  void Open() { Put('{'), first_ = true; }
  void Close() { Put('}'), first_ = false; }
  void OpenList() { Put('['), first_ = true; }
  void CloseList() { Put(']'), first_ = false; }
  // A key of an object (a plain ASCII name of ours: no escaping needed).
  void Key(std::string_view name) {
    Separate();
    Put('"');
    out_.append(name);
    out_.append("\":", 2);
    first_ = true;  // the value that follows takes no comma
  }
  void Item() { Separate(); }  // before each element of a list
  // The type of the value picks the Value overload, and with it the JSON form: an int field is
  // written as 5, a double field as 5.0.
  template <typename T>
  void Field(std::string_view name, const T& value) {
    Key(name);
    Value(value);
  }

  // A string literal passed to Value would land here and print true, because a pointer converts to
  // bool before it converts to std::string. Pass a std::string for text.
  void Value(bool b) { Done(b ? std::string_view("true") : std::string_view("false")); }
  void Value(std::int64_t n) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room. to_chars adds no terminator; the length comes from the returned pointer.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    Done(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  void Value(int n) { Value(static_cast<std::int64_t>(n)); }
  // Every double of the save is an amount: written within what the reader
  // takes, so a save never holds a value that would refuse the whole copy.
  void Value(double d) {
    d = WritableAmount(d);
    char buf[64];
    // This formatter belongs to the library's internal namespace and accepts finite values only,
    // which the clamp above guarantees. Check it when updating the library, as the match with
    // dump() depends on it.
    const char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
    Done(std::string_view(buf, static_cast<std::size_t>(end - buf)));
  }
  void Value(const std::string& text) {
    bool plain = true;
    for (const char ch : text) {
      const auto u = static_cast<unsigned char>(ch);
      // Printable ASCII without quotes or backslashes, such as 1.2.0, can be copied as it stands.
      // A single other byte sends the whole text through the library.
      if (u < 0x20 || u >= 0x7F || ch == '"' || ch == '\\') {
        plain = false;
        break;
      }
    }
    if (!plain) return Done(ordered_json(text).dump());  // escapes; throws on text that is not UTF-8
    Put('"');
    out_.append(text);
    Put('"');
    first_ = false;
  }
  void Null() { Done("null"); }

 private:
  void Put(char ch) { out_.push_back(ch); }
  // The comma is written by the key or item that comes next, not by the value before it. Open, Key
  // a, Value 1, Key b, Value 2, Close gives {"a":1,"b":2}: Key a finds first_ true, Value 1 clears
  // it, and Key b then writes the comma. A list element written without Item() would get no comma.
  void Separate() {
    if (!first_) Put(',');
    first_ = false;
  }
  void Done(std::string_view text) {
    out_.append(text);
    first_ = false;
  }

  std::string& out_;
  // True while nothing has been written yet at the current level. One flag is enough for all
  // depths, because closing a level means its parent now has content.
  bool first_ = true;
};

void WriteText(TextWriter& w, const SavedFarm& f) {
  w.Open();
  w.Key("barnData");
  w.Open();
  w.Field("upgradeLevel", f.barnData.upgradeLevel);
  w.Field("isAutomatized", f.barnData.isAutomatized);
  w.Field("load", f.barnData.load);
  w.Close();
  w.Key("sellersData");
  w.Open();
  w.Field("upgradeLevel", f.sellersData.upgradeLevel);
  w.Field("isAutomatized", f.sellersData.isAutomatized);
  w.Close();
  w.Key("farmFieldsData");
  w.OpenList();
  for (const auto& d : f.farmFieldsData) {
    // Comes before Open: it writes the comma between sites, and Open then resets the flag for the
    // site's own first key.
    w.Item();
    w.Open();
    w.Field("isUnlocked", d.isUnlocked);
    w.Field("isAutomatized", d.isAutomatized);
    w.Field("upgradeLevel", d.upgradeLevel);
    w.Field("currentStock", d.currentStock);
    w.Field("numberOfPlotUnlocked", d.numberOfPlotUnlocked);
    w.Close();
  }
  w.CloseList();
  w.Key("timedResourceFieldsData");
  w.OpenList();
  for (const auto& d : f.timedResourceFieldsData) {
    w.Item();
    w.Open();
    w.Field("isUnlocked", d.isUnlocked);
    w.Field("numberOfRecipeAutomatized", d.numberOfRecipeAutomatized);
    w.Key("recipesInPreparationData");
    w.OpenList();
    for (const auto& s : d.recipesInPreparationData) {
      // Called before the null test so that empty slots are separated too, as in
      // [null,{...},null].
      w.Item();
      if (!s) {
        w.Null();
        continue;
      }
      w.Open();
      w.Field("startDate", s->startDate.ticks);
      w.Field("isWorking", s->isWorking);
      w.Close();
    }
    w.CloseList();
    w.Field("upgradeLevel", d.upgradeLevel);
    w.Field("currentStock", d.currentStock);
    w.Close();
  }
  w.CloseList();
  if (f.isUnlocked) w.Field("isUnlocked", true);
  if (f.leftDateTime) w.Field("leftDateTime", f.leftDateTime->ticks);
  w.Close();
}

}  // namespace

// Adds to the end of out without clearing it. Text that is not UTF-8 throws from the string
// writer, leaving in out what was appended up to then.
void AppendJsonText(const SaveContainer& c, std::string& out) {
  TextWriter w(out);
  const auto& p = c.progression;
  w.Open();
  w.Field("appVersion", c.appVersion);
  w.Field("isGdprAccepted", c.isGdprAccepted);
  w.Field("listenToGdprEvent", c.listenToGdprEvent);
  w.Field("isFirstLaunch", c.isFirstLaunch);
  w.Key("settings");
  w.Open();
  w.Field("isVibrationsOn", c.settings.isVibrationsOn);
  w.Field("isSoundsOn", c.settings.isSoundsOn);
  w.Close();
  w.Key("progression");
  w.Open();
  w.Field("money", p.money);
  w.Field("currentFarmIndex", p.currentFarmIndex);
  w.Field("onBoardingStep", p.onBoardingStep);
  w.Field("surveyShown", p.surveyShown);
  w.Field("savedDateTime", p.savedDateTime.ticks);
  if (p.savedDateTimeUtc) w.Field("savedDateTimeUtc", p.savedDateTimeUtc->ticks);
  w.Key("farmsData");
  w.OpenList();
  for (const auto& f : p.farmsData) {
    w.Item();
    WriteText(w, f);
  }
  w.CloseList();
  if (p.pendingOfflineReward) {
    w.Key("pendingOfflineReward");
    w.Open();
    w.Field("amount", p.pendingOfflineReward->amount);
    w.Field("secondsAway", p.pendingOfflineReward->secondsAway);
    w.Close();
  }
  // Ends progression, and the next call ends the root object. The writer does not check nesting,
  // so each Open needs its Close by hand.
  w.Close();
  w.Close();
}

// --- reading a saved game ------------------------------------------------------------------------
SaveContainer SaveContainerFromJson(const json& j, std::vector<std::string>* adjustedValues) {
  // Remembers the list of a load already running on this thread, so a nested call hands it back at
  // the end.
  std::vector<std::string>* const outer = adjusted;
  adjusted = adjustedValues;
  // A destructor does the reset because the readers throw. Without it, a refused save would leave
  // the pointer on the caller's list, and a later note could write to a vector that no longer
  // exists.
  struct Restore {
    std::vector<std::string>* previous;
    ~Restore() { adjusted = previous; }
  } restore{outer};
  Require(j, "studioSave");
  // Filled locally and returned only at the end, so a save refused halfway gives the caller an
  // exception and no partly read container.
  SaveContainer c;
  Read(j, "appVersion", c.appVersion);
  Read(j, "isGdprAccepted", c.isGdprAccepted);
  Read(j, "listenToGdprEvent", c.listenToGdprEvent);
  Read(j, "isFirstLaunch", c.isFirstLaunch);
  if (const json* s = Object(j, "settings")) {
    Read(*s, "isVibrationsOn", c.settings.isVibrationsOn);
    Read(*s, "isSoundsOn", c.settings.isSoundsOn);
  }
  if (const json* p = Object(j, "progression")) {
    auto& pr = c.progression;
    ReadAmount(*p, "money", pr.money);
    // Clamped to the schema's range alone. The farms are read further down and their number is not
    // compared with this index.
    Read(*p, "currentFarmIndex", pr.currentFarmIndex, save_schema::FarmIndex);
    Read(*p, "onBoardingStep", pr.onBoardingStep, save_schema::OnBoardingStep);
    Read(*p, "surveyShown", pr.surveyShown);
    // If absent, this stays at the time of the load, set by the constructor.
    Read(*p, "savedDateTime", pr.savedDateTime);
    // The constructor has already put the current time here. Left in place, a save without a UTC
    // date would appear to hold one taken at load time.
    pr.savedDateTimeUtc.reset();  // only what the file holds
    if (Field(*p, "savedDateTimeUtc")) {
      engine::DateTime utc;
      Read(*p, "savedDateTimeUtc", utc);
      pr.savedDateTimeUtc = utc;
    }
    if (const json* list = Array(*p, "farmsData")) {
      const std::size_t count = std::min(list->size(), save_schema::MaxFarms);
      if (count < list->size()) Adjusted("farmsData", std::to_string(list->size()) + " farms", std::to_string(count));
      for (std::size_t i = 0; i < count; ++i) pr.farmsData.push_back(ReadFarm((*list)[i]));
    }
    // The reward exists only if its object does. An empty object still yields a reward, with the
    // struct's default amount and time.
    if (const json* r = Object(*p, "pendingOfflineReward")) {
      SaveContainer::Progression::PendingOfflineReward pending;
      ReadAmount(*r, "amount", pending.amount);
      Read(*r, "secondsAway", pending.secondsAway, save_schema::SecondsAway);
      pr.pendingOfflineReward = pending;
    }

  }
  return c;
}

ordered_json ToJson(const SerializableDateTime& date) { return {{"longTimeTicks", date.longTimeTicks}}; }

// An absent field keeps the struct's default ticks. Outside the load of a save no list is set, so
// a clamped value leaves no note.
SerializableDateTime SerializableDateTimeFromJson(const json& j) {
  Require(j, "SerializableDateTime");
  SerializableDateTime d;
  ReadInt(j, "longTimeTicks", d.longTimeTicks, save_schema::DateTicks);
  return d;
}
