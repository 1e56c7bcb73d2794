#include "engine/input/touch_source.h"

namespace engine {

void TouchSource::BeginFrame(double) {}

}  // namespace engine
