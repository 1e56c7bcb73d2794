#include "engine/input/event_system.h"

namespace engine {

void EventSystem::Process() { (void)engine_; }
void EventSystem::ForgetDestroyedObjects() {}

}  // namespace engine
