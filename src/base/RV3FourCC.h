#pragma once
// Four-character codes, packed by constexpr functions because multi-character
// literals are implementation-defined. The engine's ids and the file formats
// of the outside world order the characters differently, so there are two.

#include <cstddef>
#include <cstdint>

// Packs up to four characters into an unsigned 32-bit id, the first character
// in the most significant used byte ("KV" -> 0x4B56, "DFLT" -> 0x44464C54).
template <std::size_t N>
constexpr uint32_t RV3MakeId(const char (&text)[N]) {
    static_assert(N >= 2 && N <= 5, "ids hold one to four characters");
    uint32_t id = 0;
    for (std::size_t i = 0; i + 1 < N; ++i)
        id = (id << 8) | static_cast<unsigned char>(text[i]);
    return id;
}

// Packs four characters first character lowest, so the code reads in order
// when stored little-endian (DDS, RIFF and AVI headers: "DXT1" -> 0x31545844).
constexpr uint32_t RV3MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24);
}
constexpr uint32_t RV3MakeFourCC(const char (&text)[5]) { return RV3MakeFourCC(text[0], text[1], text[2], text[3]); }
