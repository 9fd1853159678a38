#pragma once
// Little-endian encoding of the fixed-size values the engine's files hold,
// shared by the memory and disk file kinds so both lay bytes out alike.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T>
using RV3UnsignedOfSize = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// Writes the sizeof(T) bytes of value, least significant first.
template <class T>
void EncodeLittleEndian(T value, uint8_t* bytes) {
    uint64_t bits = std::bit_cast<RV3UnsignedOfSize<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i, bits >>= 8) bytes[i] = static_cast<uint8_t>(bits);
}

// Reads a T from sizeof(T) bytes, least significant first.
template <class T>
T DecodeLittleEndian(const uint8_t* bytes) {
    uint64_t bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) bits = (bits << 8) | bytes[i];
    return std::bit_cast<T>(static_cast<RV3UnsignedOfSize<T>>(bits));
}
