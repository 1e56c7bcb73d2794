#pragma once
#include <memory>
#include <optional>

#include "engine/scene/component.h"
#include "game/save/save_container.h"

// Loads the saved game once when it is created (recovering from the backup
// copy when it must), keeps it for the whole run, and writes it back whole.
class SaveManager : public engine::Component {
 public:
  static constexpr int MinSecondBetweenSave = 60;

  // The loaded container; null until a save manager has been created.
  static ::SaveContainer* SaveContainer() { return saveContainer_.get(); }

  static void ForceSave();
  static void RequestSave();
  static void Clear();

  // A purchase asks for a save at the end of its frame, so a killed game
  // keeps what was bought. Coalesced: at most one such save per second of
  // real time; a request inside the second after a save is saved when that
  // second is over.
  static constexpr double MinSecondBetweenPurchaseSave = 1.0;
  static void RequestPurchaseSave();

  static bool SaveCallRegistered() { return saveCallRegistered_; }
  static bool PurchaseSavePending() { return purchaseSavePending_; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  static void NewContainer();
  static void Patch(::SaveContainer& container);
  static bool TryLoad();

  static constexpr const char* Key = "studioSave";
  static inline std::unique_ptr<::SaveContainer> saveContainer_;
  static inline bool saveCallRegistered_ = false;
  static inline float timeCallRegistred_ = 0.0f;
  static inline bool purchaseSavePending_ = false;
  static inline std::optional<double> lastPurchaseSave_;  // real time of the last purchase save
};
