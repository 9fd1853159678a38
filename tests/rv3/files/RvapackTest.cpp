/*
 * Runs the built rvapack and rv3cat programs as separate processes and compares exit codes and
 * printed text with what the archive layout demands. The fixture gives each test an empty folder,
 * which the tests fill with sources, links or hand-made archive bytes. One archive is also opened
 * through RV3ArchiveSystem, which ties the tool's output to the engine's reader. Here exit code 0
 * means success, 1 a refused or failed request and 2 a wrong command line.
 */
#include <gtest/gtest.h>

#include "ToolRun.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3ArchiveSystem.h"
#include "rv3/files/RV3File.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace fs = std::filesystem;

namespace {

// stdout and stderr together.
ToolRunResult RunRvapack(const std::string& arguments) { return RunTool("rvapack", arguments + " 2>&1"); }

// The single quotes keep the shell from splitting at spaces or eating backslashes. The path itself
// must hold no single quote.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before a tool starts.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Puts the lowest byte first whatever the host's own order: 5 becomes 05 00 00 00.
std::string UInt32Bytes(uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

class RvapackTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (!fs::exists(fs::path(KESTRION_TOOLS_DIR) / "rvapack")) GTEST_SKIP() << "rvapack is not built";
        folder = fs::path(KESTRION_TEST_HOME) / "rvapack" / testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run must go, since some tests check that no archive exists.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    fs::path folder;
};

TEST_F(RvapackTest, PacksAFolderThatTheArchiveSystemReadsBack) {
    const fs::path source = fs::path(KESTRION_TEST_DATA_DIR) / "archive_src";
    const fs::path archivePath = folder / "data.rva";
    const ToolRunResult created = RunRvapack("create " + Quote(archivePath) + " " + Quote(source));
    ASSERT_EQ(created.exitCode, 0) << created.out;

    const ToolRunResult listed = RunRvapack("list " + Quote(archivePath));
    ASSERT_EQ(listed.exitCode, 0) << listed.out;
    // The directory is sorted with capitals before small letters, so Units precedes cities and
    // Entities precedes empty.dat.
    const std::vector<std::string> names = {"Entities\\Units\\hoplite.XNT", "Entities\\cities.xnt", "empty.dat",
                                            "maps\\a.xml", "maps\\b.xml"};
    // Directory first, then the bytes back to back in directory order.
    uint32_t offset = 15;
    // The 15 bytes are 4 of magic, 7 more of header and a 4-byte entry count. An entry adds its
    // name and three 4-byte numbers: name length, offset and size. A lone a.txt would thus put the
    // data at 15 + 12 + 5 = 32.
    for (const auto& name : names) offset += 12 + static_cast<uint32_t>(name.size());
    std::string expected;
    for (const auto& name : names) {
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const auto size = static_cast<uint32_t>(fs::file_size(source / relative));
        expected += name + "\t" + std::to_string(offset) + "\t" + std::to_string(size) + "\n";
        offset += size;
    }
    EXPECT_EQ(listed.out, expected);
    // After the loop offset is the end of the last entry, so this rules out padding and trailing
    // bytes.
    EXPECT_EQ(fs::file_size(archivePath), offset);

    // The archive system is given a pointer to disk, so disk is declared first and destroyed last.
    RV3Win32FileSystem disk(ToWide(folder.string()));
    RV3ArchiveSystem archive(&disk, L"", "data.rva");
    ASSERT_TRUE(archive.IsReady());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        // Asks with forward slashes although the directory lists backslashes, so the lookup has to
        // treat them alike.
        auto file = archive.Open(RV3FileReference(relative), 5);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->GetBuffer()), file->GetSize()),
                  ReadFile(source / relative));
    }
}

TEST_F(RvapackTest, ListRefusesDamagedArchives) {
    // Eleven bytes: the header up to the entry count, which the cases add themselves. The explicit
    // lengths keep the zero bytes.
    const std::string header = std::string("\x30\x41\x56\x52", 4) + std::string(7, '\0');
    // The name's length and the name; offset and size are left to the cases.
    const std::string entry = UInt32Bytes(5) + "a.txt";
    // The sizes in the file must be checked against its real length. The huge count announces
    // 4294967295 entries but one follows, and the long name claims 2147483647 bytes where 13
    // remain. The last file has 11 + 4 + 9 + 8 = 32 bytes, while its entry would end at 30 + 10 =
    // 40.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"wrong magic", std::string("RVA0", 4) + std::string(7, '\0') + UInt32Bytes(0), "not an archive"},
        {"short header", header, "cut short"},
        {"huge count", header + UInt32Bytes(0xFFFFFFFFu) + entry + UInt32Bytes(0) + UInt32Bytes(0), "cut short"},
        {"name past the end", header + UInt32Bytes(1) + UInt32Bytes(0x7FFFFFFF) + "a.txt" + std::string(8, '\0'),
         "cut short"},
        {"entry past the end", header + UInt32Bytes(1) + entry + UInt32Bytes(30) + UInt32Bytes(10),
         "a.txt lies outside the archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / "damaged.rva";
        WriteFile(path, c.bytes);
        const ToolRunResult listed = RunRvapack("list " + Quote(path));
        EXPECT_EQ(listed.exitCode, 1);
        EXPECT_NE(listed.out.find(c.message), std::string::npos) << listed.out;
    }
}

