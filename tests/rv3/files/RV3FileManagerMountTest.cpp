// The file manager over the real disk and archive systems, as start-up mounts
// them, with the platform's in-memory files standing in for the disk.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/null/MemoryFileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3ArchiveSystem.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3IStream.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// Systems are searched in ascending id order. The first letter takes the high byte, so DATA
// (1145132097) sorts before DFLT (1145457748) and the archive is asked before the disk.
constexpr uint32_t kDataId = RV3MakeId("DATA");
constexpr uint32_t kDfltId = RV3MakeId("DFLT");

// An archive holding the given entries, laid out as the game ships them.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The header takes 4 + 3 + 4 + 4 = 15 bytes, and each entry a 4-byte name length, the name, a
    // 4-byte offset and a 4-byte size. The two entries used in SetUp make 15 + 22 + 26 = 63, so
    // the first file's bytes begin at 63 and the second's at 72.
    uint32_t directorySize = 15;
    for (const auto& [name, bytes] : entries) directorySize += 4 + static_cast<uint32_t>(name.size()) + 8;
    RV3Buffer archive;
    archive.WriteStringRaw("0AVR");
    archive.WriteUInt8(0);
    archive.WriteUInt8(0);
    archive.WriteUInt8(0);
    archive.WriteUInt32(0);
    archive.WriteUInt32(static_cast<uint32_t>(entries.size()));
    uint32_t offset = directorySize;
    for (const auto& [name, bytes] : entries) {
        archive.WriteString(name);
        archive.WriteUInt32(offset);
        archive.WriteUInt32(static_cast<uint32_t>(bytes.size()));
        offset += static_cast<uint32_t>(bytes.size());
    }
    for (const auto& [name, bytes] : entries) archive.WriteStringRaw(bytes);
    const char* bytes = reinterpret_cast<const char*>(archive.GetBuffer());
    return std::string(bytes, static_cast<std::size_t>(archive.GetSize()));
}

// Member order matters. m_disk has to exist before m_current makes it the current file system, and
// m_strings before m_manager is given its address. Destruction runs backwards, so the manager and
// its systems go while the disk is still in place.
class RV3FileManagerMountTest : public testing::Test {
protected:
    void SetUp() override {
        m_disk.WriteFile("maps/a.xml", "disk a");
        m_disk.WriteFile("only/disk.txt", "disk only");
        m_disk.WriteFile("a/x.xnt", "");
        m_disk.WriteFile("a/b/y.xnt", "");
        m_disk.WriteFile("z.xnt", "");
        m_disk.WriteFile("Kestrion.ver", "1.0.2\r\nnotes\n\nlast");
        m_disk.WriteFile("resources/data.rva", MakeArchive({{"Maps\\A.xml", "archive a"}, {"Data/Extra.xnt", "x"}}));

        auto disk = std::make_unique<RV3Win32FileSystem>(L"");
        // The pointer is taken before the move leaves disk null; the object itself stays at the
        // same address, now owned by the manager.
        RV3FileSystem* parent = disk.get();
        m_manager.Mount(std::move(disk), kDfltId);
        m_manager.Mount(std::make_unique<RV3ArchiveSystem>(parent, L"", "resources\\data.rva"), kDataId);
    }

    std::string Read(const RV3FileReference& reference) {
        auto file = m_manager.Open(reference, RV3_FILE_READ | RV3_FILE_BINARY);
        if (!file) return "(null)";
        std::string text(static_cast<std::size_t>(file->GetSize()), '\0');
        file->ReadRaw(static_cast<uint32_t>(text.size()), text.data());
        file->Close();
        return text;
    }

    plat::fs::MemoryFileSystem m_disk;
    plat::fs::ScopedCurrent m_current{m_disk};
    RV3AppStrings m_strings{L"Title", L"Maker", L"English", L"Kestrion"};
    RV3FileManager m_manager{&m_strings};
};

TEST_F(RV3FileManagerMountTest, DataArchiveWinsOverDiskUnlessDiskIsNamed) {
    // The archive stores this name as Maps\A.xml, so the match ignores case, and the forward slash
    // used below shows that either kind of slash will do.
    EXPECT_EQ(Read(RV3FileReference(L"maps\\a.xml")), "archive a");
    EXPECT_EQ(Read(RV3FileReference(L"maps\\a.xml", kDfltId)), "disk a");
    EXPECT_EQ(Read(RV3FileReference(L"only\\disk.txt")), "disk only");
    EXPECT_EQ(Read(RV3FileReference(L"nowhere.txt")), "(null)");

    RV3IStream stream;
    std::string line;
    std::getline(m_manager.OpenStream(stream, RV3FileReference(L"maps/a.xml")), line);
    EXPECT_EQ(line, "archive a");
}

TEST_F(RV3FileManagerMountTest, FindFilesListsArchiveThenDiskDepthFirst) {
    std::list<RV3FileReference> found;
    m_manager.FindFiles(L"*.xnt", L"", true, found);
    std::vector<std::pair<std::wstring, uint32_t>> listed;
    for (const RV3FileReference& reference : found) listed.emplace_back(reference.path, reference.fileSystemId);
    // The archive name keeps the slash it was stored with, while the disk system answers with
    // backslashes. On disk a folder's subfolders come before its own files, which puts a\b\y.xnt
    // ahead of a\x.xnt.
    const std::vector<std::pair<std::wstring, uint32_t>> expected = {
        {L"Data/Extra.xnt", kDataId}, {L"a\\b\\y.xnt", kDfltId}, {L"a\\x.xnt", kDfltId}, {L"z.xnt", kDfltId}};
    EXPECT_EQ(listed, expected);
}

TEST_F(RV3FileManagerMountTest, FindFileRewritesToTheFileFoundByName) {
    // Neither shaders\y.xnt nor y.xnt at the root exists, so the search by name has to find it,
    // and the reference then takes that file's path and system id.
    RV3FileReference reference(L"shaders\\y.xnt");
    EXPECT_TRUE(m_manager.FindFile(reference, true));
    EXPECT_EQ(reference.path, L"a\\b\\y.xnt");
    EXPECT_EQ(reference.fileSystemId, kDfltId);
}

TEST_F(RV3FileManagerMountTest, TextLinesOfADiskFileEndWithTheFile) {
    auto file = m_manager.Open(RV3FileReference(L"kestrion.ver"), RV3_FILE_READ | RV3_FILE_BINARY);
    ASSERT_NE(file, nullptr);
    std::vector<std::string> lines;
    // The carriage return is dropped, the empty line is kept and the last line needs no line
    // break. The limit of 6 stops a reader that never reports the end from looping forever, and
    // lies above the four expected so that an extra line shows.
    std::string line;
    while (lines.size() < 6 && file->ReadTextLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"1.0.2", "notes", "", "last"}));
    file->Close();
}

}  // namespace
