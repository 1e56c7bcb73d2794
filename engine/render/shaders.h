#pragma once
// The renderer's shaders, written once; the version line is chosen for
// desktop GL 3.3 core or GLSL ES 3.00 (WebGL2).
#include <string>
#include <string_view>

namespace engine::render::shaders {

// Prefixes a shader body with the version line (and, for ES, the default
// float precision).
std::string WithVersion(std::string_view body, bool es);

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::render::shaders
