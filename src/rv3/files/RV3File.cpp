#include "rv3/files/RV3File.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3FileSystem.h"

RV3File::RV3File(RV3FileSystem* owner) : m_owner(owner) {}

RV3File::~RV3File() = default;

int RV3File::GetStatus() const { return m_status; }

int RV3File::Close() {
    if (m_owner == nullptr)
        RV3_THROW(RV3Exception, std::wstring(L"Error closing file. File already closed."), "RV3File");
    RV3FileSystem* owner = m_owner;
    m_owner = nullptr;
    return owner->CloseFile(this);
}

uint8_t* RV3File::GetBuffer() { return nullptr; }

bool RV3File::ReadTextLine(std::string& text) {
    text.clear();
    if (IsEOF()) return false;
    // A disk file learns it is at the end only from a read that finds
    // nothing, so every byte is taken only when the read really moved on.
    const auto readByte = [this](char& c) {
        const int before = Tell();
        c = static_cast<char>(ReadInt8());
        return Tell() != before;
    };
    char c;
    while (GetStatus() == kStatusOk && readByte(c)) {
        if (c == '\r' || c == '\n') {
            // The byte after a break belongs to the next line unless it is the
            // other half of the break. Nothing is stepped back over at the end
            // of the file, or the break would be read again as an endless run
            // of empty lines.
            const char other = c == '\r' ? '\n' : '\r';
            char next;
            if (readByte(next) && next != other) Seek(1, -1);
            return true;
        }
        text.push_back(c);
        if (IsEOF()) return true;
    }
    return !text.empty();
}

int ReadRiffPalette(RV3File* file, uint8_t* colours, int maxEntries) {
    constexpr uint32_t kRiff = 0x46464952;  // "RIFF" read as a little-endian value
    constexpr uint32_t kPal = 0x204C4150;   // "PAL "
    constexpr uint32_t kData = 0x61746164;  // "data"
    if (file == nullptr || file->ReadUInt32() != kRiff) return 0;
    file->ReadUInt32();
    if (file->ReadUInt32() != kPal || file->ReadUInt32() != kData) return 0;
    file->ReadUInt32();
    file->ReadInt16();
    const int count = file->ReadInt16();
    const int entries = count < maxEntries ? count : maxEntries;
    for (int i = 0; i < entries; ++i) {
        const uint8_t red = file->ReadUInt8();
        const uint8_t green = file->ReadUInt8();
        const uint8_t blue = file->ReadUInt8();
        const uint8_t flags = file->ReadUInt8();
        uint8_t* entry = colours + 4 * i;
        entry[0] = blue;
        entry[1] = green;
        entry[2] = red;
        entry[3] = flags;
    }
    return 1;
}
