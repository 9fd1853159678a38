/*
 * Checks the file manager against fake systems that hold named files, from mounting and searching
 * to listing and unmounting. MountFake hands a fake to the manager and returns a reference for
 * adding files; OpenText then reads through the manager, so the content shows which system
 * answered. Results depend on the ids and not on the order of mounting, because systems are
 * visited in ascending id order. ExpectRaises checks failures by exact message and source name.
 * The known-folder tests mount nothing and work on a memory file system made current or on the
 * real disk and environment.
 */
#include "rv3/files/RV3FileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "UnwritableFolder.h"
#include "platform/fs/FileSystem.h"
#include "platform/null/MemoryFileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3IStream.h"

// A second kind of system, to tell exact-type lookups apart.
class OtherFileSystem : public FakeFileSystem {
public:
    using FakeFileSystem::FakeFileSystem;
};

namespace {

// Each id packs four letters with the first in the high byte, so numeric order is alphabetical:
// DATA, DFLT, ENTS, SNDS. Error messages print them in decimal, kData as 1145132097 and kDflt as
// 1145457748.
constexpr uint32_t kData = RV3MakeId("DATA");
constexpr uint32_t kDflt = RV3MakeId("DFLT");
constexpr uint32_t kEnts = RV3MakeId("ENTS");
constexpr uint32_t kSnds = RV3MakeId("SNDS");

// Runs f and expects RV3Exception with the message and source.
template <class F>
void ExpectRaises(F f, const std::string& message, const char* source = "RV3FileManager") {
    // ADD_FAILURE records the failure without leaving the test, so clean-up after a call still
    // runs when nothing was raised. An exception of another type is not caught here and fails the
    // test by itself.
    try {
        f();
        ADD_FAILURE() << "expected: " << message;
    } catch (const RV3Exception& e) {
        EXPECT_EQ(std::string(e.what()), message);
        EXPECT_STREQ(e.SourceFile(), source);
    }
}

std::string ReadAll(RV3File& file) {
    std::string text(static_cast<std::size_t>(file.GetSize()), '\0');
    file.Seek(0, 0);
    file.ReadRaw(static_cast<uint32_t>(text.size()), text.data());
    return text;
}

// Opens through the manager and returns the content, or "(null)".
std::string OpenText(RV3FileManager& manager, const RV3FileReference& reference) {
    auto file = manager.Open(reference, RV3_FILE_READ | RV3_FILE_BINARY);
    if (!file) return "(null)";
    std::string text = ReadAll(*file);
    file->Close();
    return text;
}

// m_closeLog and m_strings are declared before m_manager so that they outlive it: the manager's
// destructor closes the systems, and the fakes write to the log as that happens.
class RV3FileManagerTest : public testing::Test {
protected:
    // Mounts a fake system under id and returns it (the manager owns it).
    FakeFileSystem& MountFake(uint32_t id, const std::string& name) {
        auto system = std::make_unique<FakeFileSystem>(name, &m_closeLog);
        FakeFileSystem& mounted = *system;
        m_manager.Mount(std::move(system), id);
        return mounted;
    }

