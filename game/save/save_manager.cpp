// Sections:
//   loading
//   saving
//   import and bring back
//   save requests and the offline reward

#include "game/save/save_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/storage/save_store.h"
#include "engine/time/time.h"
#include "game/analytics/studio_analytics.h"
#include "game/core/game_resources.h"
#include "game/save/save_transfer.h"

using engine::SaveStore;
using KT::Studio::Analytics::StudioAnalytics;

namespace {
SaveStore& Store() { return engine::Engine::Current().Saves(); }

void ReportLoadError(const char* line, const char* event) {
  engine::Log::Error(line);
  if (StudioAnalytics* analytics = StudioAnalytics::Instance()) analytics->TrackDesignEvent(event, 0.0f);
}

// Other states do not count as failures, which lets LoadFromStore tell a bad save from one that is
// not there.
bool Failed(const SaveStore::CopyReport& copy) {
  return copy.state == SaveStore::FileState::Damaged || copy.state == SaveStore::FileState::Unreadable;
}
}  // namespace

// --- loading ---------------------------------------------------------------------------------
std::unique_ptr<SaveContainer> SaveManager::LoadFromStore(SaveStore& store) {
  std::unique_ptr<::SaveContainer> loaded;
  std::vector<std::string> adjusted;  // of the copy that loaded
  const auto validate = [&loaded, &adjusted](const nlohmann::ordered_json& value, std::string* why) {
    try {
      adjusted.clear();
      loaded = std::make_unique<::SaveContainer>(SaveContainerFromJson(value, &adjusted));
      return true;
    } catch (const std::exception& e) {
      loaded.reset();
      if (why) *why = e.what();
      return false;
    }
  };
  const SaveStore::LoadResult result = store.Load(Key, validate);
  if (loaded && !adjusted.empty()) {
    // Once per load: what this version read differently from the file.
    std::string line = "The saved game holds values this version does not have; they read as the nearest it has:";
    for (std::size_t i = 0; i < adjusted.size(); ++i) line += (i ? ", " : " ") + adjusted[i];
    engine::Log::Warning(line);
  }
  const auto& first = result.defaultCopy;
  const auto& backup = result.backupCopy;
  using S = SaveStore::FileState;
  switch (result.source) {
    case SaveStore::Source::Default:
      return loaded;
    case SaveStore::Source::Backup:
      if (Failed(first)) {
        ReportLoadError("Error while loading save data: backup save loaded", "Error:Save:BackupLoadSuccess");
      } else {
        ReportLoadError("Error while loading save data: no save found, backup loaded",
                        "Error:Save:SaveMissingBackupLoaded");
      }
      return loaded;
    case SaveStore::Source::None:
      break;
  }
  if (first.state == S::Unreadable || backup.state == S::Unreadable) {
    ReportLoadError("Error while loading save data: save cannot be read, playing without saving",
                    "Error:Save:SaveUnreadable");
  } else if (backup.state == S::Damaged) {
    ReportLoadError("Error while loading save data: backup tried to load but failed", "Error:Save:BackupLoadFailed");
  } else if (Failed(first)) {
    ReportLoadError("Error while loading save data: no save & no backup found",
                    "Error:Save:SaveLoadFailAndBackupMissing");
  }
  return nullptr;
}

bool SaveManager::WriteToStore(SaveStore& store, const ::SaveContainer& container) {
  // Written straight to text in a buffer kept between saves: no JSON tree,
  // no allocation once the buffer has grown to a save's size.
  static std::string text;
  // Keeps the capacity, and drops the partial text left by a save that threw. The buffer is shared
  // by all calls, so two must not run at once.
  text.clear();
  try {
    AppendJsonText(container, text);
  } catch (const nlohmann::json::exception& e) {  // text that is not UTF-8: the last good save stays
    engine::Log::Error(std::string("Cannot write the saved game: ") + e.what());
    return false;
  }
  return store.SaveText(Key, text);
}

void SaveManager::Awake() {
  // A new run: nothing pending from an earlier one.
  saveCallRegistered_ = false;
  savesHeld_ = false;
  timeCallRegistered_ = 0.0f;
  purchaseSavePending_ = false;
  lastPurchaseSave_.reset();
  saveContainer_.reset();

  if (auto loaded = LoadFromStore(Store())) {
    Patch(*loaded);
    saveContainer_ = std::move(loaded);
  } else {
    NewContainer();
  }
  // A second game on the folder, a save that cannot be read: told at once.
  ShowSaveState();
}

