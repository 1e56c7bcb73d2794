#include "game/save/save_manager.h"

#include "engine/app/application.h"
#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/storage/save_store.h"
#include "engine/time/time.h"
#include "game/analytics/studio_analytics.h"

using KT::Studio::Analytics::StudioAnalytics;

namespace {
engine::SaveStore& Store() { return engine::Engine::Current().Saves(); }

void ReportLoadError(const char* line, const char* event) {
  engine::Log::Error(line);
  if (StudioAnalytics* analytics = StudioAnalytics::Instance()) analytics->TrackDesignEvent(event, 0.0f);
}
}  // namespace

void SaveManager::Awake() {
  // A new run: nothing pending from an earlier one.
  saveCallRegistered_ = false;
  timeCallRegistred_ = 0.0f;
  purchaseSavePending_ = false;
  lastPurchaseSave_.reset();
  saveContainer_.reset();

  engine::SaveStore& store = Store();
  if (!store.KeyExists(Key)) {
    NewContainer();
    return;
  }
  if (TryLoad()) return;
  if (store.RestoreBackup(store.DefaultFilePath())) {
    if (TryLoad()) {
      ReportLoadError("Error while loading save data: backup save loaded", "Error:Save:BackupLoadSuccess");
      return;
    }
    ReportLoadError("Error while loading save data: backup tried to load but failed", "Error:Save:BackupLoadFailed");
  } else {
    ReportLoadError("Error while loading save data: no save & no backup found",
                    "Error:Save:SaveLoadFailAndBackupMissing");
  }
  NewContainer();
}

bool SaveManager::TryLoad() {
  const auto stored = Store().Load(Key);
  if (!stored) return false;
  try {
    auto container = std::make_unique<::SaveContainer>(SaveContainerFromJson(*stored));
    Patch(*container);
    saveContainer_ = std::move(container);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Stored game unreadable: ") + e.what());
    return false;
  }
}

void SaveManager::Patch(::SaveContainer& container) {
  container.appVersion = engine::Application::Version();
  container.isFirstLaunch = false;
}

void SaveManager::NewContainer() {
  auto container = std::make_unique<::SaveContainer>();
  container->appVersion = engine::Application::Version();
  saveContainer_ = std::move(container);
}

void SaveManager::ForceSave() {
  if (!saveContainer_) return;
  saveContainer_->progression.savedDateTime = engine::Clock::Now();
  engine::SaveStore& store = Store();
  // The backup copy is refreshed only from a default file written whole, so a
  // failed write never spoils the last good backup.
  if (store.Save(Key, ToJson(*saveContainer_))) store.CreateBackup();
}

void SaveManager::RequestSave() {
  if (saveCallRegistered_) return;
  timeCallRegistred_ = static_cast<float>(engine::Time::RealtimeSinceStartup());
  saveCallRegistered_ = true;
}

void SaveManager::RequestPurchaseSave() { purchaseSavePending_ = true; }

void SaveManager::Clear() {
  Store().DeleteKey(Key);
  NewContainer();
}

void SaveManager::LateUpdate() {
  if (saveCallRegistered_ &&
      engine::Time::RealtimeSinceStartup() > static_cast<double>(timeCallRegistred_) + MinSecondBetweenSave) {
    ForceSave();
    saveCallRegistered_ = false;
  }
  if (purchaseSavePending_) {
    const double now = engine::Time::RealtimeSinceStartup();
    if (!lastPurchaseSave_ || now >= *lastPurchaseSave_ + MinSecondBetweenPurchaseSave) {
      ForceSave();
      purchaseSavePending_ = false;
      lastPurchaseSave_ = now;
    }
  }
}
