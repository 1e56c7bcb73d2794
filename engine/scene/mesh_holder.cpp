#include "engine/scene/mesh_holder.h"

// MeshHolder is header-only; this unit keeps the header compiled on its own.
