/*
 * Writes and reads the saved game's header: fixed-width fields, four texts of fixed length, then
 * the thumbnail's bytes. WriteHeader and ReadHeader must keep the same field order and widths,
 * since nothing in the data names a field. Reading gathers everything in locals and changes the
 * object only at the end, so a header that raises leaves it as it was.
 */
#include "rv3/app/RV3SavedGame.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/EmbeddedResource.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3BitStream.h"
#include "rv3/files/RV3BitStreamWriter.h"
#include "rv3/xml/RV3StringRef.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Thumbnails are read in pieces of this size, so a size field that lies
// costs no more memory than the file really holds.
constexpr std::size_t kThumbnailChunk = 64 * 1024;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Fills exactly kTextUnits units whatever the length: a text of 3 units is followed by kTextUnits
// - 3 zeros. The last unit, written after the loop, is a zero even for a text cut at the limit.
void WriteText(RV3BitStreamWriter& out, const std::wstring& text) {
    const std::size_t kept = std::min<std::size_t>(text.size(), RV3SavedGame::kTextUnits - 1);
    for (uint32_t i = 0; i + 1 < RV3SavedGame::kTextUnits; ++i) {
        uint32_t unit = i < kept ? static_cast<uint32_t>(text[i]) & 0xFFFF : 0;
        // Half a pair is no character: a pair cut at the limit loses its first half too.
        if (i + 1 == kept && kept < text.size() && IsHighSurrogate(unit)) unit = 0;
        out.WriteBits16(static_cast<uint16_t>(unit), 16);
    }
    out.WriteBits16(0, 16);
}

std::wstring ReadText(RV3BitStream& in) {
    std::array<uint16_t, RV3SavedGame::kTextUnits> units{};
    // Takes all units, even those after the terminator, so that the stream stands at the next
    // field.
    for (uint16_t& unit : units) unit = in.ReadBits16(16);
    std::wstring text;
    for (uint16_t unit : units) {
        if (unit == 0) break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

[[noreturn]] void ThrowInvalid(const char* message) {
    RV3_THROW(RV3SavedGameException, std::string(message), "RV3SavedGame");
}

}  // namespace

// Returns false, with gameId untouched, when the resource, the definition element or its attribute
// is absent.
bool RV3SavedGame::ReadGameIdFromResource() {
    const auto resource = plat::FindEmbeddedResource("__GDF_XML", "DATA");
    if (!resource || resource->empty()) return false;

    RV3XMLTree document;
    const char* begin = reinterpret_cast<const char*>(resource->data());
    document.LoadTextFromMemory(begin, begin + resource->size());
    const RV3XMLTree* definition = document.FindChild(L"GameDefinition", false);
    if (!definition) return false;
    const RV3XMLDataAny* id = definition->FindAttribute(L"gameID");
    if (!id) return false;
    // A malformed id leaves the all-zero id, and the game id is still "read".
    StringToGuid(ToUTF8(*id->GetString()), gameId);
    return true;
}

void RV3SavedGame::WriteHeader(std::ostream& out) const {
    RV3BitStreamWriter writer(out.rdbuf(), false);
    writer.WriteBits32(kMagic, 32);
    writer.WriteBits32(kVersion, 32);
    writer.WriteBits32(kHeaderSize, 32);
    // The screenshot offset: zero says the picture follows the header directly, the one layout
    // ReadHeader accepts.
    writer.WriteBits64(0, 64);
    writer.WriteBits32(static_cast<uint32_t>(thumbnail.size()), 32);

    writer.WriteBits32(gameId.Data1, 32);
    writer.WriteBits16(gameId.Data2, 16);
    writer.WriteBits16(gameId.Data3, 16);
    for (uint8_t byte : gameId.Data4) writer.WriteBits8(byte, 8);

    for (const std::wstring* text : {&gameName, &saveName, &levelName, &comments}) WriteText(writer, *text);
    for (uint8_t byte : thumbnail) writer.WriteByte(byte);
    writer.Flush();
}

bool RV3SavedGame::ReadHeader(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    const std::streampos start = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    RV3BitStream reader(buffer, false);

    if (reader.ReadBits32(32) != kMagic) {
        // Another kind of file is no error: the stream goes back to where it stood, so the caller
        // can try something else. Once the magic matches, faults raise instead.
        buffer->pubseekpos(start, std::ios_base::in);
        return false;
    }
    if (reader.ReadBits32(32) != kVersion) ThrowInvalid("Invalid saved game; saved game header is not version 1.");
    if (reader.ReadBits32(32) != kHeaderSize) ThrowInvalid("Invalid saved game; saved game header is an invalid size.");
    if (reader.ReadBits64(64) != 0)
        ThrowInvalid("Invalid saved game; only saved games with a screenshot-offset of zero are supported.");

    const uint32_t thumbnailSize = reader.ReadBits32(32);
    GUID id{};
    id.Data1 = reader.ReadBits32(32);
    id.Data2 = reader.ReadBits16(16);
    id.Data3 = reader.ReadBits16(16);
    for (uint8_t& byte : id.Data4) byte = reader.ReadBits8(8);
    std::array<std::wstring, 4> texts;
    for (std::wstring& text : texts) text = ReadText(reader);
    // One check covers all the reads above, before any of their values is used.
    if (reader.HasReadPastEnd()) ThrowInvalid("Invalid saved game; saved game header is incomplete.");

    // The size comes from the file: believe it only as far as the bytes go.
    std::vector<uint8_t> picture;
    // A size of 150000 is read as 65536, 65536 and 18928 bytes; a size of 0 skips the loop and
    // gives an empty thumbnail. The bytes come straight from the buffer, which relies on the bit
    // reader having taken nothing beyond the header.
    while (picture.size() < thumbnailSize) {
        const std::size_t want = std::min<std::size_t>(kThumbnailChunk, thumbnailSize - picture.size());
        const std::size_t had = picture.size();
        picture.resize(had + want);
        const std::streamsize got =
            buffer->sgetn(reinterpret_cast<char*>(picture.data() + had), static_cast<std::streamsize>(want));
        if (got != static_cast<std::streamsize>(want))
            ThrowInvalid("Invalid saved game; the screenshot is incomplete.");
    }

    // Nothing below reads the stream any more, so the fields change together. The texts follow the
    // order in which WriteHeader lists them.
    thumbnail = std::move(picture);
    gameId = id;
    gameName = std::move(texts[0]);
    saveName = std::move(texts[1]);
    levelName = std::move(texts[2]);
    comments = std::move(texts[3]);
    return true;
}