TEST_F(RvapackTest, FailedCreateLeavesNoArchive) {
    const fs::path archivePath = folder / "out.rva";
    const ToolRunResult missing = RunRvapack("create " + Quote(archivePath) + " " + Quote(folder / "no such folder"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("is not a folder"), std::string::npos) << missing.out;
    EXPECT_FALSE(fs::exists(archivePath));

    // This needs a disk that tells Maps from maps. Archive lookup ignores case, as the request for
    // MAPS\A.XML further down shows, so an archive with both files could not tell them apart.
    fs::create_directories(folder / "src" / "Maps");
    WriteFile(folder / "src" / "Maps" / "a.xml", "upper");
    fs::create_directories(folder / "src" / "maps");
    WriteFile(folder / "src" / "maps" / "A.XML", "lower");
    const ToolRunResult confusable = RunRvapack("create " + Quote(archivePath) + " " + Quote(folder / "src"));
    EXPECT_EQ(confusable.exitCode, 1);
    EXPECT_NE(confusable.out.find("Maps\\a.xml and maps\\A.XML differ only in letter case"), std::string::npos)
        << confusable.out;
    EXPECT_FALSE(fs::exists(archivePath));

    // The source folder is left out, which is a usage error and not a failed run.
    const ToolRunResult usage = RunRvapack("create " + Quote(archivePath));
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.out.find("usage:"), std::string::npos);
}

// The archive being written may sit inside the folder it packs; it must not
// pack a half-written copy of itself.
TEST_F(RvapackTest, LeavesItsOwnOutputOutOfTheArchive) {
    WriteFile(folder / "a.txt", "alpha");
    // The output already exists before the run, so a walk over the folder would come across it.
    WriteFile(folder / "self.rva", "stale archive");
    const ToolRunResult created = RunRvapack("create " + Quote(folder / "self.rva") + " " + Quote(folder));
    ASSERT_EQ(created.exitCode, 0) << created.out;
    const ToolRunResult listed = RunRvapack("list " + Quote(folder / "self.rva"));
    // The single entry's data starts at 15 + 12 + 5 = 32 and holds the five bytes of alpha.
    EXPECT_EQ(listed.out, "a.txt\t32\t5\n");
}

// A link may not carry a file from outside the folder into the archive; one
// that stays inside packs under its own name.
TEST_F(RvapackTest, PacksLinksOnlyToFilesInsideTheFolder) {
    // Lies beside src, so it is in the test's folder but outside the one being packed.
    WriteFile(folder / "secret.xnt", "the secret");
    fs::create_directories(folder / "src" / "sub");
    fs::create_directories(folder / "elsewhere");
    WriteFile(folder / "elsewhere" / "far.txt", "far");
    WriteFile(folder / "src" / "a.txt", "alpha");
    fs::create_symlink(folder / "secret.xnt", folder / "src" / "outside.xnt");
    // A relative target counts from the link's own folder: two steps up from src/sub reach the
    // secret, while the single step of the next link ends at src/a.txt.
    fs::create_symlink("../../secret.xnt", folder / "src" / "sub" / "relative.xnt");
    fs::create_symlink("../a.txt", folder / "src" / "sub" / "inside.txt");
    fs::create_symlink(folder / "elsewhere", folder / "src" / "folder");
    fs::create_symlink(folder / "missing.txt", folder / "src" / "dangling.txt");

    const fs::path archivePath = folder / "out.rva";
    const ToolRunResult created = RunRvapack("create " + Quote(archivePath) + " " + Quote(folder / "src"));
    // Links left out are reported in the output but do not make the run fail.
    ASSERT_EQ(created.exitCode, 0) << created.out;
    for (const char* link : {"outside.xnt: a link to a file outside the folder",
                             "relative.xnt: a link to a file outside the folder", "folder: a link to a folder",
                             "dangling.txt: a link to no file"})
        EXPECT_NE(created.out.find(link), std::string::npos) << link << "\n" << created.out;

    const ToolRunResult listed = RunRvapack("list " + Quote(archivePath));
    // The two directory entries take 17 and 26 bytes, so data starts at 15 + 17 + 26 = 58. The
    // link is stored as a second copy of the five bytes, at 63.
    EXPECT_EQ(listed.out, "a.txt\t58\t5\nsub\\inside.txt\t63\t5\n");
    // Searches the raw archive, which covers names and contents alike.
    EXPECT_EQ(ReadFile(archivePath).find("secret"), std::string::npos);
}

