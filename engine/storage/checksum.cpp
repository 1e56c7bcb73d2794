/*
 * Computes CRC-32 a byte at a time from a table built at compile time.
 */
#include "engine/storage/checksum.h"

#include <array>

namespace engine {

namespace {
constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // Each round shifts out one bit, so an entry holds the effect of a whole byte.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr auto kTable = MakeTable();
}  // namespace

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  // Inverting here and on return lets a result be passed back as crc to continue over the next
  // piece.
  crc = ~crc;
  for (const char ch : data) crc = kTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

std::string Crc32Hex(std::string_view data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::uint32_t crc = Crc32(data);
  std::string out(8, '0');
  // Highest digit first: the shift runs from 28 down to 0.
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = kDigits[(crc >> (28 - 4 * i)) & 0xFu];
  return out;
}

}  // namespace engine
