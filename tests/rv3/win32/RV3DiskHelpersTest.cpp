/*
 * Checks the free functions that split a command line, turn program arguments into wide strings,
 * trim paths, look up a name in a folder and remove folder trees. The first tests are tables of
 * input and expected output that touch no disk. Those on the DiskTestFolder fixture build a small
 * tree, call a helper and then look at what is left on disk, switching between the narrow and wide
 * forms of the helpers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DiskTestFolder.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/win32/RV3DiskHelpers.h"

namespace {

namespace stdfs = std::filesystem;

using Items = std::vector<std::string>;

TEST(RV3DiskHelpers, SplitCommandLineTakesTheProgramPathThenSpaceSeparatedItems) {
    struct Case {
        const char* line;
        Items       items;
    };
    // A quote opens a quoted item just at the item's start: a"b keeps its quote, while "a""b"
    // gives a and b because the closing quote ends the first item without a space. An unclosed
    // quote runs to the end of the line, and a lone quote there adds no item, although a closed
    // empty pair adds an empty one. Inside the program path, quotes are dropped.
    const Case cases[] = {
        {"", {}},
        {"Kestrion.exe", {"Kestrion.exe"}},
        {"\"C:\\Program Files\\Kestrion\\Kestrion.exe\" -window \"my save.sav\" x",
         {"C:\\Program Files\\Kestrion\\Kestrion.exe", "-window", "my save.sav", "x"}},
        // Unquoted, the path runs over spaces up to the first space after its first ".".
        {"C:\\Program Files\\Kestrion\\Kestrion.exe -window", {"C:\\Program Files\\Kestrion\\Kestrion.exe", "-window"}},
        {"C:\\\"My Games\"\\Kestrion.exe -w", {"C:\\My Games\\Kestrion.exe", "-w"}},
        // Quoted, a "." in a folder name does not end it.
        {"\"C:\\Games\\Kestrion v1.2\\Kestrion.exe\" -w", {"C:\\Games\\Kestrion v1.2\\Kestrion.exe", "-w"}},
        {"\"\" -w", {"", "-w"}},
        {"k.exe  a   b ", {"k.exe", "a", "b"}},
        {"k.exe \"\" a", {"k.exe", "", "a"}},
        {"k.exe \"a\"\"b\"", {"k.exe", "a", "b"}},
        {"k.exe a\"b", {"k.exe", "a\"b"}},
        {"k.exe \"a b", {"k.exe", "a b"}},
        {"k.exe \"", {"k.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Items items;
        SplitCommandLine(c.line, items);
        EXPECT_EQ(c.items, items);
    }

    // Items are appended, so a caller that wants a fresh list must pass an empty one.
    Items items{"kept"};
    SplitCommandLine("k.exe a", items);
    EXPECT_EQ((Items{"kept", "k.exe", "a"}), items);
}

TEST(RV3DiskHelpers, ProgramArgumentsThatAreNotUtf8AreRefusedByTheirPosition) {
    // The refused bytes are a stray FF, an overlong form (C0 AF), an encoded surrogate (ED A0 80),
    // a sequence cut short (E2 82) and a lone E9. F0 9F 8F 9B is U+1F3DB, which needs two UTF-16
    // units: 0x1F3DB - 0x10000 = 0xF3DB, whose upper ten bits give D83C and lower ten DFDB.
    const struct {
        std::vector<const char*> argv;
        bool                     read;
        std::wstring             refusal;
        std::wstring             last;  // the wide form of the last argument read
    } cases[] = {
        {{"kestrion", "-windowed"}, true, L"", L"-windowed"},
        {{"kestrion", "k\xc3\xa9strion"}, true, L"", L"k\u00e9strion"},
        {{"kestrion", "\xf0\x9f\x8f\x9b"}, true, L"", std::wstring{wchar_t(0xD83C), wchar_t(0xDFDB)}},
        {{"kestrion", "-windowed", "bad\xffname"}, false, L"Argument 2 of the command line is not valid UTF-8.", L"-windowed"},
        {{"kestrion", "\xc0\xaf"}, false, L"Argument 1 of the command line is not valid UTF-8.", L"kestrion"},
        {{"kestrion", "\xed\xa0\x80"}, false, L"Argument 1 of the command line is not valid UTF-8.", L"kestrion"},
        {{"kestrion", "cut\xe2\x82"}, false, L"Argument 1 of the command line is not valid UTF-8.", L"kestrion"},
        {{"/opt/k\xe9strion/kestrion"}, false, L"Argument 0 of the command line is not valid UTF-8.", L""},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> arguments;
        std::wstring refusal;
        EXPECT_EQ(c.read, ReadProgramArguments(static_cast<int>(c.argv.size()), c.argv.data(), arguments, refusal))
            << c.argv.back();
        EXPECT_EQ(c.refusal, refusal) << c.argv.back();
        // Reading stops at the refused argument and keeps those before it: with argument 2 bad the
        // list ends in -windowed, with argument 0 bad it is empty.
        EXPECT_EQ(c.last, arguments.empty() ? std::wstring() : arguments.back()) << c.argv.back();
    }
}

TEST(RV3DiskHelpers, TrimRightDropsTrailingSpacesAndSeparatorsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},           {"maps", "maps"},     {"maps\\ / \\", "maps"},
        {" /\\ ", ""},      {"a b ", "a b"},      {"\\maps\\a", "\\maps\\a"},
    };
    for (const auto& [in, out] : cases) {
        std::string text = in;
        TrimRight(text);
        EXPECT_EQ(out, text) << '"' << in << '"';
    }
}

class RV3DiskHelpersOnDisk : public DiskTestFolder {};

TEST_F(RV3DiskHelpersOnDisk, FileExistsInJoinsFolderAndName) {
    Put("Maps/a.xml", "x");
    stdfs::create_directories(m_folder / "Maps/Sub");
    // The folder is Maps on disk and this path has no trailing separator, so the helper must
    // ignore case and supply the separator itself. A folder such as Sub counts as existing too.
    const std::string maps = PathOf("maps");
    for (const char* name : {"a.xml", "A.XML", "sub"}) {
        EXPECT_TRUE(FileExistsIn(maps, name)) << name;
        EXPECT_TRUE(FileExistsIn(ToWide(maps), ToWide(name))) << name;
    }
    EXPECT_FALSE(FileExistsIn(maps, "b.xml"));
    EXPECT_FALSE(FileExistsIn(ToWide(PathOf("none")), L"a.xml"));
}

TEST_F(RV3DiskHelpersOnDisk, RemoveFolderTreeRemovesNestedFoldersButNotThroughALink) {
    stdfs::create_directories(m_folder / "tree/a/b/c");
    stdfs::create_directories(m_folder / "tree/.hidden");
    stdfs::create_directories(m_folder / "outside/keep/deeper");
    Put("outside/file.txt", "x");
    stdfs::create_directory_symlink(m_folder / "outside", m_folder / "tree/a/link");

    // True means the whole tree is gone, hidden folder and link included. Following the link would
    // have removed outside/keep/deeper, which holds no file to stop it.
    EXPECT_TRUE(RemoveFolderTree(PathOf("Tree")));
    EXPECT_FALSE(Has("tree"));
    EXPECT_TRUE(Has("outside/keep/deeper"));
    EXPECT_EQ("x", Get("outside/file.txt"));

    // The path itself a link: the link goes, its target stays whole.
    stdfs::create_directory_symlink(m_folder / "outside", m_folder / "alias");
    EXPECT_TRUE(RemoveFolderTree(ToWide(PathOf("alias"))));
    EXPECT_FALSE(stdfs::is_symlink(m_folder / "alias"));
    EXPECT_TRUE(Has("outside/keep/deeper"));
}

TEST_F(RV3DiskHelpersOnDisk, RemoveFolderTreeKeepsEveryFolderThatHoldsAFile) {
    stdfs::create_directories(m_folder / "tree/empty/empty");
    Put("tree/full/sub/file.txt", "x");
    stdfs::create_directories(m_folder / "tree/full/emptytoo");
    Put("elsewhere.txt", "y");
    stdfs::create_symlink(m_folder / "elsewhere.txt", m_folder / "tree/filelink");

    // A file makes the result false but does not end the walk: empty folders beside it still go,
    // and the folders leading to it stay.
    EXPECT_FALSE(RemoveFolderTree(PathOf("tree")));
    EXPECT_FALSE(Has("tree/empty"));
    EXPECT_FALSE(Has("tree/full/emptytoo"));
    EXPECT_EQ("x", Get("tree/full/sub/file.txt"));
    EXPECT_TRUE(stdfs::is_symlink(m_folder / "tree/filelink"));  // a link to a file is a file here
    EXPECT_EQ("y", Get("elsewhere.txt"));

    EXPECT_FALSE(RemoveFolderTree(PathOf("missing")));
    EXPECT_FALSE(RemoveFolderTree(PathOf("elsewhere.txt")));
    EXPECT_TRUE(Has("elsewhere.txt"));
}

}  // namespace
