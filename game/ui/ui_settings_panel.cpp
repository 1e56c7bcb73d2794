/*
 * Toggles the sound, copies the saved farm out as text, reads one back in and restores a replaced
 * one. The save work goes through callbacks that may be unset. Import can span frames: the click
 * requests the clipboard text and enables the component, and Update polls until the text arrives,
 * then asks for confirmation or imports. A successful import or restore only sets reloadRequested;
 * the restart happens elsewhere.
 */
#include "game/ui/ui_settings_panel.h"

#include "engine/app/clipboard.h"
#include "engine/app/engine.h"
#include "engine/audio/sounds.h"
#include "engine/scene/game_object.h"
#include "engine/storage/preferences.h"
#include "engine/ui/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace {
constexpr engine::Color kGood{0.15f, 0.55f, 0.15f, 1.0f};
constexpr engine::Color kBad{0.80f, 0.20f, 0.15f, 1.0f};
}  // namespace

void UISettingsPanel::LoadMutePreference() {
  const auto value = engine::Engine::Current().Prefs().GetString(kMutedKey);
  // With no stored value the sound is on; only the exact text "1" mutes it.
  engine::audio::Sounds::SetMuted(value && *value == "1");
}

void UISettingsPanel::Show() {
  if (root) root->SetActive(true);
  waitingForPaste_ = false;
  // A confirmation does not outlive the panel: after reopening, the same text is asked about
  // again.
  confirming_.clear();
  Say({}, true);
  RefreshMute();
  if (bringBackRow) bringBackRow->SetActive(hasFarmBeforeImport && hasFarmBeforeImport());
}

void UISettingsPanel::Hide() {
  waitingForPaste_ = false;
  confirming_.clear();
  SetEnabled(false);
  if (root) root->SetActive(false);
}

bool UISettingsPanel::IsShown() const { return root && root->ActiveInHierarchy(); }

void UISettingsPanel::OnClick_Mute() {
  const bool muted = !engine::audio::Sounds::Muted();
  engine::audio::Sounds::SetMuted(muted);
  // Written with the other preferences when the game pauses or quits.
  engine::Engine::Current().Prefs().SetString(kMutedKey, muted ? "1" : "0");
  RefreshMute();
}

void UISettingsPanel::OnClick_Export() {
  const std::optional<std::string> text = exportText ? exportText() : std::nullopt;
  if (!text) {
    Say("There is no saved farm to copy yet.", false);
    return;
  }
  engine::Engine::Current().GetClipboard().SetText(*text);
  Say("Farm copied to the clipboard.", true);
}

void UISettingsPanel::OnClick_Import() {
  if (!importText) {
    Say("Importing is not available here.", false);
    return;
  }
  engine::Engine::Current().GetClipboard().RequestText();
  // The flag must be set before the direct Update call below, which returns at once without it.
  waitingForPaste_ = true;
  SetEnabled(true);
  Update();  // a clipboard that answers at once is read in this frame
}

void UISettingsPanel::Update() {
  if (!waitingForPaste_) return;
  std::optional<std::string> text = engine::Engine::Current().GetClipboard().TakeText();
  if (!text) return;
  waitingForPaste_ = false;
  SetEnabled(false);
  // First Import of a text A that needs confirming: confirming_ is empty, so A is stored and the
  // question shown. Import again with A: the texts match and it goes through. If B was copied in
  // between, B is checked afresh and may raise its own question.
  if (*text != confirming_ && importNeedsConfirmation && importNeedsConfirmation(*text)) {
    confirming_ = std::move(*text);
    Say(kConfirmNoPurchases, false);
    return;
  }
  confirming_.clear();
  std::string message;
  if (!importText(*text, &message)) {
    Say(message.empty() ? "This text is not a saved farm." : message, false);
    return;
  }
  Say("Farm imported.", true);
  // The game restarts on the imported farm (the front end rebuilds it).
  engine::Engine::Current().AppState().reloadRequested = true;
}

void UISettingsPanel::OnClick_BringBack() {
  std::string message;
  if (!bringBack || !bringBack(&message)) {
    // The message stays empty when no callback is set, so the fallback text covers that case too.
    Say(message.empty() ? "There is no farm to bring back." : message, false);
    return;
  }
  Say("Farm brought back.", true);
  // The game restarts on it, as after an import.
  engine::Engine::Current().AppState().reloadRequested = true;
}

void UISettingsPanel::RefreshMute() {
  const bool muted = engine::audio::Sounds::Muted();
  if (muteText) muteText->SetText(muted ? "Sound: off" : "Sound: on");
  if (muteIcon) muteIcon->SetSprite(muted ? "SoundOff" : "SoundOn");
}

void UISettingsPanel::Say(std::string message, bool good) {
  if (!messageText) return;
  messageText->SetText(std::move(message));
  messageText->SetColor(good ? kGood : kBad);
}
