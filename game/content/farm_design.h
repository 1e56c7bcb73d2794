#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"

namespace content {

// A design-data file that cannot be used; the message names the file.
class DesignDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class SiteKind { Crop, Timed };

// World units between two sites of the line, along x.
inline constexpr float SiteSpacing = 10.0f;

struct SiteDesign {
  SiteKind kind = SiteKind::Crop;
  std::string name;
};

// What the level designer says about one farm.
struct FarmDesign {
  std::string name = "Farm";
  int index = 0;
  std::string currency = "Money";
  std::vector<SiteDesign> sites;
};

// Reads a farm from its JSON text; `file` names it in error messages.
FarmDesign ParseFarmDesign(std::string_view json, const std::string& file);

// The template that builds a farm's scene objects from its design.
engine::Template MakeFarmTemplate(const FarmDesign& design);

// The whole game's design: the farms in index order and the global switches.
struct GameDesign {
  std::vector<FarmDesign> farms;
  bool skipOnboarding = false;
};

// The shipped game, from the embedded design data.
GameDesign LoadShippedGame();

}  // namespace content
