#pragma once
// The catalogue of how each mesh id looks (looks.json): a palette of named
// colours, the primitives of each look, and the tints of interface sprites.
#include <string>
#include <string_view>

#include "engine/scene/look_catalog.h"

namespace content {

// Reads a catalogue from its JSON text; `file` names it in errors, which are
// thrown as DesignDataError.
engine::LookCatalog ParseLooks(std::string_view json, const std::string& file);

// The shipped catalogue, from the embedded design data.
engine::LookCatalog LoadShippedLooks();

}  // namespace content
