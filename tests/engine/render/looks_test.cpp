/*
 * Checks the catalogue that maps mesh and sprite names to drawable shapes. One test parses a small
 * JSON text and verifies colours, defaults and part matrices; a parameterised one feeds broken
 * texts and expects an error that names both the file and the place. The last runs the real game,
 * at its start and in a late state, and collects mesh names that the shipped catalogue lacks.
 */
#include <set>
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "engine/scene/mesh_holder.h"
#include "game/content/farm_design.h"
#include "game/content/game_scene.h"
#include "game/content/looks.h"
#include "render_fixtures.h"

namespace {

using engine::Primitive;

TEST(Looks, ReadPartsWithPaletteNamesHexColoursAndDefaults) {
  const auto catalog = content::ParseLooks(R"({
    "colors": {"bark": "#804020"},
    "looks": {
      "tree": [
        {"shape": "cylinder", "color": "bark", "offset": [0, 0.5, 0], "scale": [0.2, 1, 0.2]},
        {"shape": "sphere", "color": "#00FF0080", "offset": [0, 1.5, 0], "scale": 1.5, "rotation": [0, 90, 0]}
      ]
    },
    "sprites": {"Apple": {"shape": "circle", "color": "#FF0000"}}
  })",
                                           "test.json");
  const engine::Look* tree = catalog.Find("tree");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->parts.size(), 2u);
  const auto& trunk = tree->parts[0];
  EXPECT_EQ(trunk.primitive, Primitive::Cylinder);
  // The name "bark" is looked up in the colors table and gives the bytes of #804020.
  EXPECT_EQ(trunk.color, engine::Color::FromBytes(0x80, 0x40, 0x20));
  // The part's matrix scales, then places: the top of the unit cylinder lands at y = 1.
  const engine::Vec4 top = trunk.local * engine::Vec4(0.5f, 0.5f, 0.0f, 1.0f);
  // The x of 0.5 shrinks by 0.2 to 0.1; the y of 0.5 keeps its scale of 1 and rises by the offset
  // 0.5 to 1.
  EXPECT_NEAR(top.x, 0.1f, 1e-5f);
  EXPECT_NEAR(top.y, 1.0f, 1e-5f);
  const auto& crown = tree->parts[1];
  EXPECT_EQ(crown.primitive, Primitive::Sphere);
  // The last two hex digits are the alpha: 0x80 is 128, about 0.502 of 255.
  EXPECT_NEAR(crown.color.a, 128.0f / 255.0f, 1e-6f);
  // A single number as scale applies to all three axes.
  EXPECT_EQ(crown.scale, engine::Vec3(1.5f));
  // Rotated a quarter turn about y, +x of the part points along -z.
  const engine::Vec4 side = crown.local * engine::Vec4(1.0f, 0.0f, 0.0f, 0.0f);
  // With w = 0 the offset drops out and only rotation and scale act, so the length 1 becomes 1.5.
  EXPECT_NEAR(side.z, -1.5f, 1e-5f);
  EXPECT_EQ(catalog.Find("nothing"), nullptr);
  ASSERT_NE(catalog.FindSprite("Apple"), nullptr);
  EXPECT_EQ(catalog.FindSprite("Apple")->shape, engine::SpriteShape::Circle);
}

// One broken catalogue and a fragment its error must contain. The name also becomes part of the
// test's name.
struct BadCatalogue {
  const char* name;
  const char* json;
  const char* message;  // part of the error
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const BadCatalogue& c, std::ostream* os) { *os << c.name; }

class LooksRejects : public ::testing::TestWithParam<BadCatalogue> {};

