#pragma once
// Appending fixed-width integers to a byte buffer in little-endian order, the
// order of the RIFF files and shader blobs the program writes, whatever the
// host's own order.

#include <cstdint>
#include <string_view>
#include <vector>

inline void AppendU16LE(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendU32LE(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The octets as they are: chunk ids and texts.
inline void AppendOctets(std::vector<uint8_t>& out, std::string_view octets) {
    out.insert(out.end(), octets.begin(), octets.end());
}
