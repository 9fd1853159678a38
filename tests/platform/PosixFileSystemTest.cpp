// Behaviour of real files that the in-memory tree has no counterpart for:
// case variants side by side, times, the working folder, links, devices.

#include "platform/posix/PosixFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "UnwritableFolder.h"
#include "platform/posix/FileTransfer.h"

namespace {

namespace stdfs = std::filesystem;

// Each test works in a folder of its own, named after the test and emptied beforehand. Put, Get
// and std::filesystem prepare and check the files, so what fs_ reports is compared with an
// independent view of the disk. fs_ is default constructed; tests that need other environment
// values build their own PosixFileSystem.
class PosixFileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Leftovers of an earlier run have to go first: some tests count every entry of a folder.
        // Nothing is removed afterwards, so the files of the last run stay on disk.
        base_ = stdfs::path(KESTRION_TEST_HOME) / "plat-posix" / info->name();
        stdfs::remove_all(base_);
        stdfs::create_directories(base_);
    }

    // Only joins; a backslash in the argument is an ordinary character to std::filesystem here and
    // reaches fs_ unchanged. That is how the tests pass paths such as "DIR\\FILE.BIN".
    std::string At(const std::string& relative) const { return (base_ / relative).string(); }

    // Makes missing parent folders and replaces an existing file. The stream is a temporary,
    // closed at the end of its statement, so the bytes are in the file before the next call looks
    // at it.
    void Put(const std::string& relative, const std::string& bytes) {
        stdfs::create_directories((base_ / relative).parent_path());
        std::ofstream(base_ / relative, std::ios::binary) << bytes;
    }

    // A missing file reads as an empty string, so comparing with non-empty bytes also proves that
    // the file exists.
    std::string Get(const std::string& relative) {
        std::ifstream in(base_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    stdfs::path              base_;
    plat::fs::PosixFileSystem fs_;
};

// Needs a case-sensitive file system, or the three files would fall together. Every path part is
// matched by itself: an exact name first, otherwise the first variant in byte order. For "DATA"
// that is "Data" before "data", as 'D' is 0x44 and 'd' 0x64; inside it "FILE.txt" then finds
// "File.txt" before "file.txt".
TEST_F(PosixFileSystemTest, ExactNameWinsAmongCaseVariants) {
    Put("Data/File.txt", "upper");
    Put("Data/file.txt", "lower");
    Put("data/file.txt", "other folder");
    const struct {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"Data\\file.txt", "Data/file.txt"},
        {"Data\\File.txt", "Data/File.txt"},
        {"Data\\FILE.TXT", "Data/File.txt"},  // neither exact: the first in byte order
        {"DATA\\FILE.txt", "Data/File.txt"},
        {"data\\file.TXT", "data/file.txt"},  // the exact folder wins over "Data"
        {"data\\New.txt", "data/New.txt"},    // names that match nothing stay as given
    };
    for (const auto& c : cases) EXPECT_EQ(At(c.resolved), fs_.Resolve(At(c.path))) << c.path;
}

