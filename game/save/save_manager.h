#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "game/save/save_container.h"

namespace engine {
class SaveStore;
}

// Loads the saved game once when it is created (from the newest stored copy
// that is whole and valid), keeps it for the whole run, and writes it back
// whole.
class SaveManager : public engine::Component {
 public:
  static constexpr int MinSecondBetweenSave = 60;
  static constexpr const char* Key = "studioSave";

  // The loaded container; null until a save manager has been created.
  static ::SaveContainer* SaveContainer() { return saveContainer_.get(); }

  static void ForceSave();
  static void RequestSave();
  static void Clear();

  // Replaces the saved game by the one in an exported text (see
  // save_transfer.h): the current game is saved and kept in a file of its
  // own (BeforeImportFile) until the next import, the imported one is written
  // as the saved game (and its backup) and becomes the container. The front
  // end then reloads the game. On failure nothing changes and `message` says
  // why.
  static bool ImportSaveText(std::string_view text, std::string* message);
  // The farm the last import replaced, kept beside the save.
  static constexpr const char* BeforeImportFile = "save.before-import.json";
  static bool HasFarmBeforeImport();
  // Brings that farm back as an import would (so the farm it replaces is
  // kept in its place, and bringing back again undoes this); the front end
  // then reloads. False with the reason when there is none or it is refused.
  static bool BringBackFarmBeforeImport(std::string* message);
  // Keeps `container` as the farm from before an import in `store`'s folder.
  static bool KeepFarmBeforeImport(engine::SaveStore& store, const ::SaveContainer& container);

  // A purchase asks for a save at the end of its frame, so a killed game
  // keeps what was bought. Coalesced: at most one such save per second of
  // real time; a request inside the second after a save is saved when that
  // second is over.
  static constexpr double MinSecondBetweenPurchaseSave = 1.0;
  static void RequestPurchaseSave();

  // The offline reward on offer is kept in the save until the player
  // collects it: saves while its popup is open move the saved date on, so a
  // relaunch before the collect offers this amount again (plus any time
  // away since), and a collect clears it, so nothing is paid twice.
  using PendingOfflineReward = ::SaveContainer::Progression::PendingOfflineReward;
  static void KeepOfflineReward(double amount, int secondsAway);
  // Adds the reward for time away to the one on offer (or offers it): taken
  // once, when the farm loads, before anything can save.
  static void AddOfflineReward(double amount, int secondsAway);
  // Whole seconds from the last save to now (negative when the clock stands
  // behind it), by the UTC instant when the save holds one, else by the
  // local dates.
  static int SecondsSinceLastSave();
  static void OfflineRewardCollected();
  static std::optional<PendingOfflineReward> OfflineRewardOnOffer();

  // No save of this run writes the stored game: it holds a farm this version
  // cannot play (one saved by a newer version), which must stay as it is.
  static void HoldSaves() { savesHeld_ = true; }
  static bool SavesHeld() { return savesHeld_; }

  // The notice the player sees while saving does not work (its cause on the
  // engine's notice board), and what it says for each problem of the store.
  static constexpr const char* NoticeCause = "save";
  static const char* NoticeText(int problem);  // an engine::SaveStore::Problem
  // Posts or clears the notice from the store's state now.
  static void ShowSaveState();

  static bool SaveCallRegistered() { return saveCallRegistered_; }
  static bool PurchaseSavePending() { return purchaseSavePending_; }

  // Loads the newest valid copy from `store` (logging and reporting what
  // recovery found); nullptr when there is none and a new game must start.
  static std::unique_ptr<::SaveContainer> LoadFromStore(engine::SaveStore& store);
  // Stores `container` under the key; false when nothing was written.
  static bool WriteToStore(engine::SaveStore& store, const ::SaveContainer& container);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  static void NewContainer();
  static bool ReplaceWith(std::unique_ptr<::SaveContainer> replacement, std::string* message);
  static void Patch(::SaveContainer& container);

  static inline std::unique_ptr<::SaveContainer> saveContainer_;
  // The container an import replaced: the scene still holds references into
  // it until the front end reloads the game.
  static inline std::unique_ptr<::SaveContainer> replaced_;
  static inline bool saveCallRegistered_ = false;
  static inline bool savesHeld_ = false;
  static inline float timeCallRegistered_ = 0.0f;
  static inline bool purchaseSavePending_ = false;
  static inline std::optional<double> lastPurchaseSave_;  // real time of the last purchase save
};