const char* SaveManager::NoticeText(int problem) {
  using P = SaveStore::Problem;
  // Calm and short: what is wrong and what the player can do about it. The
  // game goes on either way, and the notice goes once a save goes through.
  switch (static_cast<P>(problem)) {
    case P::None:
      return "";
#ifdef __EMSCRIPTEN__
    case P::OtherGame:
      return "Fieldline is open in another tab";
    case P::DiskFull:
      return "Progress is not being saved: this browser's storage is full.\n"
             "Free some space, or export your farm in the settings.";
    case P::NotWritable:
      return "Progress is not being saved: this browser does not let the page keep data.\n"
             "Allow site data, or export your farm in the settings.";
#else
    case P::OtherGame:
      return "Progress is not being saved: Fieldline is already open on this farm.\n"
             "Close the other window and start again to play here.";
    case P::DiskFull:
      return "Progress is not being saved: the disk is full.\n"
             "Free some space; the game saves again by itself.";
    case P::NotWritable:
      return "Progress is not being saved: the save folder cannot be written.\n"
             "Check the disk, or export your farm in the settings.";
#endif
    case P::Unreadable:
      return "A saved farm is here but cannot be read, so this session is not saved.\n"
             "Check the save folder's permissions and start again.";
    case P::Failed:
      break;
  }
  return "Progress is not being saved: the last save failed.\n"
         "Export your farm in the settings to keep it.";
}

void SaveManager::ShowSaveState() {
  if (!engine::Engine::HasCurrent()) return;
  engine::Engine& engine = engine::Engine::Current();
  const SaveStore::Problem problem = engine.Saves().CurrentProblem();
  if (problem == SaveStore::Problem::None) {
    engine.Notices().Clear(NoticeCause);
  } else {
    engine.Notices().Post(NoticeCause, NoticeText(static_cast<int>(problem)), engine::NoticeSeverity::Warning);
  }
}

// For loaded and imported games only; a new container skips this and keeps isFirstLaunch true.
void SaveManager::Patch(::SaveContainer& container) {
  container.appVersion = engine::Application::Version();
  container.isFirstLaunch = false;
}

void SaveManager::NewContainer() {
  auto container = std::make_unique<::SaveContainer>();
  container->appVersion = engine::Application::Version();
  saveContainer_ = std::move(container);
}

// --- saving ----------------------------------------------------------------------------------
void SaveManager::ForceSave() {
  if (!saveContainer_ || savesHeld_) return;
  // Stamped with the clock as it is, also when it stands behind the last
  // stamp: a date in the future kept on would hold back every later
  // offline reward. The time away was taken when the farm loaded.
  auto& progression = saveContainer_->progression;
  progression.savedDateTime = engine::Clock::Now();
  progression.savedDateTimeUtc = engine::Clock::UtcNow();
  // The preferences (the play-time record among them) go with every save,
  // unflushed: the save's own folder flush makes them durable, so a save
  // costs two fsyncs in all.
  engine::Engine::Current().FlushPreferences(/*durable=*/false);
  WriteToStore(Store(), *saveContainer_);
  ShowSaveState();
}