TEST_F(PosixFileSystemTest, ReportsLastWriteTimesInSecondsSince1970) {
    Put("dir/file.bin", "12345");
    const timespec times[2] = {{1234567890, 0}, {1234567890, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, At("dir/file.bin").c_str(), times, 0));
    // The folder is stamped after the file was put into it, since making an entry changes the
    // folder's own time.
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, At("dir").c_str(), times, 0));

    const auto file = fs_.Stat(At("DIR\\FILE.BIN"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(1234567890, file->modified);
    EXPECT_EQ(5u, file->size);
    EXPECT_EQ(1234567890, fs_.Stat(At("Dir"))->modified);
    const auto listed = fs_.List(At("dir\\*.*"));
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(1234567890, listed[0].modified);
}

TEST_F(PosixFileSystemTest, ResolvesRelativePathsFromTheWorkingFolder) {
    Put("Game/Resources/Unit.xnt", "unit");
    Put("Shared/Common.txt", "common");
    const stdfs::path previous = stdfs::current_path();
    // The working folder belongs to the whole process. Results are therefore collected first and
    // the old folder is restored before any check, because a failing ASSERT leaves the test at
    // once.
    stdfs::current_path(base_ / "Game");
    const bool unit   = fs_.Exists("resources\\UNIT.xnt");
    const bool common = fs_.Exists("..\\shared\\common.TXT");
    const auto listed = fs_.List("RESOURCES\\*.xnt");
    stdfs::current_path(previous);

    EXPECT_TRUE(unit);
    EXPECT_TRUE(common);
    ASSERT_EQ(1u, listed.size());
    // The listing gives the name as spelled on disk, not as spelled in the pattern.
    EXPECT_EQ("Unit.xnt", listed[0].name);
}

TEST_F(PosixFileSystemTest, ListsLinksAsWhatTheyPointTo) {
    Put("real/inside.txt", "x");
    stdfs::create_directory_symlink(base_ / "real", base_ / "linked");
    stdfs::create_symlink(base_ / "gone", base_ / "dangling");
    const auto listed = fs_.List(At("*.*"));
    // The checks by index rely on sorted names: dangling, linked, real. A link without a target is
    // still listed, although Exists denies it further down.
    ASSERT_EQ(3u, listed.size());
    EXPECT_EQ("dangling", listed[0].name);
    EXPECT_FALSE(listed[0].isFolder);
    EXPECT_TRUE(listed[0].isLink);
    EXPECT_EQ("linked", listed[1].name);
    EXPECT_TRUE(listed[1].isFolder);
    EXPECT_TRUE(listed[1].isLink);
    EXPECT_FALSE(listed[2].isLink);
    EXPECT_TRUE(fs_.Exists(At("LINKED\\inside.txt")));
    EXPECT_FALSE(fs_.Exists(At("dangling")));  // Stat follows links
    EXPECT_TRUE(fs_.Stat(At("linked"))->isLink);
    EXPECT_FALSE(fs_.Stat(At("real"))->isLink);
}

TEST_F(PosixFileSystemTest, RealPathsFollowEveryLink) {
    Put("real/inside.txt", "x");
    stdfs::create_directory_symlink(base_ / "real", base_ / "linked");
    // This target is relative, so it counts from the folder that holds the link, not from the
    // working folder.
    stdfs::create_symlink("real/inside.txt", base_ / "file-link");
    stdfs::create_symlink(base_ / "gone", base_ / "dangling");
    // The expected path is made canonical as well, because the build tree itself may be reached
    // through a link.
    const std::string inside = stdfs::canonical(base_ / "real" / "inside.txt").string();
    EXPECT_EQ(inside, fs_.RealPath(At("LINKED\\inside.txt")));
    EXPECT_EQ(inside, fs_.RealPath(At("file-link")));
    EXPECT_FALSE(fs_.RealPath(At("dangling")).has_value());
}

TEST_F(PosixFileSystemTest, RemoveLinkTakesTheLinkAndLeavesItsTarget) {
    Put("real/inside.txt", "x");
    stdfs::create_directory_symlink(base_ / "real", base_ / "linked");
    stdfs::create_symlink(base_ / "gone", base_ / "dangling");

    EXPECT_FALSE(fs_.RemoveLink(At("real")));  // a folder, not a link
    EXPECT_FALSE(fs_.RemoveLink(At("real/inside.txt")));
    EXPECT_FALSE(fs_.RemoveLink(At("missing")));
    EXPECT_TRUE(fs_.RemoveLink(At("LINKED")));
    EXPECT_TRUE(fs_.RemoveLink(At("dangling")));
    // is_symlink looks at the link itself. A check with exists() would prove nothing for
    // "dangling", which has no target and so reads as missing even while the link is there.
    EXPECT_FALSE(stdfs::is_symlink(base_ / "linked"));
    EXPECT_FALSE(stdfs::is_symlink(base_ / "dangling"));
    EXPECT_EQ("x", Get("real/inside.txt"));
}

// Renames across devices fall back to this; no second device is needed to run it.
TEST_F(PosixFileSystemTest, MoveByCopyReplacesTargetThenRemovesSource) {
    Put("from/save.sav", "fresh");
    // The old text is longer on purpose: writing over it without truncating would leave "fresh and
    // longer".
    Put("to/save.sav", "stale and longer");
    ::chmod(At("from/save.sav").c_str(), 0640);
    EXPECT_TRUE(plat::fs::MoveByCopy(At("from/save.sav"), At("to/save.sav")));
    EXPECT_FALSE(stdfs::exists(base_ / "from/save.sav"));
    EXPECT_EQ("fresh", Get("to/save.sav"));
    EXPECT_EQ(stdfs::perms(0640), stdfs::status(base_ / "to/save.sav").permissions());
    EXPECT_EQ(1, std::distance(stdfs::directory_iterator(base_ / "to"), stdfs::directory_iterator()))
        << "no temporary file left behind";

    stdfs::create_directories(base_ / "folder/inner");
    // Folders are refused and stay where they are, and a missing source must not cost the target
    // its content.
    EXPECT_FALSE(plat::fs::MoveByCopy(At("folder"), At("to/folder")));
    EXPECT_TRUE(stdfs::exists(base_ / "folder/inner"));
    EXPECT_FALSE(plat::fs::MoveByCopy(At("missing"), At("to/save.sav")));
    EXPECT_EQ("fresh", Get("to/save.sav"));
}

// Each folder takes another way through the lookup. User has its own variable and is made with its
// parents; Common has none here and becomes "common" below XDG_DATA_HOME; SavedGames points at a
// plain file; Documents needs HOME, which the map lacks.
TEST_F(PosixFileSystemTest, KnownFoldersAreCreatedOrReportedMissing) {
    Put("blocked", "a file where a folder should be");
    std::map<std::string, std::string> env = {
        {"KESTRION_USER_DIR", At("user/deep")},
        {"KESTRION_SAVES_DIR", At("blocked")},
        {"XDG_DATA_HOME", At("data")},
    };
    // The lambda returns pointers into env, so the map has to outlive fs and keep its strings
    // unchanged while fs is in use.
    plat::fs::PosixFileSystem fs(plat::fs::Trash(), [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });

    EXPECT_EQ(At("user/deep"), fs.FindKnownFolder(plat::fs::KnownFolder::User));
    EXPECT_TRUE(stdfs::is_directory(base_ / "user/deep"));
    EXPECT_EQ(At("data") + "/common", fs.FindKnownFolder(plat::fs::KnownFolder::Common));
    EXPECT_TRUE(stdfs::is_directory(base_ / "data/common"));
    plat::fs::FolderError error;
    EXPECT_EQ(std::nullopt, fs.FindKnownFolder(plat::fs::KnownFolder::SavedGames, &error));
    EXPECT_EQ("'" + At("blocked") + "': Not a directory", error.Describe());
    // The same error object is used again, so the second failure must replace the first one's
    // text.
    EXPECT_EQ(std::nullopt, fs.FindKnownFolder(plat::fs::KnownFolder::Documents, &error));
    EXPECT_EQ("HOME is not set", error.Describe());
}

// The folder named is the one the system refused, with the system's reason,
// not the folder asked for.
TEST_F(PosixFileSystemTest, AFolderThatCannotBeMadeIsNamedWithTheSystemsReason) {
    const auto unwritable = testsupport::FindUnwritableFolder(base_);
    if (!unwritable) GTEST_SKIP() << "this process may make folders anywhere";
    plat::fs::FolderError error;
    // Two missing levels are asked for. Creation stops at the upper one, so error.folder ends in
    // one "Kestrion", not two.
    EXPECT_FALSE(fs_.MakeFolder(unwritable->path + "/Kestrion/Kestrion", &error));
    EXPECT_EQ(unwritable->path + "/Kestrion", error.folder);
    EXPECT_EQ(unwritable->reason, error.reason.message());

    // Without KESTRION_USER_DIR the User folder is looked for under XDG_CONFIG_HOME. That folder
    // is itself missing and cannot be made, so it is the one named.
    const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", unwritable->path + "/config"}};
    plat::fs::PosixFileSystem fs(plat::fs::Trash(), [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(std::nullopt, fs.FindKnownFolder(plat::fs::KnownFolder::User, &error));
    EXPECT_EQ("'" + unwritable->path + "/config': " + unwritable->reason, error.Describe());
}

}  // namespace
