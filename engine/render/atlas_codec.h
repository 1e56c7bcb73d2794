#pragma once
// The glyph atlas as the program carries it: a near-lossless stream of the
// distance field, coded by a small adaptive binary arithmetic coder. Each
// pixel is predicted from its decoded neighbours (left + above - above-left)
// and the error is rounded to a step of 2 * kAtlasTolerance + 1, so every
// decoded pixel lies within kAtlasTolerance of the exact bake: the outline
// moves by under a tenth of an atlas pixel, too little to see. The smooth field then
// costs well under half of what its exact bytes cost with gzip.
#include <cstdint>
#include <span>
#include <vector>

namespace engine::render {

// How far a decoded pixel may lie from the exact bake, in distance-field units.
inline constexpr int kAtlasTolerance = 2;

struct CodedAtlas {
  std::vector<std::uint8_t> stream;
  std::vector<std::uint8_t> pixels;  // what decoding `stream` gives back
};

// Codes `pixels` (width x height, at most 65535 a side).
CodedAtlas EncodeAtlas(const std::vector<std::uint8_t>& pixels, int width, int height);

// Decodes `stream` into `pixels` (resized to width x height). Throws FontError
// on a stream made for another size, one that ends early or runs on, and one
// whose pixels fail its checksum; it never reads past the stream's end nor
// writes past the atlas, whatever the bytes.
void DecodeAtlas(std::span<const std::uint8_t> stream, int width, int height, std::vector<std::uint8_t>& pixels);

}  // namespace engine::render
