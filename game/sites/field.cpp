#include "game/sites/field.h"

void Field::Initialise(int index) { Index_ = index; }