// The archive mounted as DATA is searched before the disk under DFLT, unless
// the disk is named.
TEST_F(RvapackTest, Rv3catReadsFromTheArchiveBeforeTheDisk) {
    if (!fs::exists(fs::path(KESTRION_TOOLS_DIR) / "rv3cat")) GTEST_SKIP() << "rv3cat is not built";
    const fs::path data(KESTRION_TEST_DATA_DIR);
    const fs::path archivePath = folder / "data.rva";
    ASSERT_EQ(RunRvapack("create " + Quote(archivePath) + " " + Quote(data / "archive_src")).exitCode, 0);
    // The disk folder is mounted first on the command line, yet the archive is expected to win
    // when no id is given.
    const std::string mounts = "DFLT=" + Quote(data / "archive_disk") + " DATA=" + Quote(archivePath);

    // The first two cases reach one entry through different separators and letter case. The last
    // asks the disk for maps/b.xml, which the archive holds: with an id named, the search must not
    // fall back to another mount.
    const struct {
        const char* arguments;
        int exitCode;
        std::string output;
    } cases[] = {
        {" maps/a.xml", 0, ReadFile(data / "archive_src" / "maps" / "a.xml")},
        {" 'MAPS\\A.XML'", 0, ReadFile(data / "archive_src" / "maps" / "a.xml")},
        {" --id DFLT maps/a.xml", 0, ReadFile(data / "archive_disk" / "maps" / "a.xml")},
        {" --id DFLT maps/b.xml", 1, "rv3cat: maps/b.xml: not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRunResult shown = RunTool("rv3cat", mounts + c.arguments + " 2>&1");
        EXPECT_EQ(shown.exitCode, c.exitCode);
        EXPECT_EQ(shown.out, c.output);
    }
}

// A refused archive is named with the engine's reason; table entries come
// from the tables the build made unless --strings names others.
TEST_F(RvapackTest, Rv3catExplainsRefusedArchivesAndPrintsTableEntries) {
    if (!fs::exists(fs::path(KESTRION_TOOLS_DIR) / "rv3cat")) GTEST_SKIP() << "rv3cat is not built";
    // Four bytes, the number the expected message reports.
    std::ofstream(folder / "short.rva", std::ios::binary) << "RVA0";
    const std::string lang = Quote(fs::path(KESTRION_TEST_DATA_DIR) / "lang");

    // A refused archive does not end the run: the file is still looked for, which gives the second
    // line. The two requests for entry 5 differ only in --strings, so their different texts prove
    // which table was used.
    const struct {
        std::string arguments;
        int exitCode;
        std::string output;
    } cases[] = {
        {"DATA=" + Quote(folder / "short.rva") + " a.xml", 1,
         "rv3cat: " + (folder / "short.rva").string() +
             " is not a readable archive: the file holds 4 bytes, less than an archive header\n"
             "rv3cat: a.xml: not found\n"},
        {"--entry RV3X 5", 0, "Error in XML file '%FILE%': %ERROR%\n"},
        {"--strings " + lang + " --entry RV3X 5", 0, "In '%FILE%':\n%ERROR%\n"},
        {"--entry RV3X 9999", 1, "rv3cat: Could not find string with index '9999'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRunResult shown = RunTool("rv3cat", c.arguments + " 2>&1");
        EXPECT_EQ(shown.exitCode, c.exitCode);
        EXPECT_EQ(shown.out, c.output);
    }
}

// rv3cat finds nothing that lies above the folder mounted as DFLT, however
// the path climbs there; a path that stays inside is found.
TEST_F(RvapackTest, Rv3catFindsNoFileAboveTheMountedFolder) {
    if (!fs::exists(fs::path(KESTRION_TOOLS_DIR) / "rv3cat")) GTEST_SKIP() << "rv3cat is not built";
    // The file really exists one level above the mount, so a not-found answer cannot come from its
    // absence.
    WriteFile(folder / "secret.xnt", "the secret");
    fs::create_directories(folder / "data" / "sub");
    WriteFile(folder / "data" / "sub" / "inside.xnt", "inside");
    const std::string mount = "DFLT=" + Quote(folder / "data");
    // A path that leaves the mount is refused even if it returns, as ../data/sub/inside.xnt does.
    // The last path passes through sub/x, which was not created, so the dots must be resolved in
    // the text before the disk is asked. The quotes around some paths keep the shell from removing
    // the backslashes.
    const struct {
        const char* path;
        int exitCode;
        std::string output;
    } cases[] = {
        {"../secret.xnt", 1, "rv3cat: ../secret.xnt: not found\n"},
        {"'..\\secret.xnt'", 1, "rv3cat: ..\\secret.xnt: not found\n"},
        {"sub/../../secret.xnt", 1, "rv3cat: sub/../../secret.xnt: not found\n"},
        {"'sub\\..\\..\\secret.xnt'", 1, "rv3cat: sub\\..\\..\\secret.xnt: not found\n"},
        {"./../secret.xnt", 1, "rv3cat: ./../secret.xnt: not found\n"},
        {"../data/sub/inside.xnt", 1, "rv3cat: ../data/sub/inside.xnt: not found\n"},
        {"sub/x/../inside.xnt", 0, "inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ToolRunResult shown = RunTool("rv3cat", mount + " " + c.path + " 2>&1");
        EXPECT_EQ(shown.exitCode, c.exitCode);
        EXPECT_EQ(shown.out, c.output);
    }
}

}  // namespace
