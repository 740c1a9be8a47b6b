#pragma once
// Picture bytes for tests of what the site may send as a poster.

#include <cstdint>
#include <string>

namespace Pellumar::Tests {

// A well-formed PNG whose header claims width by height pixels, followed by a first scrap of pixel data and
// no more: what a decoder sees of a picture bomb before it allocates.
inline std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
    auto crc32 = [](const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : data) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
               bigEndian(crc32(type + data));
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5)) +
           chunk("IDAT", std::string("\x78\x9c\x01\x00\x00\xff\xff", 7)) + chunk("IEND", "");
}

} // namespace Pellumar::Tests
