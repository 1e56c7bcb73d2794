#include "game/ui/ui_manager.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"

#include "engine/app/engine.h"
#include "engine/input/event_system.h"

engine::EventSystem& UIManager::EventSystem() const { return engine::Engine::Current().Events(); }

void UIManager::ShowNotice(const std::string& text) {
  notice_ = text;
  if (!noticeText) return;
  noticeText->SetText(text);
  // The line's box is the text's parent.
  engine::Transform* box = noticeText->transform().Parent();
  (box ? box->gameObject() : noticeText->gameObject()).SetActive(!text.empty());
}
