// The glyph atlas's stream: what decoding gives back, how close it stays to
// the coded pixels, and the streams it refuses without reading or writing out
// of bounds (the sanitizer build checks the bounds).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/atlas_codec.h"
#include "engine/render/font.h"

namespace {

using engine::render::DecodeAtlas;
using engine::render::EncodeAtlas;
using engine::render::kAtlasTolerance;

struct Image {
  const char* what;
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
};

// A small distance field as the baker makes them: a ring's outline at 128,
// 0 far outside, 255 on the ring's middle, on a 61 x 37 atlas.
Image Ring() {
  Image image{"a ring's distance field", 61, 37, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const float r = std::hypot(static_cast<float>(x) - 30.0f, static_cast<float>(y) - 18.0f);
      const float inside = 5.0f - std::abs(r - 11.0f);  // pixels inside the ring's outline
      image.pixels.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(128.0f + 40.0f * inside, 0.0f, 255.0f))));
    }
  }
  return image;
}

// Every byte value next to every other: the largest errors and steps a
// stream can carry, and clamping at both ends.
Image Noise() {
  Image image{"noise", 40, 30, {}};
  std::uint32_t state = 12345;
  for (int i = 0; i < image.width * image.height; ++i) {
    state = state * 1103515245u + 12345u;
    image.pixels.push_back(i % 7 == 0 ? 255 : i % 5 == 0 ? 0 : static_cast<std::uint8_t>(state >> 23));
  }
  return image;
}

TEST(AtlasCodec, DecodesToTheEncodersPixelsWithinTheTolerance) {
  std::vector<Image> images = {Ring(), Noise(), {"empty ground", 64, 8, std::vector<std::uint8_t>(64 * 8, 0)},
                               {"one pixel", 1, 1, {200}}};
  for (const Image& image : images) {
    const engine::render::CodedAtlas coded = EncodeAtlas(image.pixels, image.width, image.height);
    ASSERT_EQ(coded.pixels.size(), image.pixels.size()) << image.what;
    int worst = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      worst = std::max(worst, std::abs(coded.pixels[i] - image.pixels[i]));
    }
    EXPECT_LE(worst, kAtlasTolerance) << image.what;
    std::vector<std::uint8_t> decoded(3, 7);  // what was there before is replaced
    DecodeAtlas(coded.stream, image.width, image.height, decoded);
    EXPECT_TRUE(decoded == coded.pixels) << image.what;
  }
  // A smooth field costs a fraction of its bytes; flat ground next to nothing.
  EXPECT_LT(EncodeAtlas(Ring().pixels, 61, 37).stream.size(), 61u * 37u / 3u);
  EXPECT_LT(EncodeAtlas(std::vector<std::uint8_t>(64 * 64, 0), 64, 64).stream.size(), 24u);
}

TEST(AtlasCodec, RefusesStreamsThatDoNotDecodeWhole) {
  const Image ring = Ring();
  const std::vector<std::uint8_t> good = EncodeAtlas(ring.pixels, ring.width, ring.height).stream;
  const auto changed = [&](std::size_t at, std::uint8_t mask) {
    std::vector<std::uint8_t> s = good;
    s[at] ^= mask;
    return s;
  };
  std::vector<std::uint8_t> garbage(good.begin(), good.begin() + 8);  // a good header
  for (std::size_t i = 8; i < good.size(); ++i) garbage.push_back(static_cast<std::uint8_t>(i * 37u));
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;  // each its own allocation of its size: reading past it is caught
    int width;
    int height;
    const char* message;
  };
  const Case cases[] = {
      {"no bytes", {}, ring.width, ring.height, "not one of a 61 x 37 atlas"},
      {"the header alone", {good.begin(), good.begin() + 8}, ring.width, ring.height, "ends early"},
      {"the last byte missing", {good.begin(), good.end() - 1}, ring.width, ring.height, "ends early"},
      {"half of it", {good.begin(), good.begin() + good.size() / 2}, ring.width, ring.height, "ends early"},
      {"a byte more", longer, ring.width, ring.height, "runs on"},
      {"a byte changed in the middle", changed(good.size() / 2, 0x10), ring.width, ring.height, ""},
      {"the checksum changed", changed(5, 0x01), ring.width, ring.height, "damaged"},
      {"garbage after the header", garbage, ring.width, ring.height, ""},
      {"another atlas's size", good, ring.width, ring.height + 1, "not one of a 61 x 38 atlas"},
      {"a width of 0", good, 0, ring.height, "not one of"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pixels;
    try {
      DecodeAtlas(c.stream, c.width, c.height, pixels);
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const engine::render::FontError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
