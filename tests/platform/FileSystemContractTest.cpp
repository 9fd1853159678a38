// The same expectations for real files and for the in-memory tree, so tests of
// the layers above can use either.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "FailingFileSystem.h"
#include "platform/fs/FileSystem.h"
#include "platform/null/MemoryFileSystem.h"
#include "platform/posix/PosixFileSystem.h"

namespace {

using plat::fs::DirEntry;
using plat::fs::FileSystem;

// One file system to run the contract against. onDisk selects a real base folder and allows the
// checks that create links through std::filesystem.
struct Backend {
    const char*                                  name;
    std::function<std::unique_ptr<FileSystem>()> make;
    bool                                         onDisk;
};

// GoogleTest finds this by its name and argument type and prints the backend's name in messages in
// place of the struct's bytes.
void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

// Gives the running test an empty folder named after it, dropping what an earlier run left. Names
// of parameterised tests contain slashes, so "Backends/FileSystemContract" and
// "TrashTakesFilesAndTrees/Posix" become
// "Backends_FileSystemContract.TrashTakesFilesAndTrees_Posix", one folder level. Call it only
// while a test runs, since there is no current test info otherwise.
std::string FreshTestFolder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "plat-fs" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Builds a new file system and an empty base folder for each test, so no test sees another's
// files. The helpers take paths relative to that folder and go through the interface under test.
class FileSystemContract : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        fs_   = GetParam().make();
        base_ = GetParam().onDisk ? FreshTestFolder() : std::string("\\work");
        // The in-memory tree does not have this folder yet. On disk it was just created, and the
        // call must still answer true.
        ASSERT_TRUE(fs_->MakeFolder(base_));
    }

    // Paths the way engine code writes them.
    std::string At(const std::string& relative) const { return base_ + "\\" + relative; }

    void Write(const std::string& relative, const std::string& bytes) {
        std::FILE* file = fs_->Open(At(relative), "wb");
        // A failed open marks the test as failed but leaves only this helper; the test itself
        // carries on.
        ASSERT_NE(nullptr, file) << relative;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Returns "<missing>" for a file that cannot be opened, which keeps it apart from an empty
    // file, read as "".
    std::string Read(const std::string& relative) {
        std::FILE* file = fs_->Open(At(relative), "rb");
        if (!file) return "<missing>";
        std::string bytes;
        char        buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
        return bytes;
    }

    // Marks folders with a trailing slash and keeps the order List gave, so comparing the result
    // checks the sorting as well.
    std::vector<std::string> Names(const std::string& pattern) {
        std::vector<std::string> names;
        for (const DirEntry& e : fs_->List(At(pattern))) names.push_back(e.name + (e.isFolder ? "/" : ""));
        return names;
    }

    std::unique_ptr<FileSystem> fs_;
    std::string                 base_;
};

TEST_P(FileSystemContract, FindsEntriesWhateverTheCaseOrSeparator) {
    ASSERT_TRUE(fs_->MakeFolder(At("Resources/Entities")));
    Write("Resources\\Entities\\Unit.xnt", "unit");

    EXPECT_EQ("unit", Read("resources\\ENTITIES/unit.XNT"));
    const auto info = fs_->Stat(At("RESOURCES\\entities\\UNIT.xnt"));
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->isFolder);
    EXPECT_EQ(4u, info->size);
    EXPECT_TRUE(fs_->Stat(At("resources"))->isFolder);
    EXPECT_FALSE(fs_->Exists(At("resources\\entities\\other.xnt")));

    const std::string resolved = fs_->Resolve(At("resources\\entities\\unit.xnt"));
    // The expected tail is 27 characters long (9 + 1 + 8 + 1 + 8). Only the tail is compared
    // because what stands before it differs between backends.
    EXPECT_EQ("Resources/Entities/Unit.xnt", resolved.substr(resolved.size() - 27));

    // A new name lands in the folders that exist, spelled as given.
    Write("RESOURCES\\entities\\New.txt", "new");
    // Finding both files under the first spelling shows that the write used the existing folders
    // and did not start a second "RESOURCES" beside them.
    EXPECT_EQ((std::vector<std::string>{"New.txt", "Unit.xnt"}), Names("Resources\\Entities\\*.*"));
}

