/*
 * Moves real files and folders into trash folders and checks both halves of the result: the
 * content under "files" and the matching ".trashinfo" under "info". The fixture gives Trash two
 * functions of its own, a device lookup and an environment lookup, so a test decides through mnt_
 * and env_ which paths lie on another device and where the home trash is. Put then does the move,
 * and Get and InfoPath read back what arrived. Two tests do without the fixture: one calls
 * PercentEncode directly, the other uses a default constructed Trash with the real process
 * environment.
 */
#include "platform/posix/Trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

namespace stdfs = std::filesystem;

// Each test gets its own home and a folder "mnt" that the injected device
// lookup reports as a second device, so no real mount is needed.
class TrashTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const stdfs::path folder = stdfs::path(KESTRION_TEST_HOME) / "plat-trash" / info->name();
        stdfs::remove_all(folder);
        stdfs::create_directories(folder / "mnt");
        // canonical() fails on a missing path, so the folders are made first. With links resolved,
        // base_ agrees with the absolute path that a relative one yields from the working folder.
        base_ = stdfs::canonical(folder).string();
        mnt_  = base_ + "/mnt";
        env_  = {{"XDG_DATA_HOME", base_ + "/data"}, {"HOME", base_ + "/home"}};
    }

    // Both lambdas hold this and read the fixture when called, so the Trash must not outlive the
    // test, and a change to env_ counts from the next lookup on.
    plat::fs::Trash MakeTrash() {
        auto device = [this](const std::string& osPath) -> std::optional<uint64_t> {
            struct stat st;
            if (::lstat(osPath.c_str(), &st) != 0) return std::nullopt;
            // The slash in the prefix keeps a neighbour such as "mnt2" off the second device. The
            // condition covers both comparisons: the folder itself or anything below it gives 2,
            // the rest 1. A path that lstat cannot find has no device at all.
            return osPath == mnt_ || osPath.rfind(mnt_ + "/", 0) == 0 ? 2 : 1;
        };
        auto env = [this](const char* name) -> const char* {
            const auto found = env_.find(name);
            return found == env_.end() ? nullptr : found->second.c_str();
        };
        return plat::fs::Trash(device, env);
    }

    static void Put(const std::string& path, const std::string& bytes) {
        stdfs::create_directories(stdfs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The info file's Path= value, after checking the file's whole form.
    static std::string InfoPath(const std::string& infoFile) {
        // The match refers into text, which therefore has to be a named string that outlives it.
        // If the form does not fit, the check fails and an empty path is returned, so the caller's
        // comparison still runs.
        const std::string text = Get(infoFile);
        std::smatch       match;
        const std::regex  form("\\[Trash Info\\]\nPath=([^\n]*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
        EXPECT_TRUE(std::regex_match(text, match, form)) << text;
        return match.size() > 1 ? match[1].str() : std::string();
    }

    std::string                        base_, mnt_;
    std::map<std::string, std::string> env_;
};

TEST_F(TrashTest, HomeTrashTakesAFileWithItsInfo) {
    // The name holds a space and a percent sign to show that only the Path= value is encoded
    // ("%20" and "%25"), while the names under "files" and "info" stay as they were.
    const std::string file = base_ + "/docs/My Save%1.sav";
    Put(file, "save");
    ASSERT_TRUE(MakeTrash().Put(file));
    EXPECT_FALSE(stdfs::exists(file));
    const std::string trash = base_ + "/data/Trash";
    EXPECT_EQ("save", Get(trash + "/files/My Save%1.sav"));
    EXPECT_EQ(plat::fs::Trash::PercentEncode(file), InfoPath(trash + "/info/My Save%1.sav.trashinfo"));
    EXPECT_NE(std::string::npos, InfoPath(trash + "/info/My Save%1.sav.trashinfo").find("/My%20Save%251.sav"));
}

TEST_F(TrashTest, SameNamesGetNumberedAndKeepTheirOrigins) {
    Put(base_ + "/a/x.txt", "from a");
    Put(base_ + "/b/x.txt", "from b");
    ASSERT_TRUE(MakeTrash().Put(base_ + "/a/x.txt"));
    // A new Trash object takes the second file, so the number 2 has to come from what is already
    // on disk, not from a counter in memory. It follows the whole name, and the info file carries
    // the same number.
    ASSERT_TRUE(MakeTrash().Put(base_ + "/b/x.txt"));
    const std::string trash = base_ + "/data/Trash";
    EXPECT_EQ("from a", Get(trash + "/files/x.txt"));
    EXPECT_EQ("from b", Get(trash + "/files/x.txt.2"));
    EXPECT_EQ(base_ + "/b/x.txt", InfoPath(trash + "/info/x.txt.2.trashinfo"));
}

TEST_F(TrashTest, FoldersGoWholeAndRelativePathsBecomeAbsolute) {
    Put(base_ + "/tree/inner/leaf.txt", "leaf");
    const stdfs::path previous = stdfs::current_path();
    stdfs::current_path(base_);
    // The slash at the end must not leave an empty name: the entry is called "tree". The old
    // working folder is back before the first ASSERT can end the test.
    const bool put = MakeTrash().Put("tree/");
    stdfs::current_path(previous);
    ASSERT_TRUE(put);
    EXPECT_FALSE(stdfs::exists(base_ + "/tree"));
    EXPECT_EQ("leaf", Get(base_ + "/data/Trash/files/tree/inner/leaf.txt"));
    EXPECT_EQ(base_ + "/tree", InfoPath(base_ + "/data/Trash/info/tree.trashinfo"));
}

TEST_F(TrashTest, HomeTrashFallsBackToHomeWhenXdgDataIsUnset) {
    env_.erase("XDG_DATA_HOME");
    Put(base_ + "/f.txt", "x");
    ASSERT_TRUE(MakeTrash().Put(base_ + "/f.txt"));
    EXPECT_TRUE(stdfs::exists(base_ + "/home/.local/share/Trash/files/f.txt"));
}

TEST_F(TrashTest, OtherDeviceUsesTheTrashAtTheTopOfItsMount) {
    const std::string uid = std::to_string(::getuid());
    Put(mnt_ + "/games/old.sav", "old");
    ASSERT_TRUE(MakeTrash().Put(mnt_ + "/games/old.sav"));
    // No "/.Trash" exists on this mount, so the user's own folder, with the user id in its name,
    // is made at the top.
    const std::string trash = mnt_ + "/.Trash-" + uid;
    EXPECT_EQ("old", Get(trash + "/files/old.sav"));
    EXPECT_EQ("games/old.sav", InfoPath(trash + "/info/old.sav.trashinfo"));  // relative to the top
    EXPECT_FALSE(stdfs::exists(base_ + "/data/Trash/files/old.sav"));

    struct stat st;
    ASSERT_EQ(0, ::lstat(trash.c_str(), &st));
    // Only the owner may enter the new trash folder.
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(TrashTest, SharedTrashCountsOnlyWithTheStickyBit) {
    const std::string uid = std::to_string(::getuid());
    stdfs::create_directories(mnt_ + "/.Trash");
    Put(mnt_ + "/first.txt", "1");
    ASSERT_TRUE(MakeTrash().Put(mnt_ + "/first.txt"));
    EXPECT_TRUE(stdfs::exists(mnt_ + "/.Trash-" + uid + "/files/first.txt"));

    ::chmod((mnt_ + "/.Trash").c_str(), 01777);
    // The mode 01777 set above includes the sticky bit, so the same folder that was passed over
    // for the first file now takes the second, in a subfolder named by user id.
    Put(mnt_ + "/second.txt", "2");
    ASSERT_TRUE(MakeTrash().Put(mnt_ + "/second.txt"));
    EXPECT_TRUE(stdfs::exists(mnt_ + "/.Trash/" + uid + "/files/second.txt"));
    EXPECT_EQ("second.txt", InfoPath(mnt_ + "/.Trash/" + uid + "/info/second.txt.trashinfo"));
}

TEST_F(TrashTest, FailsAndKeepsTheFileWhenNoTrashCanTakeIt) {
    // A file where the mount's trash folder should be, and no shared trash.
    Put(mnt_ + "/.Trash-" + std::to_string(::getuid()), "in the way");
    Put(mnt_ + "/keep.txt", "keep");
    // The home trash lies on the other device and does not step in; the call fails and the file
    // keeps its place and content.
    EXPECT_FALSE(MakeTrash().Put(mnt_ + "/keep.txt"));
    EXPECT_EQ("keep", Get(mnt_ + "/keep.txt"));

    EXPECT_FALSE(MakeTrash().Put(base_ + "/missing.txt"));
    EXPECT_FALSE(MakeTrash().Put("."));
}

TEST(TrashInfoPath, PercentEncodesAllButUnreservedBytesAndSlashes) {
    // Encoding goes byte by byte: the two UTF-8 bytes of one letter, C3 BC, become "%C3%BC".
    EXPECT_EQ("/a%20b/%C3%BC%25x_y-z.~/%3F%23%5C", plat::fs::Trash::PercentEncode("/a b/\xC3\xBC%x_y-z.~/?#\\"));
}

// The real lookup and environment: the test process points XDG_DATA_HOME into the build tree.
TEST(TrashDefaults, UseTheProcessHomeTrash) {
    // The process id keeps the name unique. This trash outlives the run, and a name already there
    // would be stored under a number, where the check below would not look.
    const std::string name = "default-trash-" + std::to_string(::getpid()) + ".txt";
    const stdfs::path file = stdfs::path(KESTRION_TEST_HOME) / "plat-trash" / name;
    stdfs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    ASSERT_TRUE(plat::fs::Trash().Put(file.string()));
    const stdfs::path trashed = stdfs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files" / name;
    EXPECT_TRUE(stdfs::exists(trashed));
    stdfs::remove(trashed);
    stdfs::remove(stdfs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "info" / (name + ".trashinfo"));
}

}  // namespace
