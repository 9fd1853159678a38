#pragma once
// The header in front of every binary saved game (the rich saved-game
// header of the Windows game explorer): a PNG thumbnail, the game's
// identifier and four texts, so a load page can show a saved game without
// reading its body. A plain value: the save writes one, the load step and the
// load and save pages read one per file.
//
// Layout, little-endian, every field on a byte boundary; 8232 bytes, then the
// thumbnail, then the saved game's body:
//   offset  size  field
//        0     4  magic 0x484D4752 (the bytes "RGMH")
//        4     4  header version, 1
//        8     4  header size, 8232
//       12     8  thumbnail offset counted from the end of the header, 0
//       20     4  thumbnail size in bytes
//       24     4  game id Data1
//       28     2  game id Data2
//       30     2  game id Data3
//       32     8  game id Data4, byte by byte
//       40  2048  game name:  1024 UTF-16 units, zero-padded
//     2088  2048  save name:  1024 UTF-16 units
//     4136  2048  level name: 1024 UTF-16 units
//     6184  2048  comments:   1024 UTF-16 units
//     8232     n  thumbnail (a PNG file), n = thumbnail size
// A text keeps at most its first 1023 units, so unit 1024 is always 0 when
// written; a reader takes the units before the first 0.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "base/RV3Guid.h"

class RV3SavedGame {
public:
    static constexpr uint32_t kMagic = 0x484D4752;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 8232;
    static constexpr uint32_t kTextUnits = 1024;

    // Empty thumbnail, empty texts, all-zero game id.
    RV3SavedGame() = default;

    // Sets gameId from the game-definition document built into the program:
    // true when the document, its GameDefinition element and its gameID
    // attribute exist (a malformed id then gives the all-zero id). A
    // document that is not well-formed XML raises the parser's exception.
    bool ReadGameIdFromResource();
    // Writes the header and the thumbnail at the stream's position.
    void WriteHeader(std::ostream& out) const;
    // Reads a header and its thumbnail, leaving the stream behind the
    // thumbnail: true. False, with the stream back where it was and nothing
    // changed, when the stream does not begin with the magic. Raises
    // RV3SavedGameException for a header it does not accept, before any
    // field changes. The stream must be able to seek.
    bool ReadHeader(std::istream& in);

    std::vector<uint8_t> thumbnail;  // a PNG file; empty: no thumbnail
    GUID                 gameId{};
    std::wstring         gameName;
    std::wstring         saveName;
    std::wstring         levelName;
    std::wstring         comments;
};