// Where a path really is: absolute, its case and separators resolved, "." and ".." folded.
TEST_P(FileSystemContract, RealPathsAreAbsoluteAndFolded) {
    ASSERT_TRUE(fs_->MakeFolder(At("Resources/Entities")));
    Write("Resources\\Unit.xnt", "unit");
    const std::optional<std::string> real = fs_->RealPath(At("resources\\UNIT.xnt"));
    ASSERT_TRUE(real.has_value());
    EXPECT_EQ('/', real->front());
    // "/Resources/Unit.xnt" has 19 characters; what comes before it depends on the backend.
    EXPECT_EQ("/Resources/Unit.xnt", real->substr(real->size() - 19));
    EXPECT_EQ(real, fs_->RealPath(At("Resources\\.\\Entities\\..\\Unit.xnt")));
    // Cutting the 9 characters of "/Unit.xnt" leaves the folder's own path, which must come back
    // without a trailing separator.
    EXPECT_EQ(real->substr(0, real->size() - 9), fs_->RealPath(At("Resources")));
    EXPECT_FALSE(fs_->RealPath(At("Resources\\Missing.xnt")).has_value());
}

TEST_P(FileSystemContract, MakeFolderAnswersAsWindowsDoes) {
    Write("plain.txt", "x");
    ASSERT_TRUE(fs_->MakeFolder(At("existing")));
    const struct {
        const char* path;
        bool        result;
        bool        isFolderAfter;
    } cases[] = {
        {"existing", true, true},
        {"EXISTING", true, true},
        {"plain.txt", true, false},  // a file of that name counts as "already exists"
        {"a\\b/c", true, true},      // missing parents are made first
        {"plain.txt\\sub", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, fs_->MakeFolder(At(c.path))) << c.path;
        const auto info = fs_->Stat(At(c.path));
        // No entry at all counts as "not a folder", as with "plain.txt\sub", whose parent is a
        // file.
        EXPECT_EQ(c.isFolderAfter, info && info->isFolder) << c.path;
    }
    EXPECT_TRUE(fs_->Stat(At("a\\b"))->isFolder);
}

