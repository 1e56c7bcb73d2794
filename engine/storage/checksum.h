#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// CRC-32 (the common reflected polynomial 0xEDB88320): any one changed byte,
// and any burst of up to 32 bits, changes it.
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);
// Eight lower-case hex digits.
std::string Crc32Hex(std::string_view data);

}  // namespace engine