TEST_P(LooksRejects, NamingTheFileAndThePlace) {
  try {
    content::ParseLooks(GetParam().json, "looks.json");
    // Reached only if the parser took the text. An exception of another type is not caught below
    // and fails the test too.
    FAIL() << "accepted";
  } catch (const content::DesignDataError& e) {
    const std::string what = e.what();
    // The file name is the one passed to ParseLooks, so the parser has to carry it into the error,
    // even for text that is not JSON.
    EXPECT_NE(what.find("looks.json"), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
  }
}

// Each text has one thing wrong, so the expected fragment points at that fault alone. Parts are
// counted from 1 in messages, and 110000 read as hex is one past the last Unicode code point,
// 10FFFF. The final lambda supplies the test names, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, LooksRejects,
    ::testing::Values(
        BadCatalogue{"NotJson", "{", "not valid JSON"},
        BadCatalogue{"NoLooks", R"({"colors": {}})", "'looks'"},
        BadCatalogue{"EmptyLook", R"({"looks": {"a": []}})", "look 'a'"},
        BadCatalogue{"UnknownShape", R"({"looks": {"a": [{"shape": "torus", "color": "#FFFFFF"}]}})", "torus"},
        BadCatalogue{"NoColour", R"({"looks": {"a": [{"shape": "box"}]}})", "look 'a' part 1"},
        BadCatalogue{"UnknownColourName", R"({"looks": {"a": [{"shape": "box", "color": "teal"}]}})", "teal"},
        BadCatalogue{"BadHex", R"({"colors": {"x": "#12345G"}, "looks": {"a": [{"shape": "box", "color": "x"}]}})",
                     "colour 'x'"},
        BadCatalogue{"BadScale", R"({"looks": {"a": [{"shape": "box", "color": "#FFFFFF", "scale": [1, 2]}]}})",
                     "'scale'"},
        BadCatalogue{"BadSprite", R"({"looks": {"a": [{"shape": "box", "color": "#FFFFFF"}]},
                                      "sprites": {"S": {"shape": "star"}}})",
                     "sprite 'S'"},
        BadCatalogue{"BadGlyph", R"({"looks": {"a": [{"shape": "box", "color": "#FFFFFF"}]},
                                     "sprites": {"S": {"glyph": "person"}}})",
                     "'glyph'"},
        BadCatalogue{"GlyphOutOfRange", R"({"looks": {"a": [{"shape": "box", "color": "#FFFFFF"}]},
                                           "sprites": {"S": {"glyph": "110000"}}})",
                     "'glyph'"},
        BadCatalogue{"BadIconOffset", R"({"looks": {"a": [{"shape": "box", "color": "#FFFFFF"}]},
                                         "sprites": {"S": {"glyph": "e7fd", "iconOffset": 1}}})",
                     "'iconOffset'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every mesh a player can meet on the shipped farm has a look of its own:
// the farm as a new game starts and, fully bought, running for a while (crops
// grow through their steps, piles fill, ovens work).
TEST(Looks, ShippedCatalogueCoversEveryMeshOfTheFarm) {
  const auto& looks = render_fixtures::ShippedLooks();
  // A set, because the same mesh turns up on many objects and in many sweeps; each missing name is
  // reported once.
  std::set<std::string> missing;
  auto sweep = [&](sim::Sim& game) {
    for (const auto* m : game.GetEngine().GetScene().FindObjectsOfType<engine::MeshHolder>(true)) {
      // A holder with no mesh name has nothing to look up and is skipped.
      if (!m->Mesh().empty() && !looks.Contains(m->Mesh())) missing.insert(m->Mesh());
    }
  };
  {
    // The inner scope ends the new game before the late one starts. The directory is declared
    // first so that it outlives the game using it.
    render_fixtures::TempDir dir;
    auto options = render_fixtures::GameOptions(dir.Path());
    options.skipOnboarding = false;
    sim::Sim game(options, content::ShippedSetup());
    game.Frames(2);
    sweep(game);
  }
  render_fixtures::TempDir dir;
  const auto late = render_fixtures::StartLateGame(dir.Path(), 540, 960, 0.0);
  sim::Sim& game = *late;
  // Sweeps after each wait of 1.5, 60 in total, because meshes shown only for a while would be
  // missed by a single look at the end.
  for (int i = 0; i < 40; ++i) {
    game.Wait(1.5);
    sweep(game);
  }
  // The message lambda runs only on failure and lists all the missing names at once.
  EXPECT_TRUE(missing.empty()) << [&] {
    std::string s = "mesh ids without a look:";
    for (const auto& id : missing) s += " " + id;
    return s;
  }();
}

}  // namespace
