// The archive file system over hostile bytes: the directory read from the
// file, then every entry it lists looked up, opened and read whole, as a
// file and as a stream.

#include <istream>
#include <list>
#include <string>

#include "FuzzTargets.h"
#include "platform/fs/FileSystem.h"
#include "platform/null/MemoryFileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3ArchiveSystem.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3IStream.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

void ReadEntry(RV3ArchiveSystem& archive, const RV3FileReference& reference) {
    archive.Exists(reference.path);
    try {
        if (std::unique_ptr<RV3File> file = archive.Open(reference, RV3_FILE_READ | RV3_FILE_BINARY)) {
            file->GetBuffer();
            file->Close();
        }
        RV3IStream stream;
        archive.OpenStream(stream, reference);
        std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    } catch (const RV3Exception&) {
    }
}

}  // namespace

int FuzzArchive(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    plat::fs::MemoryFileSystem disk;
    plat::fs::ScopedCurrent    current(disk);
    disk.WriteFile("data.rva", std::string(reinterpret_cast<const char*>(data), size));
    RV3Win32FileSystem folder(L"");
    RV3ArchiveSystem   archive(&folder, L"", "data.rva");
    std::list<RV3FileReference> listed;
    RV3FileSystem::FileNameInserter<std::list<RV3FileReference>> inserter(listed);
    try {
        // A name that is not UTF-8 raises, listing nothing.
        archive.List(L"*", L"", true, inserter);
    } catch (const RV3Exception&) {
    }
    for (const RV3FileReference& reference : listed) ReadEntry(archive, reference);
    ReadEntry(archive, RV3FileReference(L"absent.xnt"));
    archive.Close();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzArchive(data, size); }
#endif
