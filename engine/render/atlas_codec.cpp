#include "engine/render/atlas_codec.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/font.h"

namespace engine::render {

namespace {

constexpr int kStep = 2 * kAtlasTolerance + 1;
// The stream starts with the atlas's width and height (16 bits each) and the
// checksum of its decoded pixels (32 bits), all little-endian.
constexpr std::size_t kHeaderSize = 8;

// The probability that the next bit of its context is 1, in 1/65536. It
// moves fast while its context has seen few bits (half the way on the first)
// and settles to a 32nd of the way, so that rare contexts learn quickly and
// busy ones hold steady. It never reaches 0 or 1: every bit stays codable.
class Probability {
 public:
  std::uint32_t Split(std::uint32_t range) const {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(range) * one_) >> 16);
  }
  void Update(bool bit) {
    if (seen_ < kSlowest) ++seen_;
    if (bit) {
      one_ = static_cast<std::uint16_t>(one_ + ((kMax - one_) >> seen_));
    } else {
      one_ = static_cast<std::uint16_t>(one_ - ((one_ - kMin) >> seen_));
    }
  }

 private:
  static constexpr int kSlowest = 5;
  static constexpr int kMin = 32;
  static constexpr int kMax = 65536 - 32;
  std::uint16_t one_ = 32768;
  std::uint8_t seen_ = 0;
};

// The binary arithmetic coder keeps the interval [low, high] of 32-bit
// fractions that the bits so far leave open, splits it by each bit's
// probability (the lower part for a 1) and sends out a byte whenever the top
// bytes of both ends agree. Keeping both ends, rather than a low end and a
// width, means no carry ever runs back into bytes already sent.
class Encoder {
 public:
  explicit Encoder(std::vector<std::uint8_t>& out) : out_(out) {}

  bool Code(Probability& p, bool bit) {
    const std::uint32_t mid = low_ + p.Split(high_ - low_);
    if (bit) {
      high_ = mid;
    } else {
      low_ = mid + 1;
    }
    p.Update(bit);
    while (((low_ ^ high_) & 0xFF000000u) == 0) {
      out_.push_back(static_cast<std::uint8_t>(high_ >> 24));
      low_ <<= 8;
      high_ = (high_ << 8) | 0xFFu;
    }
    return bit;
  }
  // Four bytes of the low end: the decoder then reads exactly the stream.
  void Finish() {
    for (int i = 0; i < 4; ++i, low_ <<= 8) out_.push_back(static_cast<std::uint8_t>(low_ >> 24));
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint32_t low_ = 0;
  std::uint32_t high_ = 0xFFFFFFFFu;
};

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> in) : in_(in) {
    for (int i = 0; i < 4; ++i) value_ = (value_ << 8) | Next();
  }

  bool Code(Probability& p, bool) {
    const std::uint32_t mid = low_ + p.Split(high_ - low_);
    const bool bit = value_ <= mid;
    if (bit) {
      high_ = mid;
    } else {
      low_ = mid + 1;
    }
    p.Update(bit);
    while (((low_ ^ high_) & 0xFF000000u) == 0) {
      low_ <<= 8;
      high_ = (high_ << 8) | 0xFFu;
      value_ = (value_ << 8) | Next();
    }
    return bit;
  }
  bool Overran() const { return overran_; }
  bool ReadWhole() const { return !overran_ && next_ == in_.size(); }

 private:
  // Past the end a stream reads as zeros, and the decoder remembers it.
  std::uint32_t Next() {
    if (next_ < in_.size()) return in_[next_++];
    overran_ = true;
    return 0;
  }

  std::span<const std::uint8_t> in_;
  std::size_t next_ = 0;
  bool overran_ = false;
  std::uint32_t low_ = 0;
  std::uint32_t high_ = 0xFFFFFFFFu;
  std::uint32_t value_ = 0;
};

// Contexts. The activity of the decoded neighbours (a left, b above, c above
// left, d above right: |a-c| + |b-c| + |d-b|, at most 765) on a log scale:
// flat ground and steep edges err differently.
constexpr int kActivityLevels = 11;
// How large the neighbours' coded steps were, in six bands.
constexpr int kNearLevels = 6;
// The longest magnitude prefix: magnitudes stay under 2^8, beyond any a
// byte's error needs (255 / kStep), so a wrong stream cannot run on.
constexpr int kMaxPrefix = 8;

int NearLevel(int steps) {
  if (steps <= 1) return steps;
  if (steps <= 3) return 2;
  if (steps <= 6) return 3;
  if (steps <= 12) return 4;
  return 5;
}

int SignOf(int v) { return v > 0 ? 1 : v < 0 ? 2 : 0; }

// Where the pixel stands: the empty ground (left and upper pixels both 0),
// next to it or deep inside a glyph, where clamping bends the field, or on
// its slope.
constexpr int kGrounds = 5;
int Ground(int a, int b, int predicted) {
  if (a == 0 && b == 0) return 1;
  if (predicted == 0) return 2;
  if (predicted < 16) return 3;
  if (predicted >= 240) return 4;
  return 0;
}

struct Model {
  // Whether the step is not 0, by activity, neighbours' steps and ground.
  Probability nonzero[kActivityLevels][kNearLevels][kGrounds];
  // Its sign, by activity and the signs of the four neighbours' steps (the
  // field's bend, which the prediction misses, changes slowly).
  Probability negative[kActivityLevels][81];
  // Its magnitude m as exp-Golomb: n = floor(log2 m) in unary, then the n
  // bits of m below its top one.
  Probability prefix[kActivityLevels][4][kMaxPrefix];
  Probability suffix[kMaxPrefix][kMaxPrefix];
};

