/*
 * Walks an archive's directory once, front to back, inside the constructor and keeps one record
 * per entry. Every field passes through a bounded reader that tracks how many bytes are left, so a
 * short file ends in an exception. The entries' own bytes are not read; their range is only
 * compared with the file size.
 */
#include "RvaArchiveLister.h"

#include "RvaArchiveFormat.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Sequential reader over the open archive that refuses to read past its end.
class CheckedReader {
public:
    CheckedReader(std::ifstream& in, uint64_t size) : in(in), size(size) {}

    uint64_t Remaining() const { return size - position; }

    void Read(void* destination, uint64_t count, const char* what) {
        if (count > Remaining()) throw std::runtime_error(std::string("archive cut short in ") + what);
        in.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
        if (static_cast<uint64_t>(in.gcount()) != count)
            throw std::runtime_error(std::string("cannot read ") + what);
        position += count;
    }

    uint32_t ReadUInt32(const char* what) {
        unsigned char b[4];
        Read(b, 4, what);
        // The top byte is widened first because shifting it as a signed int could overflow.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }

private:
    std::ifstream& in;
    uint64_t       size;
    uint64_t       position = 0;
};

}  // namespace

RvaArchiveLister::RvaArchiveLister(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    fileSize = fs::file_size(path, error);
    if (!in || error) throw std::runtime_error("cannot open " + path.string());

    CheckedReader reader(in, fileSize);
    // These 11 bytes stop just before the entry count, which ReadUInt32 takes next.
    unsigned char header[rva::kHeaderSize - 4];
    reader.Read(header, sizeof header, "the header");
    if (std::memcmp(header, rva::kMagic.data(), rva::kMagic.size()) != 0)
        throw std::runtime_error(path.string() + " is not an archive (wrong magic)");
    const uint32_t count = reader.ReadUInt32("the header");
    // Each entry needs its fixed fields, so a count larger than that allows is
    // damage, found before anything is reserved for it.
    if (count > reader.Remaining() / rva::kEntryFixedSize)
        throw std::runtime_error("archive cut short in the directory (" + std::to_string(count) + " entries announced)");

    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = reader.ReadUInt32("a name length");
        // A false length cannot force a huge allocation: the buffer is capped at the bytes left,
        // and Read then throws before touching it.
        std::string name(std::min<uint64_t>(length, reader.Remaining()), '\0');
        reader.Read(name.data(), length, "a name");
        name.resize(std::strlen(name.c_str()));
        const uint32_t offset = reader.ReadUInt32("an entry offset");
        const uint32_t size = reader.ReadUInt32("an entry size");
        // The sum is 64-bit because 0xFFFFFFFF + 2 would wrap to 1 and look inside.
        entries.push_back({name, offset, size, uint64_t{offset} + size <= fileSize});
    }
}
