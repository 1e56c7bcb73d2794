#pragma once
#include <memory>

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

  static bool SaveCallRegistered() { return saveCallRegistered_; }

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
};
