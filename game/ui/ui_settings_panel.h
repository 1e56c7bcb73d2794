#pragma once
// The small settings panel the bar's gear opens: the sound on or off (kept in
// the preferences), the saved game copied to the clipboard as one line of
// text or read back from it, to move a farm between devices, and the farm an
// import replaced brought back.
#include <optional>
#include <string>
#include <string_view>

#include "engine/memory/small_function.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class UISettingsPanel : public engine::Component {
 public:
  // The preference that keeps the sound off ("1") or on ("0").
  static constexpr const char* kMutedKey = "Fieldline.Muted";
  // Sets the sound as the preferences keep it (the game's start calls it).
  static void LoadMutePreference();

  void Show();
  void Hide();
  bool IsShown() const;

  void OnClick_Mute();
  void OnClick_Export();
  void OnClick_Import();
  // Brings back the farm the last import replaced (shown only while there is one).
  void OnClick_BringBack();

  // The save's side, set where the game is put together: the saved game as
  // one line of text (nullopt when there is none), and reading one back
  // (false with the reason in the message when it is refused).
  engine::SmallFunction<std::optional<std::string>()> exportText;
  engine::SmallFunction<bool(std::string_view, std::string*)> importText;
  // Whether importing the text replaces the farm with one that has nothing
  // bought: then the panel asks, and a second Import of the same text does it.
  engine::SmallFunction<bool(std::string_view)> importNeedsConfirmation;
  static constexpr const char* kConfirmNoPurchases =
      "This farm has nothing bought: it replaces yours. Tap Import again to replace it.";
  // The farm from before the last import: is there one, and bringing it back.
  engine::SmallFunction<bool()> hasFarmBeforeImport;
  engine::SmallFunction<bool(std::string*)> bringBack;

  // Design data.
  engine::GameObject* root = nullptr;      // shown while the panel is
  engine::RectTransform* layout = nullptr; // the panel's body
  engine::Text* muteText = nullptr;
  engine::Image* muteIcon = nullptr;
  engine::Text* messageText = nullptr;
  engine::GameObject* bringBackRow = nullptr;  // shown while there is a farm to bring back

 protected:
  void Awake() override { LoadMutePreference(); }
  void Update() override;  // only while the panel waits for pasted text

 private:
  void RefreshMute();
  void Say(std::string message, bool good);
  bool waitingForPaste_ = false;
  std::string confirming_;  // the text a second Import replaces the farm with
};