// Walks the pixels row by row through `coder`, the encoder or the decoder:
// one walk for both, so that they cannot drift apart. Encoding, `exact` holds
// the pixels to code and each pixel's step follows from it; decoding, it is
// null and the steps come from the stream. `out` gets the decoded pixels.
template <class Coder>
void Walk(Coder& coder, const std::uint8_t* exact, int width, int height, std::uint8_t* out) {
  const auto model = std::make_unique<Model>();
  const auto w = static_cast<std::size_t>(width);
  // The row above and this one, decoded pixels and coded steps, with a zero
  // column on either side: pixel x is at x + 1.
  std::vector<int> up(w + 2, 0), row(w + 2, 0), upSteps(w + 2, 0), rowSteps(w + 2, 0);
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (std::size_t x = 1; x <= w; ++x, ++i) {
      const int a = row[x - 1], b = up[x], c = up[x - 1], d = up[x + 1];
      const int predicted = std::clamp(a + b - c, 0, 255);
      const int activity = std::abs(a - c) + std::abs(b - c) + std::abs(d - b);
      const int level = std::min(static_cast<int>(std::bit_width(static_cast<unsigned>(activity))), kActivityLevels - 1);
      const int ta = rowSteps[x - 1], tb = upSteps[x], tc = upSteps[x - 1], td = upSteps[x + 1];
      const int near = NearLevel(std::abs(ta) + std::abs(tb) + std::abs(tc) + std::abs(td));

      // The error rounded to a whole step: decoded, the pixel is within
      // kAtlasTolerance of the exact one.
      int step = 0;
      if (exact) {
        const int error = exact[i] - predicted;
        step = error >= 0 ? (error + kAtlasTolerance) / kStep : -((kAtlasTolerance - error) / kStep);
      }
      int coded = 0;
      if (coder.Code(model->nonzero[level][near][Ground(a, b, predicted)], step != 0)) {
        const int signs = ((SignOf(ta) * 3 + SignOf(tb)) * 3 + SignOf(tc)) * 3 + SignOf(td);
        const bool negative = coder.Code(model->negative[level][signs], step < 0);
        const auto magnitude = static_cast<unsigned>(std::abs(step));
        const int bits = std::bit_width(magnitude) - 1;  // encoding only
        auto& prefix = model->prefix[level][std::min(near, 3)];
        int n = 0;
        while (n < kMaxPrefix - 1 && coder.Code(prefix[n], n < bits)) ++n;
        unsigned m = 1;
        for (int k = n - 1; k >= 0; --k) {
          m = (m << 1) | (coder.Code(model->suffix[n][k], ((magnitude >> k) & 1u) != 0) ? 1u : 0u);
        }
        coded = negative ? -static_cast<int>(m) : static_cast<int>(m);
      }
      const int value = std::clamp(predicted + coded * kStep, 0, 255);
      row[x] = value;
      rowSteps[x] = coded;
      out[i] = static_cast<std::uint8_t>(value);
    }
    std::swap(up, row);
    std::swap(upSteps, rowSteps);
  }
}

std::uint32_t Checksum(const std::vector<std::uint8_t>& pixels) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const std::uint8_t p : pixels) hash = (hash ^ p) * 16777619u;
  return hash;
}

std::uint32_t ReadLittle(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t v = 0;
  for (int k = count - 1; k >= 0; --k) v = (v << 8) | bytes[at + static_cast<std::size_t>(k)];
  return v;
}

void WriteLittle(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v, int count) {
  for (int k = 0; k < count; ++k, v >>= 8) bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v);
}

}  // namespace

CodedAtlas EncodeAtlas(const std::vector<std::uint8_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw FontError("glyph atlas: cannot code " + std::to_string(pixels.size()) + " pixels as " +
                    std::to_string(width) + " x " + std::to_string(height));
  }
  CodedAtlas coded;
  coded.pixels.resize(pixels.size());
  coded.stream.resize(kHeaderSize);
  Encoder encoder(coded.stream);
  Walk(encoder, pixels.data(), width, height, coded.pixels.data());
  encoder.Finish();
  WriteLittle(coded.stream, 0, static_cast<std::uint32_t>(width), 2);
  WriteLittle(coded.stream, 2, static_cast<std::uint32_t>(height), 2);
  WriteLittle(coded.stream, 4, Checksum(coded.pixels), 4);
  return coded;
}

void DecodeAtlas(std::span<const std::uint8_t> stream, int width, int height, std::vector<std::uint8_t>& pixels) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0 || stream.size() < kHeaderSize ||
      ReadLittle(stream, 0, 2) != static_cast<std::uint32_t>(width) ||
      ReadLittle(stream, 2, 2) != static_cast<std::uint32_t>(height)) {
    throw FontError("glyph atlas: the stream is not one of a " + size + " atlas");
  }
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  Decoder decoder(stream.subspan(kHeaderSize));
  Walk(decoder, nullptr, width, height, pixels.data());
  if (decoder.Overran()) throw FontError("glyph atlas: the " + size + " stream ends early");
  if (!decoder.ReadWhole()) throw FontError("glyph atlas: the " + size + " stream runs on past its pixels");
  if (Checksum(pixels) != ReadLittle(stream, 4, 4)) throw FontError("glyph atlas: the " + size + " stream is damaged");
}

}  // namespace engine::render
