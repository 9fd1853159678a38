// What data files reach through the file manager over the disk: the files
// they name (confined to the mounted folders, regular files of bounded size)
// and the listings of their folders, which never follow a link to a folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "DiskTestFolder.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3IStream.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// The game's own disk system, rooted at the working folder, which is the test's folder.
class RV3DataFolderTest : public DiskTestFolder {
protected:
    void SetUp() override {
        DiskTestFolder::SetUp();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        m_files.Mount(std::make_unique<RV3Win32FileSystem>(L""), 0);
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    // The file's content, or the message that refused it.
    std::string Read(const std::wstring& path, uint64_t limit = RV3FileManager::kMaxNamedFileBytes) {
        try {
            return m_files.ReadNamedFile(path, limit);
        } catch (const RV3Exception& error) {
            return error.NarrowMessage();
        }
    }

    RV3AppStrings         m_strings;
    RV3FileManager        m_files{&m_strings};
    std::filesystem::path m_previous;
};

TEST_F(RV3DataFolderTest, NamedFilesAreRegularFilesInsideTheFoldersAndOfBoundedSize) {
    Put("rules/a.xml", "<a/>");
    Put("secret.txt", "root:x:0:0");
    std::filesystem::create_symlink("/dev/zero", m_folder / "rules" / "zero.xml");
    ASSERT_EQ(0, ::mkfifo(PathOf("rules/pipe.xml").c_str(), 0600));
    const std::string outside =
        "' cannot be read: a data file may name only a relative path inside the game's folders, without \"..\".";
    const struct {
        std::wstring path;
        std::string  answer;
    } cases[] = {
        {L"rules\\A.XML", "<a/>"},
        {L"./rules/../rules/a.xml", "The file './rules/../rules/a.xml" + outside},
        {WidePathOf("secret.txt"), "The file '" + PathOf("secret.txt") + outside},
        {L"\\secret.txt", "The file '\\secret.txt" + outside},
        {L"C:secret.txt", "The file 'C:secret.txt" + outside},
        {L"~/secret.txt", "The file '~/secret.txt" + outside},
        {std::wstring(L"..\0/secret.txt", 14), std::string("The file '..\0/secret.txt", 24) + outside},
        {L"", "The file '" + outside},
        {L"rules/zero.xml", "The file 'rules/zero.xml' is not a file in the game's folders."},
        {L"rules/pipe.xml", "The file 'rules/pipe.xml' is not a file in the game's folders."},
        {L"rules", "The file 'rules' is not a file in the game's folders."},
        {L"rules/none.xml", "The file 'rules/none.xml' is not a file in the game's folders."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.answer, Read(c.path)) << ToUTF8(c.path);

    EXPECT_EQ("<a/>", Read(L"rules/a.xml", 4));
    EXPECT_EQ("The file 'rules/a.xml' holds more than the 3 bytes a file named by a data file may hold.",
              Read(L"rules/a.xml", 3));

    EXPECT_TRUE(m_files.NamedFileExists(L"RULES/a.xml"));
    EXPECT_TRUE(m_files.NamedFileExists(L"rules"));
    EXPECT_FALSE(m_files.NamedFileExists(WidePathOf("secret.txt")));
    EXPECT_FALSE(m_files.NamedFileExists(L"rules/../secret.txt"));
}

// A path spelt inside the folders may still lead out through a symbolic link (a mod's script that
// loads "evil.gsc", a link to a system file); a named file is judged by where it really is,
// inside the folder of the system that has it.
TEST_F(RV3DataFolderTest, NamedFilesAreJudgedByWhereTheyReallyAre) {
    namespace fs = std::filesystem;
    const fs::path outside = m_folder.parent_path() / (m_folder.filename().string() + ".outside");
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "root:x:0:0";
    Put("top.xml", "<top/>");
    Put("rules/a.xml", "<a/>");
    Put("rules/deeper/b.xml", "<b/>");
    fs::create_symlink(outside / "secret.txt", m_folder / "rules" / "evil.gsc");
    fs::create_symlink("../../" + outside.filename().string() + "/secret.txt", m_folder / "rules" / "relative.gsc");
    fs::create_directory_symlink(outside, m_folder / "mods");
    fs::create_symlink("deeper/b.xml", m_folder / "rules" / "inside.xml");
    fs::create_symlink("../a.xml", m_folder / "rules" / "deeper" / "up.xml");
    fs::create_symlink("../top.xml", m_folder / "rules" / "top.xml");

    const std::string refused = "' is not a file in the game's folders.";
    const struct {
        std::wstring path;
        std::string  answer;
    } cases[] = {
        {L"rules/evil.gsc", "The file 'rules/evil.gsc" + refused},
        {L"rules\\relative.gsc", "The file 'rules\\relative.gsc" + refused},
        {L"mods/secret.txt", "The file 'mods/secret.txt" + refused},
        {L"rules/inside.xml", "<b/>"},
        {L"rules/deeper/up.xml", "<a/>"},
        {L"rules/top.xml", "<top/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.answer, Read(c.path)) << ToUTF8(c.path);
    EXPECT_FALSE(m_files.NamedFileExists(L"rules/evil.gsc"));
    EXPECT_FALSE(m_files.NamedFileExists(L"mods"));
    EXPECT_FALSE(m_files.NamedFileExists(L"mods/secret.txt"));
    EXPECT_TRUE(m_files.NamedFileExists(L"rules/inside.xml"));

    // A system rooted at "rules": the link to the working folder's top.xml leads out of it.
    RV3FileManager rooted{&m_strings};
    rooted.Mount(std::make_unique<RV3Win32FileSystem>(WidePathOf("rules")), 0);
    EXPECT_EQ("<a/>", rooted.ReadNamedFile(L"deeper/up.xml"));
    EXPECT_TRUE(rooted.NamedFileExists(L"inside.xml"));
    EXPECT_FALSE(rooted.NamedFileExists(L"top.xml"));
    EXPECT_FALSE(rooted.NamedFileExists(L"evil.gsc"));
    try {
        rooted.ReadNamedFile(L"top.xml");
        ADD_FAILURE() << "a link out of the root was read";
    } catch (const RV3Exception& error) {
        EXPECT_EQ("The file 'top.xml" + refused, error.NarrowMessage());
    }
    fs::remove_all(outside);
}

// The start-up readers (the entity files, the map, the campaign, the sound and string tables)
// open by the file manager's Open and OpenStream: a link that leads out of the folders is no file
// of them there either, while one that stays inside opens, and files are still made.
TEST_F(RV3DataFolderTest, EveryOpenIsJudgedByWhereTheFileReallyIs) {
    namespace fs = std::filesystem;
    const fs::path outside = m_folder.parent_path() / (m_folder.filename().string() + ".outside");
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "root:x:0:0";
    Put("resources/data/globals.xnt", "<globals/>");
    fs::create_symlink(outside / "secret.txt", m_folder / "resources" / "data" / "units.xnt");
    fs::create_directory_symlink(outside, m_folder / "resources" / "maps");
    fs::create_symlink("globals.xnt", m_folder / "resources" / "data" / "linked.xnt");

    const auto opened = [&](const std::wstring& path, int mode) {
        std::unique_ptr<RV3File> file = m_files.Open(RV3FileReference(path), mode);
        if (file) file->Close();
        return file != nullptr;
    };
    const auto streamed = [&](const std::wstring& path) {
        RV3IStream stream;
        m_files.OpenStream(stream, RV3FileReference(path));
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    };
    for (const wchar_t* path : {L"resources\\data\\units.xnt", L"resources/maps/secret.txt"}) {
        SCOPED_TRACE(ToUTF8(path));
        EXPECT_FALSE(opened(path, RV3_FILE_READ | RV3_FILE_BINARY));
        EXPECT_FALSE(opened(path, RV3_FILE_READ | RV3_FILE_WRITE));
        EXPECT_FALSE(opened(path, RV3_FILE_WRITE));
        EXPECT_EQ("", streamed(path));
    }
    std::ifstream kept(outside / "secret.txt");
    EXPECT_EQ("root:x:0:0", std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()))
        << "a write through the link changed the file";
    EXPECT_TRUE(opened(L"resources/data/linked.xnt", RV3_FILE_READ));
    EXPECT_EQ("<globals/>", streamed(L"resources/data/linked.xnt"));
    EXPECT_TRUE(opened(L"resources/data/new.xnt", RV3_FILE_WRITE));
    EXPECT_TRUE(fs::exists(m_folder / "resources" / "data" / "new.xnt"));
    // The player's folders, by the absolute paths the program gives, are outside and open.
    EXPECT_TRUE(opened(ToWide((outside / "secret.txt").string()), RV3_FILE_READ));
    fs::remove_all(outside);
}

// Where nothing is yet, a file opened for writing is made where the path really leads: never
// through a folder linked out, nor through a link to nothing, which the system would follow to
// make its target wherever it points. A reader that got no file learns why from the manager.
TEST_F(RV3DataFolderTest, WritesAreMadeOnlyInsideAndEveryRefusalSaysWhy) {
    namespace fs = std::filesystem;
    const fs::path outside = m_folder.parent_path() / (m_folder.filename().string() + ".outside");
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "root:x:0:0";
    Put("resources/data/globals.xnt", "<globals/>");
    fs::create_symlink(outside / "secret.txt", m_folder / "resources" / "data" / "units.xnt");
    fs::create_symlink(outside / "made.txt", m_folder / "resources" / "data" / "dangling.xnt");
    fs::create_directory_symlink(outside, m_folder / "resources" / "maps");
    fs::create_directory_symlink(outside / "gone", m_folder / "resources" / "gone");
    fs::create_symlink("globals.xnt", m_folder / "resources" / "data" / "linked.xnt");
    fs::create_directory_symlink("data", m_folder / "resources" / "alias");

    const std::string out = "leads outside the game's folders";
    const std::string nothing = "is a link to nothing";
    const struct {
        const wchar_t* path;
        std::string    refusal;  // empty: the file may be made
    } cases[] = {
        {L"resources/data/units.xnt", out},
        {L"resources/data/dangling.xnt", nothing},
        {L"resources/maps/new.map", out},
        {L"resources/maps/sub/new.map", out},
        {L"resources/gone/new.map", nothing},
        {L"resources/data/new.xnt", ""},
        {L"resources/made/sub/new.xnt", ""},
        {L"resources/alias/new.xnt", ""},
        {L"resources/data/linked.xnt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.path));
        EXPECT_EQ(c.refusal, m_files.Refusal(RV3FileReference(c.path)));
        std::unique_ptr<RV3File> file = m_files.Open(RV3FileReference(c.path), RV3_FILE_WRITE | RV3_FILE_BINARY);
        EXPECT_EQ(c.refusal.empty(), file != nullptr);
        if (file) file->Close();
    }
    std::vector<std::string> made;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(outside))
        made.push_back(entry.path().lexically_relative(outside).string());
    EXPECT_EQ(std::vector<std::string>{"secret.txt"}, made) << "a write went outside";
    EXPECT_EQ("root:x:0:0", Get("../" + outside.filename().string() + "/secret.txt"));
    EXPECT_TRUE(fs::is_regular_file(m_folder / "resources" / "made" / "sub" / "new.xnt"));
    EXPECT_TRUE(fs::is_regular_file(m_folder / "resources" / "data" / "new.xnt"));
    // A file simply not there is no refusal: the reader says it is missing.
    EXPECT_EQ("", m_files.Refusal(RV3FileReference(L"resources/data/none.xnt")));
    fs::remove_all(outside);
}

// A link inside an entity folder that leads back up the tree would make a
// recursive listing go round for ever; links to folders are not entered.
TEST_F(RV3DataFolderTest, RecursiveListingsDoNotFollowLinksToFolders) {
    Put("ents/a.xnt", "");
    Put("ents/sub/b.xnt", "");
    Put("elsewhere/c.xnt", "");
    std::filesystem::create_directory_symlink(".", m_folder / "ents" / "sub" / "loop");
    std::filesystem::create_directory_symlink("../elsewhere", m_folder / "ents" / "out");
    std::filesystem::create_symlink("a.xnt", m_folder / "ents" / "linked.xnt");

    std::list<RV3FileReference> found;
    m_files.FindFiles(L"ents\\*.xnt", L"", true, found);
    std::vector<std::wstring> paths;
    for (const RV3FileReference& reference : found) paths.push_back(reference.path);
    EXPECT_EQ((std::vector<std::wstring>{L"ents\\sub\\b.xnt", L"ents\\a.xnt", L"ents\\linked.xnt"}), paths);
}

}  // namespace