TEST_P(FileSystemContract, StreamsWriteAppendUpdateAndSeek) {
    Write("log.txt", "hello");
    std::FILE* file = fs_->Open(At("LOG.TXT"), "a+b");
    ASSERT_NE(nullptr, file);
    std::fputs(" world", file);
    std::fseek(file, 0, SEEK_SET);
    std::fputs("!", file);  // append mode writes at the end wherever the position is
    std::fclose(file);
    EXPECT_EQ("hello world!", Read("log.txt"));

    file = fs_->Open(At("log.txt"), "r+b");
    ASSERT_NE(nullptr, file);
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(12, std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    std::fputc('J', file);
    // C requires a positioning call between writing and reading on an update stream. Moving by 0
    // meets that and stays at offset 1, right after the new 'J', so the next three bytes are
    // "ell".
    std::fseek(file, 0, SEEK_CUR);
    char rest[4] = {};
    EXPECT_EQ(3u, std::fread(rest, 1, 3, file));
    EXPECT_EQ(std::string("ell"), std::string(rest, 3));
    std::fclose(file);
    EXPECT_EQ("Jello world!", Read("log.txt"));

    file = fs_->Open(At("log.txt"), "wb");  // truncates
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    EXPECT_EQ(0u, fs_->Stat(At("log.txt"))->size);

    EXPECT_EQ(nullptr, fs_->Open(At("missing.txt"), "rb"));
    EXPECT_EQ(nullptr, fs_->Open(At("missing.txt"), "r+b"));
    EXPECT_EQ(nullptr, fs_->Open(At("no-folder\\new.txt"), "wb"));
    EXPECT_EQ(nullptr, fs_->Open(At(""), "rb"));  // a folder is no file
    EXPECT_FALSE(fs_->Exists(At("missing.txt")));
}

TEST_P(FileSystemContract, ReadBufferGivesTheFileBytes) {
    // The zero byte and 0xFF catch code that treats contents as a C string or takes a byte for end
    // of file. The length 4 is passed because the literal would otherwise end at the zero.
    Write("data.bin", std::string("a\0b\xff", 4));
    auto buffer = fs_->OpenRead(At("DATA.BIN"));
    ASSERT_NE(nullptr, buffer);
    char bytes[8];
    // Eight bytes are asked for and four returned: the end of the file shows as a short count.
    EXPECT_EQ(4, buffer->sgetn(bytes, sizeof bytes));
    EXPECT_EQ(std::string("a\0b\xff", 4), std::string(bytes, 4));
    EXPECT_EQ(nullptr, fs_->OpenRead(At("missing.bin")));
    EXPECT_EQ(nullptr, fs_->OpenRead(At("")));
}

TEST_P(FileSystemContract, MoveReplacesFilesAndCarriesFolders) {
    Write("old.sav", "new contents");
    Write("game.sav", "old contents");
    EXPECT_TRUE(fs_->Move(At("OLD.sav"), At("Game.SAV")));
    EXPECT_FALSE(fs_->Exists(At("old.sav")));
    EXPECT_EQ("new contents", Read("game.sav"));

    ASSERT_TRUE(fs_->MakeFolder(At("tree\\inner")));
    Write("tree\\inner\\leaf.txt", "leaf");
    EXPECT_TRUE(fs_->Move(At("TREE"), At("moved")));
    EXPECT_EQ("leaf", Read("moved\\inner\\leaf.txt"));

    // Only the spelling changes.
    EXPECT_TRUE(fs_->Move(At("game.sav"), At("Game.sav")));
    // Lookups ignore case, so only a listing can show that the stored spelling changed, and that
    // no second entry came of it.
    EXPECT_EQ((std::vector<std::string>{"Game.sav", "moved/"}), Names("*.*"));

    EXPECT_FALSE(fs_->Move(At("missing"), At("elsewhere")));
    EXPECT_FALSE(fs_->Move(At("moved"), At("Game.sav")));          // a folder cannot replace a file
    EXPECT_FALSE(fs_->Move(At("Game.sav"), At("nowhere\\x.sav")));  // no such folder
    // The file took part in two of the refused moves, once as target and once as source, and must
    // have survived both.
    EXPECT_EQ("new contents", Read("Game.sav"));
}

TEST_P(FileSystemContract, CopyOverwritesButNeverOntoItselfOrAFolder) {
    Write("a.txt", "first");
    Write("b.txt", "second, longer");
    EXPECT_TRUE(fs_->Copy(At("A.TXT"), At("B.txt")));
    EXPECT_EQ("first", Read("b.txt"));
    EXPECT_TRUE(fs_->Copy(At("a.txt"), At("c.txt")));
    EXPECT_EQ("first", Read("c.txt"));

    // Both names lead to the same file. Opening the target for writing would empty the source
    // before it was read, so the copy has to be refused beforehand.
    EXPECT_FALSE(fs_->Copy(At("a.txt"), At("A.txt")));
    EXPECT_EQ("first", Read("a.txt"));
    ASSERT_TRUE(fs_->MakeFolder(At("folder")));
    EXPECT_FALSE(fs_->Copy(At("a.txt"), At("folder")));
    EXPECT_FALSE(fs_->Copy(At("folder"), At("d.txt")));
    EXPECT_FALSE(fs_->Copy(At("missing"), At("d.txt")));
    // A refused copy must not leave an empty target behind either.
    EXPECT_FALSE(fs_->Exists(At("d.txt")));
}

TEST_P(FileSystemContract, RemoveFolderTakesOnlyEmptyFolders) {
    ASSERT_TRUE(fs_->MakeFolder(At("full\\empty")));
    Write("full\\file.txt", "x");
    EXPECT_FALSE(fs_->RemoveFolder(At("full")));
    EXPECT_FALSE(fs_->RemoveFolder(At("full\\file.txt")));
    EXPECT_TRUE(fs_->RemoveFolder(At("FULL\\Empty")));
    EXPECT_FALSE(fs_->Exists(At("full\\empty")));
    EXPECT_TRUE(fs_->Exists(At("full\\file.txt")));
}

TEST_P(FileSystemContract, RemoveFileTakesOnlyFiles) {
    ASSERT_TRUE(fs_->MakeFolder(At("folder")));
    Write("file.txt", "x");
    EXPECT_FALSE(fs_->RemoveFile(At("folder")));
    EXPECT_FALSE(fs_->RemoveFile(At("missing.txt")));
    EXPECT_TRUE(fs_->RemoveFile(At("FILE.TXT")));
    EXPECT_FALSE(fs_->Exists(At("file.txt")));
    EXPECT_TRUE(fs_->Exists(At("folder")));
}

TEST_P(FileSystemContract, WriteFileReplacingSwapsTheWholeFileOrNothing) {
    Write("keep.txt", "old");
    EXPECT_TRUE(plat::fs::WriteFileReplacing(*fs_, At("new.txt"), "first"));
    EXPECT_TRUE(plat::fs::WriteFileReplacing(*fs_, At("keep.txt"), "replaced"));
    EXPECT_EQ("first", Read("new.txt"));
    EXPECT_EQ("replaced", Read("keep.txt"));
    // The listing would also show a temporary file left next to the two results.
    EXPECT_EQ((std::vector<std::string>{"keep.txt", "new.txt"}), Names("*.*"));

    // Wraps the working file system and makes one step of a replacing write fail at a time:
    // creating the temporary file, filling it, moving it over the target. Whichever fails, the old
    // contents stay, the reason is reported and nothing extra remains in the folder.
    FailingFileSystem failing(*fs_);
    const std::pair<FailingFileSystem::Failure, const char*> failures[] = {
        {FailingFileSystem::Failure::Create, "Permission denied"},
        {FailingFileSystem::Failure::DiskFull, "No space left on device"},
        {FailingFileSystem::Failure::Move, "Read-only file system"}};
    for (const auto& [failure, expected] : failures) {
        failing.Fail(failure);
        std::string reason;
        EXPECT_FALSE(plat::fs::WriteFileReplacing(failing, At("keep.txt"), "lost", &reason));
        EXPECT_EQ(expected, reason);
        EXPECT_EQ("replaced", Read("keep.txt"));
        EXPECT_EQ((std::vector<std::string>{"keep.txt", "new.txt"}), Names("*.*")) << "a temporary file was left";
    }
}

// Two writers of one file each get a temporary file of their own, and
// whatever holds the name a fixed temporary name would have (another
// writer's file, a link to a file elsewhere) is left alone.
TEST_P(FileSystemContract, ReplacingWritersNeverShareOrFollowATemporaryName) {
    Write("save.dat.tmp", "another writer's half");
    Write("victim.txt", "untouched");

    plat::fs::ReplacingFile first(*fs_, At("save.dat"));
    plat::fs::ReplacingFile second(*fs_, At("save.dat"));
    ASSERT_NE(nullptr, first.File());
    ASSERT_NE(nullptr, second.File());
    std::fputs("first writer's whole file", first.File());
    std::fputs("second", second.File());
    // The writer opened last commits first. Each commit puts its own whole file in place, so the
    // later commit by the first writer wins, with no mixture of the two texts.
    EXPECT_TRUE(second.Commit());
    EXPECT_EQ("second", Read("save.dat"));
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ("first writer's whole file", Read("save.dat"));
    EXPECT_TRUE(plat::fs::WriteFileReplacing(*fs_, At("save.dat"), "third"));
    EXPECT_EQ("third", Read("save.dat"));
    EXPECT_EQ("another writer's half", Read("save.dat.tmp"));
    // Temporary names begin with a dot, so this pattern would list them, while "save.dat.tmp" does
    // not match.
    EXPECT_TRUE(Names(".*").empty()) << "a temporary file was left";

    if (!GetParam().onDisk) return;
    // Had the writer used the fixed name "linked.dat.tmp", its text would have gone through this
    // link into victim.txt.
    std::filesystem::create_symlink(fs_->Resolve(At("victim.txt")), fs_->Resolve(At("linked.dat.tmp")));
    EXPECT_TRUE(plat::fs::WriteFileReplacing(*fs_, At("linked.dat"), "written"));
    EXPECT_EQ("written", Read("linked.dat"));
    EXPECT_EQ("untouched", Read("victim.txt"));
}

// A writer killed mid-write leaves ".<name>.<pid>-<n>.tmp"; the next writer of that name removes
// such files of processes that are gone (99999999 is past any process id the system hands out),
// and of this process when none of its writers holds them, but never a running writer's, a file
// named otherwise, the file written, a link or a folder. The folder's sweep takes every name's.
TEST_P(FileSystemContract, AKilledWritersTemporaryFilesGoAndNothingElse) {
    const std::string self = std::to_string(::getpid());
    // A process that is gone, the same with the name in another case, and this very process with a
    // number that none of its live writers holds.
    const std::vector<std::string> stale = {".save.dat.99999999-0.tmp", ".SAVE.dat.99999999-7.tmp",
                                            ".save.dat." + self + "-4000000000.tmp"};
    // Near misses: process 1 is running, the next two lack a proper counter or process id, and the
    // rest differ in prefix, suffix or target name.
    const std::vector<std::string> kept = {".save.dat.1-0.tmp", ".save.dat.99999999-.tmp", ".save.dat.x9-1.tmp",
                                           ".save.dat.tmp", "save.dat.99999999-0.tmp", ".save.dat.99999999-0.tmp.old",
                                           ".save.dat.99999999-0", ".other.dat.99999999-0.tmp"};
    for (const std::string& name : stale) Write(name, "half a save");
    for (const std::string& name : kept) Write(name, "someone's");
    Write("save.dat", "the old save");
    plat::fs::ReplacingFile running(*fs_, At("save.dat"));
    ASSERT_NE(nullptr, running.File());
    // The planted "-4000000000" file matches this pattern too, so a count of one means it was
    // already removed when the running writer opened its own.
    EXPECT_EQ(Names(".save.dat." + self + "-*.tmp").size(), 1u) << "the running writer's own is kept";

    EXPECT_TRUE(plat::fs::WriteFileReplacing(*fs_, At("save.dat"), "the new save"));
    EXPECT_EQ("the new save", Read("save.dat"));
    for (const std::string& name : stale) EXPECT_EQ("<missing>", Read(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ("someone's", Read(name)) << name;
    EXPECT_TRUE(running.Commit()) << "the running writer's file was left to it";
    EXPECT_TRUE(Names(".save.dat." + self + "-*.tmp").empty());

    // Without a file name the sweep covers every target. The leftovers of save.dat went earlier,
    // so only the one of other.dat is counted.
    EXPECT_EQ(plat::fs::RemoveStaleTemporaries(*fs_, base_), 1) << "the other name's leftover";
    EXPECT_EQ("<missing>", Read(".other.dat.99999999-0.tmp"));
    EXPECT_EQ("someone's", Read(".save.dat.1-0.tmp"));

    if (!GetParam().onDisk) return;
    Write("victim.txt", "untouched");
    std::filesystem::create_symlink(fs_->Resolve(At("victim.txt")), fs_->Resolve(At(".save.dat.99999999-1.tmp")));
    ASSERT_TRUE(fs_->MakeFolder(At(".save.dat.99999999-2.tmp")));
    // Both entries have a stale name but neither is a regular file, so nothing is removed and the
    // count is 0.
    EXPECT_EQ(plat::fs::RemoveStaleTemporaries(*fs_, base_, "save.dat"), 0);
    EXPECT_EQ("untouched", Read(".save.dat.99999999-1.tmp")) << "the link stays, and what it leads to";
    EXPECT_TRUE(fs_->Stat(At(".save.dat.99999999-2.tmp")).has_value());
}

// A device or a pipe named where a file is expected is refused at once: a
// pipe without a writer would otherwise stall the program, a device never end.
TEST(PosixFileSystem, OpensRegularFilesOnlyAndNeverWaits) {
    const std::string folder = FreshTestFolder();
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    // Both ends held open here: an open that does wait for a peer returns at once, and fails the test.
    const int ends = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(ends, 0);
    plat::fs::PosixFileSystem files;
    for (const std::string& path : {pipe, std::string("/dev/zero"), std::string("/dev/null"), folder}) {
        // Reading and writing are both tried because a plain open of a pipe waits for the other
        // end in either direction. The write modes must not truncate or replace what is there.
        for (const char* mode : {"rb", "r+b", "wb", "ab"}) {
            std::FILE* opened = files.Open(path, mode);
            EXPECT_EQ(nullptr, opened) << path << " " << mode;
            if (opened) std::fclose(opened);
        }
        EXPECT_EQ(nullptr, files.OpenRead(path)) << path;
    }
    ::close(ends);
    // The refused "wb" and "ab" opens must not have put a regular file in the pipe's place.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST_P(FileSystemContract, ListMatchesWildcardsAndSortsIgnoringCase) {
    ASSERT_TRUE(fs_->MakeFolder(At("Dir\\Sub.xnt")));  // a folder that matches
    ASSERT_TRUE(fs_->MakeFolder(At("Dir\\other")));
    for (const char* name : {"b.xnt", "A.xnt", "c.txt", "README", "a.XNT.bak"}) Write(std::string("Dir\\") + name, "x");

    // The pattern has to match up to the end of the name, which leaves out "a.XNT.bak". Folders
    // are matched like files.
    EXPECT_EQ((std::vector<std::string>{"A.xnt", "b.xnt", "Sub.xnt/"}), Names("dir\\*.XNT"));
    // As on Windows, "*.*" takes names without a dot as well. Sorting by plain bytes would put
    // "README" and "Sub.xnt" before "a.XNT.bak".
    EXPECT_EQ((std::vector<std::string>{"A.xnt", "a.XNT.bak", "b.xnt", "c.txt", "other/", "README", "Sub.xnt/"}),
              Names("DIR/*.*"));
    EXPECT_EQ((std::vector<std::string>{"A.xnt"}), Names("dir\\a.xnt"));
    // A trailing ".*" also matches a name that has no extension.
    EXPECT_EQ((std::vector<std::string>{"README"}), Names("dir\\readme.*"));
    EXPECT_TRUE(Names("missing\\*.*").empty());
    // Listing below a file gives an empty result, the same as for a missing folder.
    EXPECT_TRUE(Names("dir\\c.txt\\*.*").empty());
}

TEST_P(FileSystemContract, TrashTakesFilesAndTrees) {
    ASSERT_TRUE(fs_->MakeFolder(At("tree\\inner")));
    Write("tree\\inner\\leaf.txt", "leaf");
    Write("single.txt", "x");
    EXPECT_TRUE(fs_->MoveToTrash(At("Single.TXT")));
    EXPECT_TRUE(fs_->MoveToTrash(At("TREE")));
    EXPECT_FALSE(fs_->Exists(At("single.txt")));
    EXPECT_FALSE(fs_->Exists(At("tree")));
    EXPECT_FALSE(fs_->MoveToTrash(At("missing.txt")));
}

// The resolver remembers folder contents; every change made through the layer
// must be visible to the next lookup in any spelling.
TEST_P(FileSystemContract, LookupsSeeEveryChangeMadeThroughTheLayer) {
    ASSERT_TRUE(fs_->MakeFolder(At("cache")));
    // This failed lookup comes first on purpose: it lets the resolver remember the folder as
    // empty, so the write that follows has to renew that memory for the next lookup to succeed.
    EXPECT_FALSE(fs_->Exists(At("CACHE\\Made.txt")));
    Write("cache\\made.txt", "x");
    EXPECT_TRUE(fs_->Exists(At("CACHE\\Made.txt")));

    EXPECT_TRUE(fs_->Move(At("cache\\made.txt"), At("cache\\renamed.txt")));
    // The old name was found just before the move, so a remembered entry would still answer here.
    EXPECT_FALSE(fs_->Exists(At("CACHE\\MADE.TXT")));
    EXPECT_TRUE(fs_->Exists(At("CACHE\\Renamed.TXT")));

    EXPECT_TRUE(fs_->Copy(At("cache\\renamed.txt"), At("cache\\copied.txt")));
    EXPECT_TRUE(fs_->Exists(At("Cache\\COPIED.txt")));

    EXPECT_TRUE(fs_->MakeFolder(At("cache\\sub")));
    EXPECT_TRUE(fs_->Stat(At("CACHE\\SUB"))->isFolder);
    EXPECT_TRUE(fs_->RemoveFolder(At("cache\\sub")));
    EXPECT_FALSE(fs_->Exists(At("CACHE\\SUB")));

    EXPECT_TRUE(fs_->MoveToTrash(At("cache\\copied.txt")));
    EXPECT_FALSE(fs_->Exists(At("CACHE\\Copied.txt")));
}

TEST_P(FileSystemContract, KnownFoldersExistOnceFound) {
    for (const auto which : {plat::fs::KnownFolder::User, plat::fs::KnownFolder::Common,
                             plat::fs::KnownFolder::SavedGames, plat::fs::KnownFolder::Documents}) {
        const auto path = fs_->FindKnownFolder(which);
        ASSERT_TRUE(path.has_value());
        // The path is handed back to the same file system, so it must be usable as returned and
        // the folder must exist by then.
        EXPECT_TRUE(fs_->Stat(*path)->isFolder) << *path;
    }
}

// Runs every TEST_P above once per backend. The factories are called in SetUp, so registering the
// tests creates no file system. The last argument ends the test names with "Posix" or "Memory" in
// place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, FileSystemContract,
                         testing::Values(Backend{"Posix", [] { return std::make_unique<plat::fs::PosixFileSystem>(); }, true},
                                         Backend{"Memory", [] { return std::make_unique<plat::fs::MemoryFileSystem>(); },
                                                 false}),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

TEST(CurrentFileSystem, IsRealFilesUnlessATestChoosesAnother) {
    FileSystem& real = plat::fs::Current();
    EXPECT_NE(nullptr, dynamic_cast<plat::fs::PosixFileSystem*>(&real));
    // Declared outside the block so that it outlives the scope that makes it current.
    plat::fs::MemoryFileSystem memory;
    {
        plat::fs::ScopedCurrent chosen(memory);
        EXPECT_EQ(&memory, &plat::fs::Current());
    }
    // Compared by address: leaving the scope must bring back the very same object, not just
    // another one for real files.
    EXPECT_EQ(&real, &plat::fs::Current());
}

}  // namespace
