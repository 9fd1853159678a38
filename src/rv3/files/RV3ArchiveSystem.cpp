#include "rv3/files/RV3ArchiveSystem.h"

#include <cstring>
#include <utility>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3ArchiveIStreamBufNonStream.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3IStream.h"

namespace {

constexpr uint32_t kArchiveMagic = RV3MakeId("RVA0");
constexpr uint32_t kHeaderSize = 15;
constexpr uint32_t kUninterpretedBytes = 7;
// Name length, offset and size around every name.
constexpr uint32_t kEntryFixedSize = 12;

unsigned char FoldNameByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

// Names are ordered as if both ran on with NUL bytes, so a name that is a
// prefix of another orders by the other's next byte against 0.
int CompareNames(const std::string& a, const std::string& b) {
    const size_t longest = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < longest; ++i) {
        const auto ca = static_cast<signed char>(i < a.size() ? FoldNameByte(a[i]) : 0);
        const auto cb = static_cast<signed char>(i < b.size() ? FoldNameByte(b[i]) : 0);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// Listings compare the low byte of each wide character.
bool EndsWithName(const std::wstring& name, const std::wstring& suffix) {
    if (name.size() < suffix.size()) return false;
    const size_t start = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (FoldNameByte(name[start + i] & 0xFF) != FoldNameByte(suffix[i] & 0xFF)) return false;
    return true;
}

// Reads fields of the archive file one after the other and refuses any field
// that would run past the size measured at the start, so damaged counts and
// lengths never turn into reads or allocations beyond the file.
class DirectoryReader {
public:
    DirectoryReader(RV3File& file, int64_t size) : m_file(file), m_size(size) {}

    int64_t Remaining() const { return m_size - m_position; }

    bool Raw(void* destination, uint32_t count) {
        if (count > Remaining()) return false;
        if (count > 0 && m_file.ReadRaw(count, destination) != count) return false;
        m_position += count;
        return true;
    }

    bool UInt32(uint32_t& value) {
        unsigned char bytes[4];
        if (!Raw(bytes, 4)) return false;
        value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        return true;
    }

private:
    RV3File& m_file;
    int64_t m_size;
    int64_t m_position = 0;
};

// One directory entry: name length, name (up to its first NUL), offset, size.
bool ReadDirectoryEntry(DirectoryReader& reader, std::string& name, uint32_t& offset, uint32_t& size) {
    uint32_t length = 0;
    if (!reader.UInt32(length) || length > reader.Remaining() - 8) return false;
    name.resize(length);
    if (!reader.Raw(name.data(), length)) return false;
    name.resize(std::strlen(name.c_str()));
    return reader.UInt32(offset) && reader.UInt32(size);
}

}  // namespace

bool RV3ArchiveSystem::NameLess::operator()(const std::string& a, const std::string& b) const {
    return CompareNames(a, b) < 0;
}

RV3ArchiveSystem::RV3ArchiveSystem(RV3FileSystem* parent, const std::wstring& root, const std::string& archivePath)
    : RV3FileSystem(root), m_parent(parent), m_archivePath(archivePath) {
    if (m_parent == nullptr || m_archivePath.empty()) {
        Refuse("no archive file was named");
        return;
    }
    m_archiveFile = m_parent->Open(RV3FileReference(ToWide(m_archivePath), 0, 0), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!m_archiveFile || m_archiveFile->GetStatus() != RV3File::kStatusOk) {
        Refuse("the file cannot be opened");
        return;
    }

    std::vector<Entry> entries;
    if (!ReadDirectory(entries)) return;
    // emplace keeps the entry already there, so the first of equal names wins.
    for (const Entry& e : entries) m_directory.emplace(e.name, Location{e.offset, e.size});
    m_ready = true;
}

RV3ArchiveSystem::~RV3ArchiveSystem() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the archive file is gone either way.
    }
}

bool RV3ArchiveSystem::Refuse(std::string why) {
    m_refusal = std::move(why);
    return false;
}

