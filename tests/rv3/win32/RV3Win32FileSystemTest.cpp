/*
 * Drives the disk file system against real files in the test's folder: opening and closing,
 * listing, making, moving and deleting, and keeping paths inside a root. The fixture owns one
 * system on that folder, and its Open and Listed helpers wrap calls that several tests repeat;
 * tests about roots or ownership build further systems of their own. A system keeps a list of the
 * files it has opened while the caller owns the file objects, so the later tests check what
 * happens when either goes first. Tests that change the working folder gather their results, put
 * the folder back and then check.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DiskTestFolder.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3IStream.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// The id given to the fixture's system; Listed expects it back on the references of a listing.
constexpr uint32_t kDiskId = RV3MakeId("DFLT");
constexpr int kRead = RV3_FILE_READ;
constexpr int kWrite = RV3_FILE_WRITE;
constexpr int kBinary = RV3_FILE_BINARY;
constexpr int kAppend = RV3_FILE_APPEND;

class RV3Win32FileSystemTest : public DiskTestFolder {
protected:
    void SetUp() override {
        // The base set-up comes first, because the system takes its root from the folder the base
        // prepares.
        DiskTestFolder::SetUp();
        m_system = std::make_unique<RV3Win32FileSystem>(Root());
        m_system->SetId(kDiskId);
    }

    std::unique_ptr<RV3File> Open(const std::wstring& path, int mode) {
        return m_system->Open(RV3FileReference(path), mode);
    }

    // The paths a listing hands to its inserter, in order.
    std::vector<std::wstring> Listed(const std::wstring& pattern, const std::wstring& folder, bool recursive) {
        std::list<RV3FileReference> references;
        RV3FileSystem::FileNameInserter<std::list<RV3FileReference>> inserter(references);
        // A listing that finds nothing, even in a missing folder, still reports 1, so the result
        // says nothing about how many paths were found.
        EXPECT_EQ(m_system->List(pattern, folder, recursive, inserter), 1);
        std::vector<std::wstring> paths;
        for (const RV3FileReference& reference : references) {
            EXPECT_EQ(reference.fileSystemId, kDiskId);
            paths.push_back(reference.path);
        }
        return paths;
    }

    std::unique_ptr<RV3Win32FileSystem> m_system;
};

TEST_F(RV3Win32FileSystemTest, OpenModesMapToStdioModesFirstMatchWinning) {
    struct Case {
        const char* what;
        int mode;
        const char* existing;  // content before opening, or null for no file
        const char* path;
        std::optional<std::string> afterWritingX;  // nullopt: Open returns null
    };
    // Append is matched first, then read with write, then either alone. Read with write keeps the
    // content and starts at its beginning, so X over old gives Xld, and it does not create a file.
    // Write alone truncates and also makes missing folders; append creates the file but not its
    // folder. With none of these bits set, nothing opens.
    const Case cases[] = {
        {"read", kRead | kBinary, "old", "f.bin", "old"},
        {"read missing", kRead | kBinary, nullptr, "f.bin", std::nullopt},
        {"write truncates", kWrite | kBinary, "old", "f.bin", "X"},
        {"write makes folders", kWrite | kBinary, nullptr, "new/deeper/f.bin", "X"},
        {"read and write", kRead | kWrite | kBinary, "old", "f.bin", "Xld"},
        {"read and write missing", kRead | kWrite, nullptr, "f.bin", std::nullopt},
        {"append", kAppend | kBinary, "old", "f.bin", "oldX"},
        {"append wins over read and write", kAppend | kRead | kWrite, "old", "f.bin", "oldX"},
        {"append creates", kAppend, nullptr, "f.bin", "X"},
        {"append makes no folders", kAppend, nullptr, "none/f.bin", std::nullopt},
        {"no access bits", kBinary, "old", "f.bin", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the name f.bin, so the folder is emptied before each one; otherwise a
        // case for a missing file would find the one left by the case before.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        if (c.existing != nullptr) Put(c.path, c.existing);
        std::unique_ptr<RV3File> file = Open(ToWide(c.path), c.mode);
        ASSERT_EQ(file != nullptr, c.afterWritingX.has_value());
        if (!file) continue;
        // On a file opened for reading alone this write has no effect, which is why the read case
        // expects old again; closing still gives 1.
        file->WriteInt8('X');
        EXPECT_EQ(file->Close(), 1);
        EXPECT_EQ(Get(c.path), *c.afterWritingX);
    }
}

TEST_F(RV3Win32FileSystemTest, OpenRefusesAnEmptyPath) { EXPECT_EQ(Open(L"", kRead), nullptr); }

TEST_F(RV3Win32FileSystemTest, PathsInAnyCaseAndWithEitherSeparatorReachTheFilesOnDisk) {
    Put("Maps/Sub/File.TXT", "content");
    auto in = Open(L"MAPS/sub\\FILE.txt", kRead | kBinary);
    ASSERT_NE(in, nullptr);
    // Eight zeroed bytes for seven bytes of content leave the terminator that the string
    // comparison needs.
    char bytes[8] = {};
    EXPECT_EQ(in->ReadRaw(7, bytes), 7u);
    EXPECT_STREQ(bytes, "content");
    in->Close();

    // A new file goes into the folder that exists, not into a new one spelt differently.
    auto out = Open(L"MAPS\\SUB\\New.txt", kWrite);
    ASSERT_NE(out, nullptr);
    out->WriteStringRaw("n");
    out->Close();
    EXPECT_EQ(Get("Maps/Sub/New.txt"), "n");
    EXPECT_FALSE(Has("MAPS"));

    EXPECT_TRUE(m_system->Exists(L"maps\\sub\\file.txt"));
    // A folder counts as existing too.
    EXPECT_TRUE(m_system->Exists("MAPS/SUB"));
    EXPECT_FALSE(m_system->Exists(L"maps\\sub\\missing.txt"));
}

TEST_F(RV3Win32FileSystemTest, RecursiveListingGivesSubFoldersDepthFirstBeforeAFoldersOwnFiles) {
    Put("a/x.xnt", "");
    Put("a/b/y.xnt", "");
    Put("z.xnt", "");
    Put("notes.txt", "");
    struct Case {
        const wchar_t* pattern;
        const wchar_t* folder;
        bool recursive;
        std::vector<std::wstring> paths;
    };
    const Case cases[] = {
        {L"*.xnt", L"", true, {L"a\\b\\y.xnt", L"a\\x.xnt", L"z.xnt"}},
        {L"*.xnt", L"data\\", true, {L"data\\a\\b\\y.xnt", L"data\\a\\x.xnt", L"data\\z.xnt"}},
        {L"*.xnt", L"", false, {L"z.xnt"}},
        {L"a\\*.xnt", L"", true, {L"a\\b\\y.xnt", L"a\\x.xnt"}},
        {L"A/*.XNT", L"", true, {L"A/b\\y.xnt", L"A/x.xnt"}},
        {L"Z.XNT", L"", true, {L"z.xnt"}},
        {L"*.*", L"", false, {L"a", L"notes.txt", L"z.xnt"}},
        {L"missing\\*.xnt", L"", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.pattern));
        EXPECT_EQ(Listed(c.pattern, c.folder, c.recursive), c.paths);
    }
}

TEST_F(RV3Win32FileSystemTest, ListingSkipsDotNamesAndIncludesFoldersThatMatch) {
    Put(".hidden.xnt", "");
    Put(".svn/kept.xnt", "");
    Put("f.xnt/inner.xnt", "");
    Put("g.xnt", "");
    // The folder f.xnt matches the pattern itself. It is entered first, as a sub-folder, and then
    // listed by name among its parent's own entries. The file kept.xnt stays out because .svn is
    // not entered.
    EXPECT_EQ(Listed(L"*.xnt", L"", true),
              (std::vector<std::wstring>{L"f.xnt\\inner.xnt", L"f.xnt", L"g.xnt"}));
}

TEST_F(RV3Win32FileSystemTest, ListingCarriesEachFilesLastWriteTime) {
    Put("old.xnt", "");
    const auto seconds = std::chrono::sys_seconds(std::chrono::seconds(1000000000));
    // The file clock may count from another epoch than the system clock, so the time is converted
    // by from_sys. The reference is expected to carry it as seconds since 1970.
    std::filesystem::last_write_time(m_folder / "old.xnt", std::chrono::file_clock::from_sys(seconds));
    std::list<RV3FileReference> references;
    RV3FileSystem::FileNameInserter<std::list<RV3FileReference>> inserter(references);
    m_system->List(L"*.xnt", L"", false, inserter);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references.front().timeModified, 1000000000);
}

TEST_F(RV3Win32FileSystemTest, ListFoldersNamesVisibleSubFoldersAndAcceptsAMissingFolder) {
    Put("top/beta/f.txt", "");
    Put("top/Alpha/f.txt", "");
    Put("top/.git/f.txt", "");
    Put("top/file.txt", "");
    // The entry already in the list shows that names are appended. A missing folder reports 1 and
    // adds nothing, so the size stays at 3.
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(m_system->ListFolders("TOP", names), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "Alpha", "beta"}));
    EXPECT_EQ(m_system->ListFolders("missing", names), 1);
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(RV3Win32FileSystemTest, CreateFolderSucceedsWhenSomethingOfThatNameIsAlreadyThere) {
    Put("file.txt", "");
    Put("Existing/f.txt", "");
    struct Case {
        std::string path;
        int result;
    };
    // A plain file at the path also gives 1, so success does not promise that a folder is there.
    // The result is 0 when a file stands where a parent folder is needed.
    const Case cases[] = {
        {"one", 1},
        {"two\\three/four", 1},
        {"existing", 1},
        {"file.txt", 1},
        {"file.txt/below", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // For the new paths the wide call makes the folders and the narrow call then finds them,
        // so both ways to succeed are covered.
        EXPECT_EQ(m_system->CreateFolder(ToWide(c.path)), c.result);
        EXPECT_EQ(m_system->CreateFolder(c.path), c.result);
    }
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "two/three/four"));
    EXPECT_FALSE(Has("existing")) << "the folder there was found, not made again";
    EXPECT_EQ(m_system->CreateFolder(std::wstring()), 0);
}

TEST_F(RV3Win32FileSystemTest, DeleteMovesFilesAndFoldersToTheTrash) {
    // XDG_DATA_HOME must be set by now, since a path cannot be built from a null pointer.
    const std::filesystem::path trashFiles =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    // Names are matched by their beginning, because an entry that clashes with an older one in the
    // trash may be given a different ending. The trash may already hold such entries, or not exist
    // yet, so the test compares counts from before and after.
    auto trashed = [&] {
        int count = 0;
        if (std::filesystem::exists(trashFiles))
            for (const auto& entry : std::filesystem::directory_iterator(trashFiles))
                count += entry.path().filename().string().rfind("doomed", 0) == 0 ? 1 : 0;
        return count;
    };
    Put("doomed.txt", "x");
    Put("doomed-folder/inner/f.txt", "y");
    const int before = trashed();
    EXPECT_EQ(m_system->Delete(L"DOOMED.txt"), 1);
    EXPECT_EQ(m_system->Delete("doomed-folder"), 1);
    EXPECT_FALSE(Has("doomed.txt"));
    EXPECT_FALSE(Has("doomed-folder"));
    EXPECT_EQ(trashed(), before + 2);
    EXPECT_EQ(m_system->Delete("never-there.txt"), 0);
}

TEST_F(RV3Win32FileSystemTest, MoveAndCopyReplaceTheTarget) {
    Put("from.txt", "new");
    Put("to.txt", "old");
    EXPECT_EQ(m_system->Copy("FROM.txt", "to.txt"), 1);
    EXPECT_EQ(Get("to.txt"), "new");
    EXPECT_EQ(Get("from.txt"), "new");

    Put("to.txt", "old");
    // To.TXT finds the existing to.txt and replaces it, and the name on disk keeps its spelling.
    EXPECT_EQ(m_system->Move(L"from.txt", L"To.TXT"), 1);
    EXPECT_FALSE(Has("from.txt"));
    EXPECT_EQ(Get("to.txt"), "new");

    // The move above took from.txt away, so both calls fail for want of a source.
    EXPECT_EQ(m_system->Move("from.txt", "elsewhere.txt"), 0);
    EXPECT_EQ(m_system->Copy(L"from.txt", L"elsewhere.txt"), 0);
}

TEST_F(RV3Win32FileSystemTest, OpenStreamReadsTheFileAndAMissingFileReadsAsEmpty) {
    Put("Stream.bin", "hello");
    RV3IStream stream;
    m_system->OpenStream(stream, RV3FileReference(L"stream.BIN"));
    std::string word;
    stream >> word;
    EXPECT_EQ(word, "hello");

    RV3IStream missing;
    m_system->OpenStream(missing, RV3FileReference(L"missing.bin"));
    // The first read meets the end of the stream and the bad bit stays clear, so a reader cannot
    // tell a missing file from an empty one by the stream alone.
    EXPECT_EQ(missing.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(missing.eof());
    EXPECT_FALSE(missing.bad());
}

// A rooted system keeps every lookup inside its root: a path that climbs
// out, even one that comes back in, is not found, for reading and writing
// alike, and a file outside is neither read nor made.
TEST_F(RV3Win32FileSystemTest, PathsThatLeaveTheRootAreNotFound) {
    // The two files called x differ in content, so a write that got past the root would show in
    // this one.
    Put("x", "outside");
    Put("root/x", "inside");
    Put("root/b", "b inside");
    RV3Win32FileSystem rooted(WidePathOf("root"));
    // What counts is the depth after each part: a/b/../../.. goes 1, 2, 1, 0 and then above the
    // root. The path ../root/x is refused at its first part, although it would end inside.
    const wchar_t* leaving[] = {L"../x",   L"..\\x",    L"a/../../x", L"a\\..\\..\\x",
                                L"./../x", L"../root/x", L"..",        L"a/b/../../.."};
    for (const wchar_t* path : leaving) {
        SCOPED_TRACE(ToUTF8(path));
        for (int mode : {kRead | kBinary, kWrite | kBinary, kRead | kWrite, kAppend}) {
            EXPECT_EQ(rooted.Open(RV3FileReference(path), mode), nullptr) << mode;
            // Plain write mode makes missing folders, so letting .. through here would leave a
            // folder called new beside the root.
            EXPECT_EQ(rooted.Open(RV3FileReference(std::wstring(path) + L"/new/y"), kWrite), nullptr);
        }
        std::list<RV3FileReference> listed;
        RV3FileSystem::FileNameInserter<std::list<RV3FileReference>> inserter(listed);
        EXPECT_EQ(rooted.List(std::wstring(path) + L"/*.*", L"", true, inserter), 1);
        EXPECT_EQ(rooted.List(path, L"", false, inserter), 1);
        EXPECT_TRUE(listed.empty());
    }
    EXPECT_EQ(Get("x"), "outside");
    EXPECT_FALSE(Has("new"));

    // Inside the root "." and ".." fold away; a leading separator starts at the root.
    for (const wchar_t* path : {L"a/../b", L"a\\..\\b", L"./b", L"a/./c/../../b", L"/b", L"\\b"}) {
        SCOPED_TRACE(ToUTF8(path));
        // The root holds no folder a, so these paths open b just because their parts are folded as
        // text before the disk is asked: a/./c/../../b goes to a, a/c, a, the root and then b.
        std::unique_ptr<RV3File> file = rooted.Open(RV3FileReference(path), kRead | kBinary);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->GetBuffer()), file->GetSize()), "b inside");
        file->Close();
    }
}

// Every operation of a rooted system finds its files under the root, and
// none reaches past it, wherever the working folder is: a file manager that
// asks the system whether a file exists then opens that file.
TEST_F(RV3Win32FileSystemTest, EveryOperationResolvesPathsAgainstTheRoot) {
    Put("root/data/f.txt", "inside");
    Put("root/data/sub/g.txt", "");
    Put("root/old.txt", "old");
    Put("root/gone.txt", "");
    // A file of the same name under the working folder acts as a decoy: a lookup that started
    // there would stream the word working instead of inside.
    Put("work/data/f.txt", "working folder");
    Put("outside.txt", "outside");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder / "work");
    RV3Win32FileSystem rooted(WidePathOf("root"));
    rooted.SetId(kDiskId);

    std::string streamed;
    RV3IStream stream;
    rooted.OpenStream(stream, RV3FileReference(L"DATA\\F.txt"));
    stream >> streamed;
    const bool found = rooted.Exists(L"data/f.txt");
    const bool foundNarrow = rooted.Exists(std::string("\\data\\sub"));
    std::vector<std::string> folders;
    rooted.ListFolders("data", folders);
    const int made = rooted.CreateFolder(L"made/deeper");
    const int copied = rooted.Copy(L"old.txt", L"copy.txt");
    // The copy is moved rather than old.txt itself, which is needed again below as the source for
    // the copy out of the root.
    const int moved = rooted.Move(L"copy.txt", L"data/moved.txt");
    const int deleted = rooted.Delete(L"gone.txt");

    RV3FileManager files(nullptr);
    // The manager takes ownership of the system it mounts, so it gets an instance of its own on
    // the same root.
    files.Mount(std::make_unique<RV3Win32FileSystem>(WidePathOf("root")), kDiskId);
    RV3IStream managed;
    files.OpenStream(managed, RV3FileReference(L"data\\f.txt"));
    std::string managedWord;
    managed >> managedWord;

    RV3IStream leaving;
    rooted.OpenStream(leaving, RV3FileReference(L"../outside.txt"));
    const bool leavingEmpty = leaving.get() == std::char_traits<char>::eof();
    const bool foundLeaving = rooted.Exists(L"data/../../outside.txt");
    std::vector<std::string> above;
    rooted.ListFolders("..", above);
    const int madeAbove = rooted.CreateFolder(L"..\\made-above");
    const int copiedOut = rooted.Copy(L"old.txt", L"../copied-out.txt");
    const int copiedIn = rooted.Copy(L"../outside.txt", L"copied-in.txt");
    const int movedOut = rooted.Move(L"data/f.txt", L"./../moved-out.txt");
    const int deletedOutside = rooted.Delete(L"../outside.txt");
    // This path does not climb out but folds to the root itself, which must not be deleted either.
    const int deletedRoot = rooted.Delete(L"data/..");
    // The working folder belongs to the whole process, so it is put back before the checks; later
    // tests must not inherit it.
    std::filesystem::current_path(previous);

    EXPECT_EQ(streamed, "inside");
    EXPECT_TRUE(found);
    EXPECT_TRUE(foundNarrow);
    EXPECT_EQ(folders, std::vector<std::string>{"sub"});
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "root/made/deeper"));
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Get("root/data/moved.txt"), "old");
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(Has("root/gone.txt"));
    EXPECT_EQ(managedWord, "inside");
    EXPECT_FALSE(Has("work/made") || Has("work/copy.txt"));

    EXPECT_TRUE(leavingEmpty);
    EXPECT_FALSE(foundLeaving);
    EXPECT_TRUE(above.empty());
    // These calls report success as 1 and failure as 0, so a sum of 0 shows that none of the six
    // went through.
    EXPECT_EQ(madeAbove + copiedOut + copiedIn + movedOut + deletedOutside + deletedRoot, 0);
    EXPECT_EQ(Get("outside.txt"), "outside");
    EXPECT_EQ(Get("root/data/f.txt"), "inside");
    EXPECT_TRUE(Has("root"));
    EXPECT_FALSE(Has("made-above") || Has("copied-out.txt") || Has("root/copied-in.txt") || Has("moved-out.txt"));
}

// With an empty root the working folder stands for it, which no path may
// climb out of either; absolute paths reach any folder.
TEST_F(RV3Win32FileSystemTest, AnEmptyRootIsTheWorkingFolderAndAbsolutePathsReachAnyFolder) {
    Put("outside.txt", "outside");
    Put("sub/kept.txt", "");
    Put("work/here.txt", "here");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder / "work");
    // Built after the change of folder, so that work is the folder standing for the empty root.
    RV3Win32FileSystem working(L"");
    std::vector<std::string> folders;
    RV3IStream stream;
    working.OpenStream(stream, RV3FileReference(L"../outside.txt"));
    const bool streamEmpty = stream.get() == std::char_traits<char>::eof();
    const bool found = working.Exists(L"a/../../outside.txt");
    // The result is 1 with no names, the same answer as for a missing folder, although sub and
    // work do lie above.
    const int listed = working.ListFolders("..", folders);
    const int made = working.CreateFolder(L"..\\made");
    const int copied = working.Copy(L"../outside.txt", L"copy.txt");
    const int moved = working.Move(L"here.txt", L"./../moved.txt");
    const int deleted = working.Delete(L"../outside.txt");
    // There is no sub inside work, so here too the path has to be folded as text to reach
    // here.txt.
    const bool foundInside = working.Exists(L"sub/../here.txt");
    // An absolute path may contain .. and may name a place outside the working folder; the limit
    // on climbing applies to relative paths.
    const bool foundAbsolute = working.Exists(WidePathOf("work/../outside.txt"));
    std::unique_ptr<RV3File> absolute = working.Open(RV3FileReference(WidePathOf("outside.txt")), kRead | kBinary);
    std::filesystem::current_path(previous);

    EXPECT_TRUE(streamEmpty);
    EXPECT_FALSE(found);
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(Get("outside.txt"), "outside");
    EXPECT_FALSE(Has("made") || Has("work/copy.txt") || Has("moved.txt"));
    EXPECT_TRUE(foundInside);
    EXPECT_TRUE(foundAbsolute);
    ASSERT_NE(absolute, nullptr);
    absolute->Close();
}

TEST_F(RV3Win32FileSystemTest, CloseFileTakesBackOnlyItsOwnOpenFiles) {
    RV3Win32FileSystem other(Root());
    auto file = Open(L"mine.txt", kWrite);
    ASSERT_NE(file, nullptr);
    // A result of 2 means that the system does not have this file on its list: a null pointer, a
    // file another system opened, or one already closed.
    EXPECT_EQ(m_system->CloseFile(nullptr), 2);
    EXPECT_EQ(other.CloseFile(file.get()), 2);
    // WriteStringRaw returns the number of characters written, which is 10 for this text.
    EXPECT_EQ(file->WriteStringRaw("still open"), 10) << "the other system closed nothing";
    EXPECT_EQ(file->Close(), 1);
    EXPECT_EQ(Get("mine.txt"), "still open");
    EXPECT_EQ(m_system->CloseFile(file.get()), 2) << "already taken back";

    try {
        // The first Close took the file off the system's list, so this one raises an exception
        // instead of returning a code.
        file->Close();
        FAIL() << "a second Close must raise";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Error closing file. File already closed.");
    }
}

TEST_F(RV3Win32FileSystemTest, DestroyingTheSystemFlushesAndClosesFilesStillOpen) {
    auto file = Open(L"unclosed.txt", kWrite);
    ASSERT_NE(file, nullptr);
    file->WriteStringRaw("kept");
    EXPECT_EQ(Get("unclosed.txt"), "") << "still in the stream's buffer";
    // The system writes out the buffered text and closes the file, but the RV3File object belongs
    // to the test and lives on. From here its writes give 0, its status is 2 and Close raises.
    m_system.reset();
    EXPECT_EQ(Get("unclosed.txt"), "kept");
    EXPECT_THROW(file->Close(), RV3Exception);
    EXPECT_EQ(file->WriteInt8(1), 0);
    EXPECT_EQ(file->GetStatus(), 2);
}

TEST_F(RV3Win32FileSystemTest, AFileDestroyedWithoutCloseIsTakenOffTheList) {
    auto file = Open(L"dropped.txt", kWrite);
    ASSERT_NE(file, nullptr);
    // The address is kept to ask the system about the file once it is gone; the 2 below shows that
    // destroying the file took it off the list.
    RV3File* address = file.get();
    file->WriteStringRaw("data");
    // Destroying the file also writes out what is still buffered, so the text reaches the disk
    // without a Close.
    file.reset();
    EXPECT_EQ(Get("dropped.txt"), "data");
    EXPECT_EQ(m_system->CloseFile(address), 2);
    m_system.reset();  // would touch the dead file if it were still listed
}

TEST_F(RV3Win32FileSystemTest, FilesOpenAndCloseFromSeveralThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kFilesPerThread = 40;
    // There is one slot per thread and a thread adds just to its own, so the counts need no lock.
    // They are read after the joins, when no thread can still be writing.
    std::vector<int> closed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A thread holds its files open until it has opened all 40, so as many as 8 * 40 = 320
            // can be on the system's list at once, and one thread's closes may overlap another's
            // opens.
            std::vector<std::unique_ptr<RV3File>> files;
            for (int i = 0; i < kFilesPerThread; ++i) {
                const std::wstring name = L"t" + std::to_wstring(t) + L"_" + std::to_wstring(i) + L".bin";
                files.push_back(Open(name, kWrite | kBinary));
                // The value tells which thread and file it came from: t7_39.bin holds 7 * 1000 +
                // 39 = 7039.
                if (files.back()) files.back()->WriteInt32(t * 1000 + i);
            }
            for (auto& file : files)
                if (file) closed[t] += file->Close();
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(closed[t], kFilesPerThread) << "thread " << t;
    const std::string last = Get("t7_39.bin");
    ASSERT_EQ(last.size(), 4u);
    // 7039 is 0x1B7F and is stored with its low byte first, so the first two bytes give 0x7F +
    // (0x1B << 8) = 127 + 6912.
    EXPECT_EQ(static_cast<unsigned char>(last[0]) | static_cast<unsigned char>(last[1]) << 8, 7039);
}

TEST(RV3Win32FileSystemHelpers, SplitPathSplitsAtTheLastSeparatorAfterTheFirstCharacter) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"maps\\*.xml", "maps\\", "*.xml"},
        {"*.xnt", "", "*.xnt"},
        {"a/b\\c.txt", "a/b\\", "c.txt"},
        {"C:x.txt", "C:", "x.txt"},
        {"\\x.txt", "", "\\x.txt"},
        {"/top/x", "/top/", "x"},
        {"dir\\", "dir\\", ""},
        {"", "unchanged", "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The start value tells an output that was set to empty from one that was not touched.
        std::string folder = "unchanged";
        std::string name = "unchanged";
        SplitPath(std::string(c.path), folder, name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        std::wstring wideFolder = L"unchanged";
        std::wstring wideName = L"unchanged";
        SplitPath(ToWide(c.path), wideFolder, wideName);
        EXPECT_EQ(wideFolder, ToWide(c.folder));
        EXPECT_EQ(wideName, ToWide(c.name));
    }
}

}  // namespace