    RV3AppStrings m_strings{L"Kestrion title", L"Maker", L"English", L"Kestrion"};
    std::vector<std::string> m_closeLog;
    RV3FileManager m_manager{&m_strings};
};

TEST_F(RV3FileManagerTest, MountGivesIdsAndRefusesNullAndTakenIds) {
    // An id of 0 asks the manager to choose: 1 for the first system, and once 1 and kDflt are
    // taken, kDflt + 1 rather than the free 2.
    EXPECT_EQ(m_manager.Mount(std::make_unique<FakeFileSystem>("one"), 0), 1u);
    EXPECT_EQ(m_manager.Mount(std::make_unique<FakeFileSystem>("disk"), kDflt), kDflt);
    EXPECT_EQ(m_manager.Mount(std::make_unique<FakeFileSystem>("next"), 0), kDflt + 1);

    ExpectRaises([&] { m_manager.Mount(nullptr, 5); }, "Cannot mount NULL file system.");
    ExpectRaises([&] { m_manager.Mount(std::make_unique<OtherFileSystem>("again"), kDflt); },
                 "Cannot add file system. ID already exists (1145457748).");
    ExpectRaises([&] { m_manager.GetFileSystem<OtherFileSystem>(); },
                 "Could not find file system 'OtherFileSystem'.");
}

TEST_F(RV3FileManagerTest, FirstSystemMountedUnderAnIdStaysMounted) {
    MountFake(kDflt, "disk").Add(L"a.txt", "first");
    auto second = std::make_unique<FakeFileSystem>("second");
    second->Add(L"a.txt", "second");
    EXPECT_THROW(m_manager.Mount(std::move(second), kDflt), RV3Exception);
    EXPECT_EQ(OpenText(m_manager, RV3FileReference(L"a.txt")), "first");
}

TEST(RV3FileSystem, IdIsSetOnce) {
    FakeFileSystem system("disk");
    system.SetId(kDflt);
    ExpectRaises([&] { system.SetId(kData); }, "Cannot set file system ID (1145132097). ID already set (1145457748).",
                 "rv3\\files\\RV3FileSystem");
    EXPECT_EQ(system.GetId(), kDflt);
}

TEST_F(RV3FileManagerTest, SearchAllRunsInAscendingIdOrder) {
    // Mounted in start-up order; the data archive's id sorts before the disk's.
    MountFake(kDflt, "disk").Add(L"maps\\a.xml", "disk a").Add(L"sound.ogg", "disk sound");
    MountFake(kData, "data").Add(L"maps\\a.xml", "archive a");
    MountFake(kSnds, "sounds").Add(L"sound.ogg", "archive sound").Add(L"only.ogg", "archive only");

    // Without an id, the first system in id order that has the file answers, so sound.ogg comes
    // from DFLT although SNDS has one too. With an id, no other system is tried: only.ogg under
    // kDflt gives null although SNDS holds it.
    const struct {
        RV3FileReference reference;
        std::string content;
    } cases[] = {
        {RV3FileReference(L"maps\\a.xml"), "archive a"},
        {RV3FileReference(L"maps\\a.xml", kDflt), "disk a"},
        {RV3FileReference(L"sound.ogg"), "disk sound"},
        {RV3FileReference(L"sound.ogg", kSnds), "archive sound"},
        {RV3FileReference(L"only.ogg"), "archive only"},
        {RV3FileReference(L"only.ogg", kDflt), "(null)"},
        {RV3FileReference(L"nowhere.txt"), "(null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenText(m_manager, c.reference), c.content) << ToUTF8(c.reference.path);

    // An id that nothing is mounted under raises, whereas a file missing from a mounted system
    // gives null.
    ExpectRaises([&] { m_manager.Open(RV3FileReference(L"maps\\a.xml", 1234), 5); },
                 "Cannot open file maps\\a.xml. System ID (1234) not found.");
}

TEST_F(RV3FileManagerTest, OpenStreamReadsFromTheFirstSystemThatHasTheFile) {
    MountFake(kDflt, "disk").Add(L"maps\\a.xml", "disk a");
    MountFake(kData, "data").Add(L"maps\\a.xml", "archive a");

    RV3IStream stream;
    std::string text;
    std::getline(m_manager.OpenStream(stream, RV3FileReference(L"maps\\a.xml")), text);
    EXPECT_EQ(text, "archive a");
    // Reading "archive a" ran to the end of the text, so opening the same stream again has to
    // clear its end-of-file state. Otherwise getline would extract nothing and text would still
    // hold the earlier line.
    std::getline(m_manager.OpenStream(stream, RV3FileReference(L"maps\\a.xml", kDflt)), text);
    EXPECT_EQ(text, "disk a");

    ExpectRaises([&] { m_manager.OpenStream(stream, RV3FileReference(L"nowhere.txt")); },
                 "Cannot open file nowhere.txt. Not found in any system.");
    ExpectRaises([&] { m_manager.OpenStream(stream, RV3FileReference(L"a", 9)); },
                 "Cannot open file a. System ID (9) not found.");
}

// A file held in memory (as archive entries are) answers a read longer than
// what remains with 3 and copies nothing; reading one whole must still end
// with exactly its bytes, at every size around the manager's read chunk.
TEST_F(RV3FileManagerTest, ReadNamedFileReadsMemoryFilesWholeAtEverySize) {
    FakeFileSystem& data = MountFake(kData, "data");
    // Files of 1 or 2 bytes would come out too long if the answer 3 were taken as a count; at 3
    // bytes the length would be right and the content wrong, so both are checked. The sizes 65535
    // to 65537 lie around a chunk boundary, and 3 * 65536 + 2 leaves two bytes after three full
    // chunks.
    const std::size_t sizes[] = {0, 1, 2, 3, 5, 65535, 65536, 65537, 3 * 65536 + 2};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        // i * 7 alone repeats every 256 bytes, which would make all 65536-byte chunks alike and
        // hide a repeated or swapped one. The second term tells them apart: byte 0 is 0, while
        // byte 65536 gets 0 + 261, which truncates to 5.
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
        data.Add(L"rules\\a.xml", content);
        const std::string read = m_manager.ReadNamedFile(L"rules\\a.xml");
        EXPECT_EQ(read.size(), size);
        EXPECT_TRUE(read == content);
    }

    data.Add(L"rules\\big.xml", std::string(100, 'b'));
    // The limit is inclusive, and a longer file raises rather than being cut short.
    EXPECT_EQ(m_manager.ReadNamedFile(L"rules\\big.xml", 100), std::string(100, 'b'));
    ExpectRaises([&] { m_manager.ReadNamedFile(L"rules\\big.xml", 99); },
                 "The file 'rules\\big.xml' holds more than the 99 bytes a file named by a data file may hold.");
}

TEST_F(RV3FileManagerTest, FindFileTriesPathThenBareNameThenASearchByName) {
    MountFake(kDflt, "disk").Add(L"root.shd", "").Add(L"other\\deep.shd", "", 1700000000);
    MountFake(kData, "data").Add(L"packed.shd", "");

    struct Case {
        RV3FileReference reference;
        bool searchByName;
        bool found;
        RV3FileReference after;
    };
    // The bare name lets sub\root.shd count as found through root.shd, yet the reference keeps its
    // old path. The search by name is the step that rewrites path, system id and modified time, as
    // when sub\deep.shd becomes other\deep.shd with kDflt and 1700000000. Naming a system limits
    // the search to it, so packed.shd is not found under kDflt even with searchByName set.
    const Case cases[] = {
        {RV3FileReference(L""), true, false, RV3FileReference(L"")},
        {RV3FileReference(L"sub\\root.shd"), false, true, RV3FileReference(L"sub\\root.shd")},
        {RV3FileReference(L"sub\\deep.shd"), false, false, RV3FileReference(L"sub\\deep.shd")},
        {RV3FileReference(L"sub\\deep.shd"), true, true, RV3FileReference(L"other\\deep.shd", kDflt, 1700000000)},
        {RV3FileReference(L"sub\\packed.shd", kDflt), true, false, RV3FileReference(L"sub\\packed.shd", kDflt)},
        {RV3FileReference(L"sub\\packed.shd", kData), false, true, RV3FileReference(L"sub\\packed.shd", kData)},
        {RV3FileReference(L"missing.shd"), true, false, RV3FileReference(L"missing.shd")},
    };
    for (const Case& c : cases) {
        RV3FileReference reference = c.reference;
        EXPECT_EQ(m_manager.FindFile(reference, c.searchByName), c.found) << ToUTF8(c.reference.path);
        EXPECT_EQ(reference.path, c.after.path);
        EXPECT_EQ(reference.fileSystemId, c.after.fileSystemId);
        EXPECT_EQ(reference.timeModified, c.after.timeModified);
    }
}

TEST_F(RV3FileManagerTest, FindFilesAccumulatesEverySystemInIdOrder) {
    MountFake(kDflt, "disk").Add(L"b.xnt", "").Add(L"a.xnt", "").Add(L"a.ent", "");
    MountFake(kData, "data").Add(L"z.xnt", "");
    MountFake(kEnts, "ents").Add(L"b.xnt", "");

    std::list<RV3FileReference> all;
    m_manager.FindFiles(L"*.xnt", L"", true, all);
    std::vector<std::pair<std::wstring, uint32_t>> listed;
    for (const auto& reference : all) listed.emplace_back(reference.path, reference.fileSystemId);
    // The fake disk was given b.xnt before a.xnt but lists them sorted, and a.ent does not match
    // the pattern. b.xnt appears twice, once for each system that holds it.
    EXPECT_EQ(listed, (std::vector<std::pair<std::wstring, uint32_t>>{
                          {L"z.xnt", kData}, {L"a.xnt", kDflt}, {L"b.xnt", kDflt}, {L"b.xnt", kEnts}}));

    std::set<RV3FileReference> unique;
    m_manager.FindFiles(L"*.xnt", L"", true, unique);
    // The set compares references without regard to their system, so the two b.xnt entries count
    // as one and four listed files become three.
    EXPECT_EQ(unique.size(), 3u);
}

TEST_F(RV3FileManagerTest, FolderOperationsAskEverySystem) {
    MountFake(kDflt, "disk").AddFolder("maps").AddFolder("sounds");
    FakeFileSystem& archive = MountFake(kData, "data").AddFolder("maps");

    std::vector<std::string> names;
    // The result is 0 although three names are found, so it is not a count. A folder present in
    // two systems is listed twice.
    EXPECT_EQ(m_manager.ListFolders("resources", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"maps", "maps", "sounds"}));

    EXPECT_EQ(m_manager.CreateFolder(L"new"), 0);
    archive.acceptsFolders = true;
    EXPECT_EQ(m_manager.CreateFolder(std::string("new")), 1);
    EXPECT_EQ(m_manager.CreateFolder(L"new"), 1);
}

TEST_F(RV3FileManagerTest, GetFileSystemWantsTheExactType) {
    // OtherFileSystem derives from FakeFileSystem and has the lower id here, so a lookup that
    // accepted derived types would return it where the disk is wanted.
    m_manager.Mount(std::make_unique<OtherFileSystem>("other"), kData);
    FakeFileSystem& disk = MountFake(kDflt, "disk");
    EXPECT_EQ(m_manager.GetFileSystem<FakeFileSystem>(), &disk);
    EXPECT_EQ(m_manager.GetFileSystem<OtherFileSystem>()->GetId(), kData);
}

TEST_F(RV3FileManagerTest, UnmountDeletesWithoutClosing) {
    MountFake(kDflt, "disk").Add(L"a", "x");
    ExpectRaises([&] { m_manager.Unmount(0); }, "ID cannot be zero when removing file system from manager.");
    ExpectRaises([&] { m_manager.Unmount(5); }, "Cannot unmount file system. ID not found (5)");
    m_manager.Unmount(kDflt);
    EXPECT_TRUE(m_closeLog.empty());
    // With nothing mounted any more, Open gives null rather than raising.
    EXPECT_EQ(OpenText(m_manager, RV3FileReference(L"a")), "(null)");
}

TEST(RV3FileManager, DestructionClosesSystemsInAscendingIdOrder) {
    std::vector<std::string> closeLog;
    {
        RV3AppStrings strings;
        RV3FileManager manager(&strings);
        manager.Mount(std::make_unique<FakeFileSystem>("sounds", &closeLog), kSnds);
        manager.Mount(std::make_unique<FakeFileSystem>("disk", &closeLog), kDflt);
        manager.Mount(std::make_unique<FakeFileSystem>("data", &closeLog), kData);
    }
    EXPECT_EQ(closeLog, (std::vector<std::string>{"data", "disk", "sounds"}));
}

TEST(RV3FileManagerKnownFolders, AppendCompanyAndProductAndCreateTheFolders) {
    plat::fs::MemoryFileSystem memory;
    plat::fs::ScopedCurrent current(memory);
    const RV3AppStrings strings{L"Title", L"Maker", L"English", L"Kestrion"};
    RV3FileManager manager(&strings);

    // User and common data get the company and the product, saved games just the product.
    EXPECT_EQ(manager.GetUserDataFolder(), L"/user/Maker/Kestrion");
    EXPECT_EQ(manager.GetCommonDataFolder(), L"/common/Maker/Kestrion");
    EXPECT_EQ(manager.GetSavedGamesFolder(), L"/saves/Kestrion");
    for (const char* folder : {"/user/Maker/Kestrion", "/common/Maker/Kestrion", "/saves/Kestrion"}) {
        const auto info = memory.Stat(folder);
        EXPECT_TRUE(info && info->isFolder) << folder;
    }

    // Without a saved games folder the documents folder takes its place, still followed by the
    // product name.
    memory.SetKnownFolder(plat::fs::KnownFolder::SavedGames, std::nullopt);
    EXPECT_EQ(manager.GetSavedGamesFolder(), L"/documents/Kestrion");
}

TEST(RV3FileManagerKnownFolders, ReportFoldersThatCannotBeFoundOrMade) {
    plat::fs::MemoryFileSystem memory;
    plat::fs::ScopedCurrent current(memory);
    const RV3AppStrings strings{L"Title", L"Blocked", L"English", L"Kestrion"};
    RV3FileManager manager(&strings);

    // A folder that cannot be made is an engine error, so that whoever asked
    // for it tells the player, worded as a failure to create.
    ASSERT_TRUE(memory.WriteFile("/user/Blocked", "a file where the company folder should be"));
    // A file sits where a parent folder is needed, so creation fails with not_a_directory. The
    // expected reason is built from the same error code rather than written out, since its wording
    // belongs to the standard library.
    ExpectRaises([&] { manager.GetUserDataFolder(); },
                 "Could not create the folder: " + std::make_error_code(std::errc::not_a_directory).message() +
                     " [/user/Blocked/Kestrion]",
                 "Win32\\RV3Win32FileManager");
    ASSERT_TRUE(memory.WriteFile("/saves/Kestrion", "a file where the saved games should go"));
    ExpectRaises([&] { manager.GetSavedGamesFolder(); },
                 "Could not create the folder: " + std::make_error_code(std::errc::not_a_directory).message() +
                     " [/saves/Kestrion]",
                 "Win32\\RV3Win32FileManager");

    // Unlike saved games, common data has no other folder to fall back on, and the message speaks
    // of finding, not creating.
    memory.SetKnownFolder(plat::fs::KnownFolder::Common, std::nullopt);
    ExpectRaises([&] { manager.GetCommonDataFolder(); }, "Could not find requested directory: no folder is set for it",
                 "Win32\\RV3Win32FileManager");
}

// The saves folder the environment names refuses the game's folder: the
// failure is an engine error that says so, with the folder and the system's
// reason.
TEST(RV3FileManagerKnownFolders, ASavesFolderTheDiskRefusesIsAFailureToCreateIt) {
    // KESTRION_USER_DIR has to be set for the test run, because a null pointer cannot become a
    // path.
    const std::filesystem::path scratch = std::filesystem::path(std::getenv("KESTRION_USER_DIR")) / "unmakeable";
    const auto unwritable = testsupport::FindUnwritableFolder(scratch);
    if (!unwritable) GTEST_SKIP() << "this process may make a folder anywhere";
    const char* const old = std::getenv("KESTRION_SAVES_DIR");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // old serves just to tell whether the variable was set.
    const std::string kept = old ? old : "";
    setenv("KESTRION_SAVES_DIR", unwritable->path.c_str(), 1);
    const RV3AppStrings strings{L"Title", L"Maker", L"English", L"Kestrion"};
    RV3FileManager manager(&strings);
    ExpectRaises([&] { manager.GetSavedGamesFolder(); },
                 "Could not create the folder: " + unwritable->reason + " [" + unwritable->path + "/Kestrion]",
                 "Win32\\RV3Win32FileManager");
    // A variable that was unset is removed again, since getenv tells an empty value from a missing
    // one.
    if (old)
        setenv("KESTRION_SAVES_DIR", kept.c_str(), 1);
    else
        unsetenv("KESTRION_SAVES_DIR");
    // The owner's permissions come back first, because remove_all cannot delete what lies inside a
    // folder without write permission.
    std::filesystem::permissions(scratch / "read-only", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(scratch);
}

TEST(RV3FileManagerKnownFolders, UserFolderFollowsTheEnvironmentOnDisk) {
    const RV3AppStrings strings{L"Title", L"Maker", L"English", L"Kestrion"};
    RV3FileManager manager(&strings);
    // No memory file system is made current here, so the folder is really created on disk below
    // KESTRION_USER_DIR.
    const std::string expected = std::string(std::getenv("KESTRION_USER_DIR")) + "/Maker/Kestrion";
    EXPECT_EQ(manager.GetUserDataFolder(), ToWide(expected));
    EXPECT_TRUE(std::filesystem::is_directory(expected));
}

}  // namespace
