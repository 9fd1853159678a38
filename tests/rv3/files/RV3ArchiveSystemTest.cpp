/*
 * Builds archives byte by byte, serves them from a FakeFileSystem and checks what RV3ArchiveSystem
 * makes of them. The directory is read when the archive is constructed and an entry's bytes when
 * it is opened, so a bad header or directory shows in IsReady and GetRefusal, while a bad entry
 * throws only on opening. The parent system has to outlive the archive that reads through it. The
 * last tests put an archive on a real disk and beside a disk system in RV3FileManager.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3ArchiveSystem.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3IStream.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

constexpr uint32_t kDATA = RV3MakeId("DATA");
constexpr uint32_t kDFLT = RV3MakeId("DFLT");

// Writes the low byte first whatever the machine's own order: 0x04030201 becomes 01 02 03 04.
void PutUInt32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Builds archive bytes: entries with contents are laid out after the
// directory in order; entries with explicit offset and size point wherever
// the test wants.
class ArchiveBytes {
public:
    ArchiveBytes& Add(std::string name, std::string content) {
        m_entries.push_back({std::move(name), std::move(content), std::nullopt, 0});
        return *this;
    }
    // Nothing is added to the data for such an entry; only its directory record is written, with
    // these numbers unchecked.
    ArchiveBytes& AddAt(std::string name, uint32_t offset, uint32_t size) {
        m_entries.push_back({std::move(name), {}, offset, size});
        return *this;
    }
    // Overrides the count in the header and leaves the entries as they are, so the two can
    // disagree.
    ArchiveBytes& Count(uint32_t count) {
        m_count = count;
        return *this;
    }
    ArchiveBytes& Trailer(std::string bytes) {
        m_trailer = std::move(bytes);
        return *this;
    }

    // Offset of the first byte after the directory.
    uint32_t DataStart() const {
        // The header takes 15 bytes: 4 of magic, 7 uninterpreted and 4 for the count. Each entry
        // adds 12 for its name length, offset and size, plus the name. One entry named "a.txt"
        // puts the data at 15 + 12 + 5 = 32.
        uint32_t position = 15;
        for (const auto& e : m_entries) position += 12 + static_cast<uint32_t>(e.name.size());
        return position;
    }

    std::string Bytes() const {
        std::string out("\x30\x41\x56\x52", 4);
        out.append(7, '\x5A');  // uninterpreted: anything goes
        PutUInt32(out, m_count ? *m_count : static_cast<uint32_t>(m_entries.size()));
        // Offsets count from the start of the file, so the first content lies right behind the
        // directory. With "first.txt" holding 5 bytes and then "last.txt", the directory ends at
        // 56 and the contents start at 56 and 61.
        uint32_t next = DataStart();
        std::string data;
        for (const auto& e : m_entries) {
            PutUInt32(out, static_cast<uint32_t>(e.name.size()));
            out += e.name;
            // An entry placed by AddAt does not move next, so the contents given to Add stay back
            // to back.
            if (e.offset) {
                PutUInt32(out, *e.offset);
                PutUInt32(out, e.size);
            } else {
                PutUInt32(out, next);
                PutUInt32(out, static_cast<uint32_t>(e.content.size()));
                next += static_cast<uint32_t>(e.content.size());
                data += e.content;
            }
        }
        return out + data + m_trailer;
    }

private:
    struct Entry {
        std::string name;
        std::string content;
        std::optional<uint32_t> offset;
        uint32_t size;
    };
    std::vector<Entry> m_entries;
    std::optional<uint32_t> m_count;
    std::string m_trailer;
};

// Takes the length from GetSize, so zero bytes inside the content are kept.
std::string Content(RV3File& file) {
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

// Stream buffer iterators skip no blanks, so the text comes back exactly as stored.
std::string ReadAll(std::istream& stream) {
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class ArchiveSystemTest : public testing::Test {
protected:
    // The file has to be in parent first, because the constructor reads the directory. A second
    // call replaces "data.rva" for later reads.
    std::unique_ptr<RV3ArchiveSystem> Mount(const std::string& bytes) {
        parent.Add(L"data.rva", bytes);
        return std::make_unique<RV3ArchiveSystem>(&parent, L"ignored root", "data.rva");
    }

    // Collects what List inserts and checks its return value, which is 1 for a readable archive
    // and 0 for one that is refused or closed. The folder handed in does not show up in the paths
    // found.
    std::list<RV3FileReference> ListNames(RV3ArchiveSystem& archive, const std::wstring& pattern,
                                          int expectedResult = 1) {
        std::list<RV3FileReference> found;
        RV3FileSystem::FileNameInserter<std::list<RV3FileReference>> inserter(found);
        EXPECT_EQ(archive.List(pattern, L"ignored", false, inserter), expectedResult);
        return found;
    }

    static std::vector<std::wstring> Paths(const std::list<RV3FileReference>& references) {
        std::vector<std::wstring> paths;
        for (const auto& r : references) paths.push_back(r.path);
        return paths;
    }

    FakeFileSystem parent{"disk"};
};

TEST_F(ArchiveSystemTest, FindsEntriesIgnoringCaseAndFolderSeparator) {
    auto archive = Mount(ArchiveBytes().Add("Data\\Maps\\a.xml", "<map/>").Add("readme.txt", "hello").Bytes());
    ASSERT_TRUE(archive->IsReady());
    EXPECT_EQ(archive->GetRoot(), L"ignored root");

    // One entry under three spellings that differ in case and slashes. Both the wide and the
    // narrow form of Exists are asked.
    for (const std::wstring path : {L"Data\\Maps\\a.xml", L"data/maps/A.XML", L"DATA/maps\\a.Xml"}) {
        SCOPED_TRACE(ToUTF8(path));
        EXPECT_TRUE(archive->Exists(path));
        EXPECT_TRUE(archive->Exists(ToUTF8(path)));
        auto file = archive->Open(RV3FileReference(path), RV3_FILE_READ | RV3_FILE_BINARY);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Content(*file), "<map/>");
        EXPECT_EQ(file->GetStatus(), RV3File::kStatusOk);
        EXPECT_EQ(file->Close(), 1);
    }
    // Only a whole path matches: not a folder, a bare file name, a path one letter short or an
    // empty one.
    for (const std::wstring path : {L"Data\\Maps", L"a.xml", L"Data\\Maps\\a.xm", L""}) {
        SCOPED_TRACE(ToUTF8(path));
        EXPECT_FALSE(archive->Exists(path));
        EXPECT_EQ(archive->Open(RV3FileReference(path), 5), nullptr);
    }
}

TEST_F(ArchiveSystemTest, OpensEntriesForReadingWhateverTheMode) {
    auto archive = Mount(ArchiveBytes().Add("a.bin", "\x01\x02\x03\x04").Bytes());
    auto file = archive->Open(RV3FileReference("a.bin"), RV3_FILE_WRITE);
    ASSERT_NE(file, nullptr);
    // Numbers are read low byte first, and the end is reported as soon as the last byte is taken,
    // without a further read.
    EXPECT_EQ(file->ReadUInt32(), 0x04030201u);
    EXPECT_TRUE(file->IsEOF());
}

TEST_F(ArchiveSystemTest, FirstOfEqualNamesWinsWhileListingGivesBoth) {
    auto archive = Mount(ArchiveBytes().Add("maps\\a.xml", "first").Add("MAPS/A.XML", "second").Bytes());
    // The two names are equal once case and slashes are ignored. Lookup settles on the earlier
    // one, while the listing below keeps both in directory order with their own spelling.
    auto file = archive->Open(RV3FileReference("maps/a.xml"), 5);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Content(*file), "first");

    // Set before listing, since each reference found carries the id of the system. The time is 0
    // because a directory record holds none.
    archive->SetId(kDATA);
    const auto listed = ListNames(*archive, L"*.xml");
    EXPECT_EQ(Paths(listed), (std::vector<std::wstring>{L"maps\\a.xml", L"MAPS/A.XML"}));
    for (const auto& r : listed) {
        EXPECT_EQ(r.fileSystemId, kDATA);
        EXPECT_EQ(r.timeModified, 0);
    }
}

TEST_F(ArchiveSystemTest, ListingLooksOnlyAtTheTextAfterTheLastStar) {
    auto archive = Mount(ArchiveBytes()
                             .Add("maps\\a.xml", "")
                             .Add("units\\b.XML", "")
                             .Add("Entities\\c.xnt", "")
                             .Add("d.xmlx", "")
                             .Add("notes\\maps\\e.txt", "")
                             .Bytes());
    // The folder part of a pattern does not narrow the search: "maps\*.xml" compares only ".xml"
    // and so finds units\b.XML too. The end of the full path is compared, ignoring case and
    // slashes, which is why "*maps/e.txt" finds an entry two folders deep. Without a star the
    // whole pattern serves as the ending.
    const struct {
        const wchar_t* pattern;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"maps\\*.xml", {L"maps\\a.xml", L"units\\b.XML"}},
        {L"*.XNT", {L"Entities\\c.xnt"}},
        {L"*maps/e.txt", {L"notes\\maps\\e.txt"}},
        {L"a*b*.xmlx", {L"d.xmlx"}},
        {L"b.xml", {L"units\\b.XML"}},
        {L"*", {L"maps\\a.xml", L"units\\b.XML", L"Entities\\c.xnt", L"d.xmlx", L"notes\\maps\\e.txt"}},
        {L"*.dds", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.pattern));
        EXPECT_EQ(Paths(ListNames(*archive, c.pattern)), c.expected);
    }
}

TEST_F(ArchiveSystemTest, ReadsEmptyAndOverlappingEntries) {
    ArchiveBytes layout;
    layout.Add("whole.txt", "abcdef");
    // Worked out by hand because AddAt needs offsets before all names are in the layout: 15 + 48 +
    // 38 = 101. The six letters of whole.txt lie at 101 to 106, so middle.txt starts at 103 and
    // reads "cde", and empty.dat starts at 107, the size of the file.
    const uint32_t start = 15 + 4 * 12 + 9 + 10 + 9 + 10;  // header, then four entries and their names
    layout.AddAt("middle.txt", start + 2, 3)      // inside whole.txt
        .AddAt("empty.dat", start + 6, 0)         // at the very end of the file
        .AddAt("header.bin", 0, 4);               // the magic itself
    // Guards the sum above; a renamed entry would shift the data and make the offsets point
    // elsewhere.
    ASSERT_EQ(layout.DataStart(), start);
    auto archive = Mount(layout.Bytes());

    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"whole.txt", "abcdef"},
        {"middle.txt", "cde"},
        {"empty.dat", ""},
        {"header.bin", "0AVR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = archive->Open(RV3FileReference(c.name), 5);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetSize(), static_cast<int>(c.content.size()));
        EXPECT_EQ(Content(*file), c.content);
    }
}

// A damaged entry must not come back short or filled with whatever lies past
// the file: callers would take it for the real data.
TEST_F(ArchiveSystemTest, RefusesEntriesWhoseBytesLieOutsideTheArchive) {
    ArchiveBytes layout;
    layout.Add("good.txt", "good");
    // Comes to 15 + 60 + 43 + 4 = 122 bytes. past.txt asks for 120 to 122 and so runs one byte
    // over. wraps.txt starts at 0xFFFFFFF0 with 0x20 bytes, a sum that in 32 bits wraps to 0x10
    // and would look as if it fitted.
    const uint32_t end = 15 + 5 * 12 + 8 + 8 + 10 + 9 + 8 + 4;  // header, five entries, "good"
    layout.AddAt("past.txt", end - 2, 3)
        .AddAt("beyond.txt", end + 100, 1)
        .AddAt("wraps.txt", 0xFFFFFFF0u, 0x20)
        .AddAt("huge.txt", 0, 0xFFFFFFFFu);
    ASSERT_EQ(layout.Bytes().size(), end);
    auto archive = Mount(layout.Bytes());
    // Bad offsets do not spoil the directory: the archive is ready, Exists still finds the
    // entries, and each is refused only when it is opened.
    ASSERT_TRUE(archive->IsReady());

    for (const char* name : {"past.txt", "beyond.txt", "wraps.txt", "huge.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(archive->Exists(std::string(name)));
        try {
            archive->Open(RV3FileReference(name), 5);
            ADD_FAILURE() << "a damaged entry opened";
        } catch (const RV3Exception& e) {
            EXPECT_NE(std::string(e.what()).find("Damaged archive entry"), std::string::npos) << e.what();
            EXPECT_STREQ(e.SourceFile(), "RV3ArchiveSystem");
        }
        RV3IStream stream;
        EXPECT_THROW(archive->OpenStream(stream, RV3FileReference(name)), RV3Exception);
    }
    // The damaged neighbours and their exceptions leave an intact entry readable.
    auto good = archive->Open(RV3FileReference("good.txt"), 5);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(Content(*good), "good");
}

// Every way an archive can fail to be one: the system stays mounted and finds
// nothing, rather than reading a count or a length it cannot hold.
TEST_F(ArchiveSystemTest, ArchiveThatCannotBeReadIsMountedButFindsNothing) {
    const std::string valid = ArchiveBytes().Add("a.txt", "alpha").Bytes();
    std::string badMagic = valid;
    badMagic[3] = 'X';
    std::string wrongOrder = valid;
    wrongOrder.replace(0, 4, "RVA0");  // the code written first-letter-first
    std::string nameRunsOff = ArchiveBytes().Add("a.txt", "").Bytes();
    // Leaves the header, the name length and three letters. The 7 bytes behind the header cannot
    // hold even the 12 fixed bytes of one entry, so the count is refused before the entry is
    // looked at.
    nameRunsOff.resize(15 + 4 + 3);
    std::string hugeNameLength = valid;
    // Offset 15 is where the first entry's name length lies. The file keeps its size, so the count
    // passes and the refusal comes from inside the entry.
    hugeNameLength.replace(15, 4, std::string("\xFF\xFF\xFF\x7F", 4));

    // The cut decides which refusal is given. The valid file has 37 bytes, 22 of them behind the
    // header, so a count of 2 would need at least 24 and is refused. Cut to 30 bytes, 15 remain,
    // enough for the count of 1 but not for the whole record.
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // none: no archive file at all
        const char* refusal;
    } cases[] = {
        {"missing file", std::nullopt, "the file cannot be opened"},
        {"empty file", std::string(), "the file holds 0 bytes, less than an archive header"},
        {"header cut short", valid.substr(0, 14), "the file holds 14 bytes, less than an archive header"},
        {"wrong magic", badMagic, "the file does not begin with \"RVA0\""},
        {"magic in the wrong byte order", wrongOrder, "the file does not begin with \"RVA0\""},
        {"huge entry count", ArchiveBytes().Add("a.txt", "alpha").Count(0xFFFFFFFFu).Bytes(),
         "the directory's entry count, 4294967295, is more than the file can hold"},
        {"count one past the directory", ArchiveBytes().Add("a.txt", "alpha").Count(2).Bytes(),
         "the directory's entry count, 2, is more than the file can hold"},
        {"directory cut inside a name", nameRunsOff, "the directory's entry count, 1, is more than the file can hold"},
        {"directory cut before a size", valid.substr(0, 15 + 4 + 5 + 4 + 2), "the directory ends inside entry 1 of 1"},
        {"huge name length", hugeNameLength, "the directory ends inside entry 1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the archive and so destroyed after it, as the archive keeps a pointer to
        // it.
        FakeFileSystem disk("disk");
        if (c.bytes) disk.Add(L"data.rva", *c.bytes);
        RV3ArchiveSystem archive(&disk, L"", "data.rva");
        EXPECT_FALSE(archive.IsReady());
        EXPECT_EQ(archive.GetRefusal(), c.refusal);
        EXPECT_FALSE(archive.Exists(L"a.txt"));
        EXPECT_EQ(archive.Open(RV3FileReference("a.txt"), 5), nullptr);
        EXPECT_TRUE(ListNames(archive, L"*", 0).empty());
        RV3IStream stream;
        // A missing file gives null from Open, but a stream cannot be returned as null, so
        // OpenStream throws.
        try {
            archive.OpenStream(stream, RV3FileReference("a.txt"));
            ADD_FAILURE() << "a stream opened";
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid filename or archive system is not initialized.");
        }
        EXPECT_EQ(archive.Close(), 1);
    }
    EXPECT_EQ(RV3ArchiveSystem(nullptr, L"", "data.rva").GetRefusal(), "no archive file was named");
    EXPECT_EQ(RV3ArchiveSystem(&parent, L"", "").GetRefusal(), "no archive file was named");
    // A readable archive has an empty refusal.
    EXPECT_EQ(Mount(valid)->GetRefusal(), "");
}

TEST_F(ArchiveSystemTest, NameEndsAtItsFirstNul) {
    // The length 14 is spelt out because a plain literal would end at the zero byte. The stored
    // length still covers all 14 bytes, and the offset behind them has to be found, while lookup
    // and listing know only "a.txt".
    auto archive = Mount(ArchiveBytes().Add(std::string("a.txt\0old name", 14), "alpha").Bytes());
    EXPECT_TRUE(archive->Exists(L"A.TXT"));
    EXPECT_EQ(Paths(ListNames(*archive, L"*.txt")), std::vector<std::wstring>{L"a.txt"});
}

TEST_F(ArchiveSystemTest, StreamsGiveTheEntryAndNameTheFailure) {
    auto archive = Mount(ArchiveBytes().Add("maps\\a.xml", "<map name=\"a\"/>").Add("empty", "").Bytes());
    RV3IStream stream;
    archive->OpenStream(stream, RV3FileReference(L"Maps/A.xml"));
    EXPECT_EQ(ReadAll(stream), "<map name=\"a\"/>");

    // An entry of no bytes opens as an empty stream and is not taken for a failure.
    RV3IStream empty;
    archive->OpenStream(empty, RV3FileReference(L"empty"));
    EXPECT_EQ(ReadAll(empty), "");

    // An unknown name and an empty one give different messages; the empty one shares its message
    // with an archive that is not ready.
    const struct {
        const wchar_t* path;
        const char* message;
    } failures[] = {
        {L"maps\\b.xml", "Invalid file"},
        {L"", "Invalid filename or archive system is not initialized."},
    };
    for (const auto& f : failures) {
        RV3IStream failed;
        try {
            archive->OpenStream(failed, RV3FileReference(f.path));
            ADD_FAILURE() << f.message;
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), f.message);
            EXPECT_STREQ(e.SourceFile(), "RV3ArchiveSystem");
        }
    }
}

TEST_F(ArchiveSystemTest, ClosedArchiveFindsNothing) {
    auto archive = Mount(ArchiveBytes().Add("a.txt", "alpha").Bytes());
    // Opened before the archive closes, to see below that the buffer does not depend on it.
    auto file = archive->Open(RV3FileReference("a.txt"), 5);
    EXPECT_EQ(archive->Close(), 1);
    // Closing twice is allowed and gives 1 again.
    EXPECT_EQ(archive->Close(), 1);
    EXPECT_FALSE(archive->IsReady());
    EXPECT_FALSE(archive->Exists(L"a.txt"));
    EXPECT_EQ(archive->Open(RV3FileReference("a.txt"), 5), nullptr);
    EXPECT_TRUE(ListNames(*archive, L"*", 0).empty());
    // Buffers already handed out stay the caller's and stay readable.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Content(*file), "alpha");
    EXPECT_EQ(archive->CloseFile(file.get()), 1);
}

// The order decides lookup, so names that compare equal here are one entry to Open and Exists.
TEST(ArchiveNameOrder, IgnoresAsciiCaseAndSeparatorAndComparesSignedBytes) {
    const RV3ArchiveSystem::NameLess less;
    // A name that ends early compares as if followed by 0: "a" comes before "ab", but after "a"
    // followed by 0xC3, which counts as -61. Both slashes sort before "0" (0x30), although a
    // backslash is 0x5C, so it is compared as the forward slash, 0x2F.
    const struct {
        std::string a, b;
        int order;  // -1 a first, 0 equal, 1 b first
    } cases[] = {
        {"Maps\\A.xml", "maps/a.XML", 0},
        {"a", "b", -1},
        {"B", "a", 1},
        {"\xC3\xA9", "a", -1},  // bytes from 0x80 up count as negative
        {"a", "a\xC3\xA9", 1},
        {"a", "ab", -1},
        {"\xC3\x89", "\xC3\xA9", -1},  // no case folding beyond ASCII
        {"/", "0", -1},
        {"\\", "0", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        // Asked in both directions, since equal names must be less in neither.
        EXPECT_EQ(less(c.a, c.b), c.order < 0);
        EXPECT_EQ(less(c.b, c.a), c.order > 0);
    }
}

// The game opens archives through the disk system; a file that shrinks while
// mounted must not yield a short entry reported as whole.
TEST(ArchiveOnDisk, RefusesAnEntryThatCanNoLongerBeReadWhole) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "archive-on-disk";
    // Clears what an earlier run left behind, including its shortened archive.
    fs::remove_all(folder);
    fs::create_directories(folder / "Resources");
    // Larger than any stdio buffer, so the cut cannot hide behind bytes read before it.
    const std::string bytes =
        ArchiveBytes().Add("first.txt", "first").Add("last.txt", std::string(100000, 'z')).Bytes();
    // Binary mode keeps the bytes as built, and the temporary stream closes the file before the
    // archive is mounted.
    std::ofstream(folder / "Resources" / "data.rva", std::ios::binary) << bytes;

    RV3Win32FileSystem disk(ToWide(folder.string()));
    // The name differs from the one on disk in case and slash; the disk system has to resolve it.
    RV3ArchiveSystem archive(&disk, L"", "resources\\DATA.rva");
    ASSERT_TRUE(archive.IsReady());
    auto first = archive.Open(RV3FileReference("first.txt"), 5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Content(*first), "first");

    // Cut after mounting, so the directory still promises 100000 bytes. The content of last.txt
    // ends the file and loses its last 4, which gives the 99996 in the message.
    fs::resize_file(folder / "Resources" / "data.rva", bytes.size() - 4);
    try {
        archive.Open(RV3FileReference("last.txt"), 5);
        ADD_FAILURE() << "a short entry opened";
    } catch (const RV3Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Could not read archive entry last.txt"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("99996 of 100000 bytes read"), std::string::npos) << e.what();
    }
    EXPECT_EQ(archive.Close(), 1);
}

TEST(ArchiveInFileManager, DataArchiveWinsOverDiskUnlessDiskIsNamed) {
    RV3AppStrings strings;
    RV3FileManager manager(&strings);
    auto disk = std::make_unique<FakeFileSystem>("disk");
    // The fake disk matches paths exactly, so this spelling has to be the one handed to the
    // archive below.
    disk->Add(L"resources\\data.rva", ArchiveBytes().Add("maps\\a.xml", "from archive").Bytes());
    disk->Add(L"maps/a.xml", "from disk");
    disk->Add(L"maps/only-on-disk.xml", "disk only");
    // Taken before the move. The manager then owns the system, and the pointer stays good for the
    // archive because moving a unique_ptr does not move the object.
    FakeFileSystem* diskPointer = disk.get();
    manager.Mount(std::move(disk), kDFLT);
    manager.Mount(std::make_unique<RV3ArchiveSystem>(diskPointer, L"", "resources\\data.rva"), kDATA);

    // An id of 0 names no system: the archive is preferred, and a file it lacks comes from the
    // disk. Naming kDFLT goes past the archive to the disk's own copy.
    const struct {
        const wchar_t* path;
        uint32_t id;
        const char* expected;
    } cases[] = {
        {L"maps/a.xml", 0, "from archive"},
        {L"maps/a.xml", kDATA, "from archive"},
        {L"maps/a.xml", kDFLT, "from disk"},
        {L"maps/only-on-disk.xml", 0, "disk only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.path) + " " + std::to_string(c.id));
        auto file = manager.Open(RV3FileReference(c.path, c.id), 5);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Content(*file), c.expected);
        file->Close();
    }
    RV3IStream stream;
    // Only the archive can answer to this spelling, as the fake disk knows the file as
    // "maps/a.xml".
    manager.OpenStream(stream, RV3FileReference(L"MAPS\\A.XML"));
    EXPECT_EQ(ReadAll(stream), "from archive");
    // An entry named by a data file is read whole, and only once.
    EXPECT_EQ(manager.ReadNamedFile(L"maps/a.xml"), "from archive");
}

}  // namespace
