/*
 * Looks up the UI event system in the current engine on each call.
 */
#include "game/ui/ui_manager.h"

#include "engine/app/engine.h"
#include "engine/input/event_system.h"

engine::EventSystem& UIManager::EventSystem() const { return engine::Engine::Current().Events(); }