int SaveManager::SecondsSinceLastSave() {
  if (!saveContainer_) return 0;
  const auto& progression = saveContainer_->progression;
  const std::int64_t ticks = progression.savedDateTimeUtc
                                 ? engine::Clock::UtcNow().ticks - progression.savedDateTimeUtc->ticks
                                 : engine::Clock::Now().ticks - progression.savedDateTime.ticks;
  const std::int64_t seconds = ticks / engine::DateTime::TicksPerSecond;  // truncates toward zero
  // A clock decades off would not fit: hold it at the ends of the range.
  return static_cast<int>(std::clamp<std::int64_t>(seconds, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// --- import and bring back -------------------------------------------------------------------
bool SaveManager::ImportSaveText(std::string_view text, std::string* message) {
  std::string why;
  const GameResources* resources = GameResources::Instance();
  auto imported = DecodeSaveText(text, &why, resources ? static_cast<int>(resources->Farms().size()) : -1);
  if (!imported) {
    if (message) *message = why;
    return false;
  }
  if (!ReplaceWith(std::make_unique<::SaveContainer>(std::move(*imported)), message)) return false;
  if (message) *message = "Saved game imported";
  return true;
}

bool SaveManager::KeepFarmBeforeImport(SaveStore& store, const ::SaveContainer& container) {
  std::string text;
  try {
    AppendJsonText(container, text);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return store.WriteSideFile(BeforeImportFile, Key, text);
}

bool SaveManager::HasFarmBeforeImport() {
  return engine::Engine::HasCurrent() && Store().HasSideFile(BeforeImportFile);
}

bool SaveManager::BringBackFarmBeforeImport(std::string* message) {
  std::unique_ptr<::SaveContainer> kept;
  const auto validate = [&kept](const nlohmann::ordered_json& value, std::string* why) {
    try {
      kept = std::make_unique<::SaveContainer>(SaveContainerFromJson(value));
      return true;
    } catch (const std::exception& e) {
      if (why) *why = e.what();
      return false;
    }
  };
  if (!Store().ReadSideFile(BeforeImportFile, Key, validate) || !kept) {
    if (message) *message = "There is no farm from before an import to bring back.";
    return false;
  }
  if (!ReplaceWith(std::move(kept), message)) return false;
  if (message) *message = "The farm from before the import is back";
  return true;
}

bool SaveManager::ReplaceWith(std::unique_ptr<::SaveContainer> replacement, std::string* message) {
  SaveStore& store = Store();
  if (store.SavingOff()) {
    if (message) *message = "The saved game cannot be replaced: " + store.SavingOffReason();
    return false;
  }
  // The game being played is saved, then kept in a file of its own until
  // the next import, so the replacement can be undone after any number of
  // saves.
  if (saveContainer_) {
    ForceSave();
    if (!KeepFarmBeforeImport(store, *saveContainer_)) {
      if (message) *message = "The farm being played could not be kept; the saved game is unchanged";
      return false;
    }
  }
  if (!WriteToStore(store, *replacement)) {
    if (message) *message = "The imported game could not be written; the saved game is unchanged";
    ShowSaveState();
    return false;
  }
  replaced_ = std::move(saveContainer_);
  Patch(*replacement);
  saveContainer_ = std::move(replacement);
  ShowSaveState();
  return true;
}

// --- save requests and the offline reward ----------------------------------------------------
void SaveManager::RequestSave() {
  // Further requests do not restart the wait, so a steady stream of them cannot put the save off.
  if (saveCallRegistered_) return;
  timeCallRegistered_ = static_cast<float>(engine::Time::RealtimeSinceStartup());
  saveCallRegistered_ = true;
}

void SaveManager::RequestPurchaseSave() { purchaseSavePending_ = true; }

void SaveManager::KeepOfflineReward(double amount, int secondsAway) {
  // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
  if (!saveContainer_ || !(amount > 0.0)) return;
  saveContainer_->progression.pendingOfflineReward = PendingOfflineReward{amount, std::max(secondsAway, 0)};
}

void SaveManager::AddOfflineReward(double amount, int secondsAway) {
  if (!saveContainer_ || !(amount > 0.0) || !(secondsAway > 0)) return;
  auto& pending = saveContainer_->progression.pendingOfflineReward;
  if (!pending) {
    pending = PendingOfflineReward{amount, secondsAway};
    return;
  }
  pending->amount += amount;
  pending->secondsAway = static_cast<int>(std::min<std::int64_t>(
      std::int64_t{std::max(pending->secondsAway, 0)} + secondsAway, std::numeric_limits<int>::max()));
}

void SaveManager::OfflineRewardCollected() {
  if (saveContainer_) saveContainer_->progression.pendingOfflineReward.reset();
}

std::optional<SaveManager::PendingOfflineReward> SaveManager::OfflineRewardOnOffer() {
  if (!saveContainer_) return std::nullopt;
  return saveContainer_->progression.pendingOfflineReward;
}

void SaveManager::Clear() {
  // Unlike an import, this destroys the old container, so no pointer into it may be kept across
  // the call.
  Store().DeleteKey(Key);
  NewContainer();
}

void SaveManager::LateUpdate() {
  if (saveCallRegistered_ &&
      engine::Time::RealtimeSinceStartup() > static_cast<double>(timeCallRegistered_) + MinSecondBetweenSave) {
    ForceSave();
    saveCallRegistered_ = false;
  }
  if (purchaseSavePending_) {
    const double now = engine::Time::RealtimeSinceStartup();
    // The first purchase save of a run goes out at once. Later ones stay pending until the
    // interval has passed, so purchases made in between share one write.
    if (!lastPurchaseSave_ || now >= *lastPurchaseSave_ + MinSecondBetweenPurchaseSave) {
      ForceSave();
      purchaseSavePending_ = false;
      lastPurchaseSave_ = now;
    }
  }
}
