#pragma once
// A read-only file system over one archive file, which is opened through
// another system (the parent, normally the disk) and stays open while the
// archive is mounted. Every entry is read whole into an RV3Buffer.
//
// Archive layout (integers unsigned 32-bit little-endian, offsets from the
// start of the file):
//
//   offset  size  field
//   0       4     magic: the bytes 30 41 56 52, that is RV3MakeId("RVA0")
//                 read as a little-endian value
//   4       3     three single bytes, not interpreted
//   7       4     one value, not interpreted
//   11      4     entry count n
//   15      ...   n directory entries, back to back (unaligned):
//                   4  name length L
//                   L  name bytes, no terminator; the name ends at its first
//                      NUL; "\" or "/" between folders
//                   4  offset of the entry's bytes
//                   4  size of the entry's bytes
//
// The entries' bytes may lie anywhere in the file, in any order, overlapping
// or not. Nothing in the file is trusted: the directory must fit in the file
// (or the archive finds nothing), and an entry whose bytes do not lie within
// the file, or that cannot be read whole, is refused with RV3Exception
// rather than handed out short.
//
// Names compare byte by byte with ASCII letters lower-cased and "\" counted
// as "/", so lookups ignore case and the kind of folder separator. Of two
// entries whose names compare equal, lookups find the first; listings, which
// read the directory again from the file, give both.
//
// Not thread-safe: every Open moves the one position of the archive file.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rv3/files/RV3FileSystem.h"

class RV3Buffer;

class RV3ArchiveSystem : public RV3FileSystem {
public:
    // Opens the archive (UTF-8 path) through parent, which must outlive the
    // archive file (until Close), and reads its directory. A missing file, a
    // wrong magic or a directory that does not fit leaves a mounted system
    // that finds nothing.
    RV3ArchiveSystem(RV3FileSystem* parent, const std::wstring& root, const std::string& archivePath);
    ~RV3ArchiveSystem() override;

    using RV3FileSystem::CreateFolder;

    // Reads the directory again and hands every entry whose name ends with the
    // pattern's text after its last "*" to the inserter; folder and recursive
    // are not used. 1 when the directory was read, else 0.
    int List(const std::wstring& pattern, const std::wstring& folder, bool recursive,
             FileNameInserterBase& inserter) override;
    // Closes the archive file; the system finds nothing afterwards. Returns 1.
    int Close() override;
    // The entry read into a new buffer, or null when absent or not ready.
    // Every entry opens for reading, whatever the mode.
    std::unique_ptr<RV3File> Open(const RV3FileReference& reference, int mode) override;
    // Points the stream at the entry read into a buffer; raises RV3Exception
    // when the system is not ready, the path is empty or the entry is absent.
    void OpenStream(RV3IStream& stream, const RV3FileReference& reference) override;
    // Nothing to release: the caller deletes the buffer. Returns 1.
    int CloseFile(RV3File* file) override;
    // Whether the directory holds the name.
    bool Exists(const std::wstring& path) override;
    bool Exists(const std::string& path) override;

    // Whether the directory was read and the archive is open.
    bool IsReady() const { return m_ready; }
    // Why the directory was not read (the file did not open, is no archive,
    // or its directory does not fit in it); empty when it was.
    const std::string& GetRefusal() const { return m_refusal; }

    // Orders archive names as lookups do: ASCII case ignored, "\" equal to
    // "/", otherwise by bytes taken as signed 8-bit values.
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

private:
    struct Entry {
        std::string name;
        uint32_t offset;
        uint32_t size;
    };
    struct Location {
        uint32_t offset;
        uint32_t size;
    };

    // Reads the header and directory in file order; false, with the refusal
    // set, for a wrong magic or a directory that runs past the end of the file.
    bool ReadDirectory(std::vector<Entry>& entries);
    // Keeps the reason the archive finds nothing; false.
    bool Refuse(std::string why);
    const Location* Find(const std::string& name) const;
    // The entry's bytes in a new buffer owned by this system; raises when the
    // bytes lie outside the archive or cannot all be read.
    std::unique_ptr<RV3Buffer> ReadEntry(const std::wstring& path, const Location& location);

    RV3FileSystem* m_parent;                 // not owned
    std::unique_ptr<RV3File> m_archiveFile;  // opened through m_parent
    std::string m_archivePath;               // UTF-8, as given
    int64_t m_archiveSize = 0;               // bytes, measured when the directory was read
    std::map<std::string, Location, NameLess> m_directory;
    bool m_ready = false;
    std::string m_refusal;
};