bool RV3ArchiveSystem::ReadDirectory(std::vector<Entry>& entries) {
    entries.clear();
    const int64_t size = m_archiveFile->GetSize();
    if (size < kHeaderSize)
        return Refuse("the file holds " + std::to_string(size) + " bytes, less than an archive header");
    if (!m_archiveFile->Seek(0, 0)) return Refuse("the file cannot be read");

    DirectoryReader reader(*m_archiveFile, size);
    uint32_t magic = 0;
    unsigned char skipped[kUninterpretedBytes];
    uint32_t count = 0;
    if (!reader.UInt32(magic)) return Refuse("the file cannot be read");
    if (magic != kArchiveMagic) return Refuse("the file does not begin with \"RVA0\"");
    if (!reader.Raw(skipped, kUninterpretedBytes) || !reader.UInt32(count)) return Refuse("the file cannot be read");
    // Every entry needs its fixed fields, so a count the file cannot hold is
    // damage, caught before anything is reserved for it.
    if (count > reader.Remaining() / kEntryFixedSize)
        return Refuse("the directory's entry count, " + std::to_string(count) + ", is more than the file can hold");

    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry{};
        if (!ReadDirectoryEntry(reader, entry.name, entry.offset, entry.size))
            return Refuse("the directory ends inside entry " + std::to_string(i + 1) + " of " + std::to_string(count));
        entries.push_back(std::move(entry));
    }
    m_archiveSize = size;
    m_refusal.clear();
    return true;
}

const RV3ArchiveSystem::Location* RV3ArchiveSystem::Find(const std::string& name) const {
    const auto found = m_directory.find(name);
    return found == m_directory.end() ? nullptr : &found->second;
}

std::unique_ptr<RV3Buffer> RV3ArchiveSystem::ReadEntry(const std::wstring& path, const Location& location) {
    if (uint64_t{location.offset} + location.size > static_cast<uint64_t>(m_archiveSize))
        RV3_THROW(RV3Exception,
                  L"Damaged archive entry " + path + L" in " + ToWide(m_archivePath) + L": " + std::to_wstring(location.size) +
                      L" bytes at " + std::to_wstring(location.offset) + L" lie outside the archive's " +
                      std::to_wstring(m_archiveSize) + L" bytes.",
                  "RV3ArchiveSystem");

    auto buffer = std::make_unique<RV3Buffer>(this);
    buffer->Allocate(static_cast<int>(location.size), 0);
    if (location.size == 0) return buffer;
    uint32_t read = 0;
    if (m_archiveFile->Seek(0, static_cast<int32_t>(location.offset)))
        read = m_archiveFile->ReadRaw(location.size, buffer->GetBuffer());
    if (read != location.size)
        RV3_THROW(RV3Exception,
                  L"Could not read archive entry " + path + L" from " + ToWide(m_archivePath) + L": " + std::to_wstring(read) +
                      L" of " + std::to_wstring(location.size) + L" bytes read.",
                  "RV3ArchiveSystem");
    return buffer;
}

int RV3ArchiveSystem::List(const std::wstring& pattern, const std::wstring&, bool, FileNameInserterBase& inserter) {
    if (!m_ready || !m_archiveFile) return 0;
    const size_t star = pattern.find_last_of(L'*');
    const std::wstring suffix = star == std::wstring::npos ? pattern : pattern.substr(star + 1);

    std::vector<Entry> entries;
    if (!ReadDirectory(entries)) return 0;
    // Names are decoded before any is handed out, so a name that is not UTF-8
    // raises without leaving half a listing in the caller's container.
    std::vector<std::wstring> matches;
    for (const Entry& e : entries) {
        std::wstring name = ToWide(e.name);
        if (EndsWithName(name, suffix)) matches.push_back(std::move(name));
    }
    for (std::wstring& name : matches) inserter.Insert(RV3FileReference(std::move(name), GetId(), 0));
    return 1;
}

int RV3ArchiveSystem::Close() {
    m_ready = false;
    m_parent = nullptr;
    if (m_archiveFile) {
        std::unique_ptr<RV3File> file = std::move(m_archiveFile);
        file->Close();
    }
    return 1;
}

std::unique_ptr<RV3File> RV3ArchiveSystem::Open(const RV3FileReference& reference, int) {
    if (!m_ready || reference.path.empty()) return nullptr;
    const Location* location = Find(ToUTF8(reference.path));
    if (location == nullptr) return nullptr;
    return ReadEntry(reference.path, *location);
}

void RV3ArchiveSystem::OpenStream(RV3IStream& stream, const RV3FileReference& reference) {
    if (!m_ready || reference.path.empty())
        RV3_THROW(RV3Exception, std::wstring(L"Invalid filename or archive system is not initialized."),
                  "RV3ArchiveSystem");
    const Location* location = Find(ToUTF8(reference.path));
    if (location == nullptr) RV3_THROW(RV3Exception, std::wstring(L"Invalid file"), "RV3ArchiveSystem");
    stream.Reset(std::make_unique<RV3ArchiveIStreamBufNonStream>(ReadEntry(reference.path, *location)));
}

int RV3ArchiveSystem::CloseFile(RV3File*) { return 1; }

bool RV3ArchiveSystem::Exists(const std::wstring& path) { return Exists(ToUTF8(path)); }

bool RV3ArchiveSystem::Exists(const std::string& path) { return m_ready && Find(path) != nullptr; }
