/*
 * Drives RV3Win32File through real files in a test folder and checks results, status, position and
 * the bytes that land on disk. Reading tests put known bytes down first and then open them;
 * writing tests close the file before comparing its content, except where the timing of buffered
 * writes is itself under test. Many tests loop over a table of cases and reopen one file name, so
 * each case closes its file before the next begins. Across the tests status 1 goes with a usable
 * file and 2 with a failed one, while some failures raise RV3Exception instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DiskTestFolder.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/win32/RV3Win32File.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// Tests that compare exact bytes or line breaks open in binary mode, because stdio text mode on
// Windows translates between \n and \r\n.
constexpr int kReadBinary = RV3_FILE_READ | RV3_FILE_BINARY;
constexpr int kWriteBinary = RV3_FILE_WRITE | RV3_FILE_BINARY;

// Takes ints so that values above 0x7F, such as 0xFF, can be listed without a narrowing error.
// Zero bytes are kept, since the string grows by push_back and not from a C string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

// Runs fn and returns the message of the RV3Exception it raised ("" when none).
std::string RaisedMessage(const std::function<void()>& fn) {
    try {
        // Only RV3Exception is caught here; another exception type leaves this function and fails
        // the test.
        fn();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return std::string();
}

class RV3Win32FileTest : public DiskTestFolder {
protected:
    // The base fixture is set up before Root() is asked for the folder on which the file system is
    // built.
    void SetUp() override {
        DiskTestFolder::SetUp();
        m_system = std::make_unique<RV3Win32FileSystem>(Root());
    }

    // Opens a file below the test folder; the test fails when it does not open.
    std::unique_ptr<RV3Win32File> OpenFile(const std::string& name, int mode) {
        std::unique_ptr<RV3File> file = m_system->Open(RV3FileReference(name), mode);
        EXPECT_NE(file, nullptr) << name;
        // The cast is unchecked and relies on this file system handing out RV3Win32File objects.
        // Ownership moves from the base pointer to the returned one, and a null pointer stays
        // null.
        return std::unique_ptr<RV3Win32File>(static_cast<RV3Win32File*>(file.release()));
    }

    // Writes bytes to a file, then opens it for reading.
    std::unique_ptr<RV3Win32File> FileWith(const std::string& bytes) {
        // The name is the same on every call, so a later call replaces the bytes of an earlier
        // one.
        Put("data.bin", bytes);
        return OpenFile("data.bin", kReadBinary);
    }

    std::unique_ptr<RV3Win32FileSystem> m_system;
};

// The rows pin down which reads notice missing bytes. On short input UInt8, UInt32 and Float turn
// the status to 2, while Int8, Int16, UInt16, Int32 and Double leave it at 1. The bytes that did
// arrive still count, with the missing high ones as zero: 01 02 read as a 32-bit value gives
// 0x0201.
TEST_F(RV3Win32FileTest, TypedReadsDecodeLittleEndianAndReportShortReadsEachInItsOwnWay) {
    struct Case {
        const char* what;
        std::string bytes;
        // A double holds every 32-bit integer and every float exactly, so one signature serves all
        // types and the results can be compared with ==.
        std::function<double(RV3File&)> read;
        double value;
        int status;
    };
    const Case cases[] = {
        {"Int8", Bytes({0xFF}), [](RV3File& f) { return f.ReadInt8(); }, -1, 1},
        {"Int8 at end", "", [](RV3File& f) { return f.ReadInt8(); }, 0, 1},
        {"UInt8", Bytes({0xFF}), [](RV3File& f) { return f.ReadUInt8(); }, 255, 1},
        {"UInt8 at end", "", [](RV3File& f) { return f.ReadUInt8(); }, 0, 2},
        {"Int16", Bytes({0xFE, 0xFF}), [](RV3File& f) { return f.ReadInt16(); }, -2, 1},
        {"Int16 short", Bytes({0x34}), [](RV3File& f) { return f.ReadInt16(); }, 0x34, 1},
        {"UInt16", Bytes({0xFE, 0xFF}), [](RV3File& f) { return f.ReadUInt16(); }, 0xFFFE, 1},
        {"UInt16 short", Bytes({0x34}), [](RV3File& f) { return f.ReadUInt16(); }, 0x34, 1},
        {"Int32", Bytes({0x78, 0x56, 0x34, 0x12}), [](RV3File& f) { return f.ReadInt32(); }, 0x12345678, 1},
        {"Int32 short", Bytes({0x01, 0x02}), [](RV3File& f) { return f.ReadInt32(); }, 0x0201, 1},
        {"Int32 at end", "", [](RV3File& f) { return f.ReadInt32(); }, 0, 1},
        {"UInt32", Bytes({0x00, 0x00, 0x00, 0x80}), [](RV3File& f) { return f.ReadUInt32(); }, 2147483648.0, 1},
        {"UInt32 short", Bytes({0x01, 0x02}), [](RV3File& f) { return f.ReadUInt32(); }, 0x0201, 2},
        {"UInt32 at end", "", [](RV3File& f) { return f.ReadUInt32(); }, 0, 2},
        {"Float", Bytes({0x00, 0x00, 0x80, 0x3F}), [](RV3File& f) { return f.ReadFloat(); }, 1.0, 1},
        {"Float short", Bytes({0x00, 0x00}), [](RV3File& f) { return f.ReadFloat(); }, 0.0, 2},
        {"Double", Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0xBF}), [](RV3File& f) { return f.ReadDouble(); }, -1.0, 1},
        {"Double short", Bytes({0, 0, 0, 0}), [](RV3File& f) { return f.ReadDouble(); }, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case keeps a status of 2 from carrying over into the next one.
        auto file = FileWith(c.bytes);
        EXPECT_EQ(c.read(*file), c.value);
        EXPECT_EQ(file->GetStatus(), c.status);
        // Closing reports success even after a read that left the status at 2.
        EXPECT_EQ(file->Close(), 1);
    }
}

TEST_F(RV3Win32FileTest, TypedWritesStoreLittleEndianBytesAndReturnTheirWidth) {
    // The first three fields are integers and are stored low byte first, while the eight trailing
    // bytes keep their order, so 0x11223344 becomes 44 33 22 11 but 1 to 8 stay as they are.
    GUID guid{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        const char* what;
        std::function<int(RV3File&)> write;
        // Counts all bytes put in the file, including the four-byte length before a string: "abc"
        // gives 4 + 3 = 7, and an empty string still gives 4. A null source writes nothing,
        // returns 0 and leaves the status at 1.
        int result;
        std::string bytes;
    };
    const Case cases[] = {
        {"Int8", [](RV3File& f) { return f.WriteInt8(-2); }, 1, Bytes({0xFE})},
        {"UInt8", [](RV3File& f) { return f.WriteUInt8(0x81); }, 1, Bytes({0x81})},
        {"Int16", [](RV3File& f) { return f.WriteInt16(-2); }, 2, Bytes({0xFE, 0xFF})},
        {"UInt16", [](RV3File& f) { return f.WriteUInt16(0x1234); }, 2, Bytes({0x34, 0x12})},
        {"Int32", [](RV3File& f) { return f.WriteInt32(-2); }, 4, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"UInt32", [](RV3File& f) { return f.WriteUInt32(0x12345678); }, 4, Bytes({0x78, 0x56, 0x34, 0x12})},
        {"Float", [](RV3File& f) { return f.WriteFloat(1.0f); }, 4, Bytes({0x00, 0x00, 0x80, 0x3F})},
        {"Double", [](RV3File& f) { return f.WriteDouble(-1.0); }, 8, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0xBF})},
        {"String", [](RV3File& f) { return f.WriteString("abc"); }, 7, Bytes({3, 0, 0, 0, 'a', 'b', 'c'})},
        {"Empty string", [](RV3File& f) { return f.WriteString(""); }, 4, Bytes({0, 0, 0, 0})},
        {"String raw", [](RV3File& f) { return f.WriteStringRaw("abc"); }, 3, "abc"},
        {"GUID", [&](RV3File& f) { return f.WriteGUID(guid); }, 16,
         Bytes({0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"Raw", [](RV3File& f) { return static_cast<int>(f.WriteRaw(2, "xyz")); }, 2, "xy"},
        {"Raw from null", [](RV3File& f) { return static_cast<int>(f.WriteRaw(2, nullptr)); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening for writing has to discard the previous case's content: the two bytes of "Raw"
        // follow the sixteen of "GUID" in the same file.
        auto file = OpenFile("out.bin", kWriteBinary);
        EXPECT_EQ(c.write(*file), c.result);
        EXPECT_EQ(file->GetStatus(), 1);
        EXPECT_EQ(file->Close(), 1);
        EXPECT_EQ(Get("out.bin"), c.bytes);
    }
}

TEST_F(RV3Win32FileTest, ARecordOfEveryTypeReadsBackAsWritten) {
    const GUID guid{0xDEADBEEF, 0x0102, 0xA0B0, {9, 8, 7, 6, 5, 4, 3, 2}};
    auto out = OpenFile("record.bin", kWriteBinary);
    // The one-byte value first puts the later ones at odd offsets: the UInt16 at 1, the double at
    // 3, the Int32 at 11. A wrong width anywhere would shift everything read after it, so the
    // reads below must keep this order.
    out->WriteInt8(-5);
    out->WriteUInt16(60000);
    out->WriteDouble(3.141592653589793);
    out->WriteInt32(-123456789);
    out->WriteString("name");
    out->WriteGUID(guid);
    out->WriteFloat(-0.5f);
    out->Close();

    auto in = OpenFile("record.bin", kReadBinary);
    EXPECT_EQ(in->ReadInt8(), -5);
    EXPECT_EQ(in->ReadUInt16(), 60000);
    EXPECT_EQ(in->ReadDouble(), 3.141592653589793);
    EXPECT_EQ(in->ReadInt32(), -123456789);
    EXPECT_EQ(in->ReadString(), "name");
    const GUID read = in->ReadGUID();
    EXPECT_EQ(std::memcmp(&read, &guid, sizeof(GUID)), 0);
    EXPECT_EQ(in->ReadFloat(), -0.5f);
    // Having consumed the last byte is not yet the end; IsEOF turns true only after a read has
    // tried to go further.
    EXPECT_FALSE(in->IsEOF());
    in->ReadUInt8();
    EXPECT_TRUE(in->IsEOF());
    in->Close();
}

TEST_F(RV3Win32FileTest, ReadStringEndsAtAnEmbeddedNulButConsumesEveryByte) {
    auto file = FileWith(Bytes({3, 0, 0, 0, 'a', 0, 'b', 'Z'}));
    EXPECT_EQ(file->ReadString(), "a");
    // Four length bytes plus three of text make 7, so the 'b' behind the NUL is skipped and the
    // next read starts at 'Z'.
    EXPECT_EQ(file->Tell(), 7);
    EXPECT_EQ(file->ReadInt8(), 'Z');
    file->Close();
}

TEST_F(RV3Win32FileTest, ReadStringTakesNoMoreThanTheBytesLeftWhateverTheLengthClaims) {
    // The length claims 2147483647 bytes but two follow, so the position ends at 4 + 2 = 6 and the
    // status stays 1.
    auto file = FileWith(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'h', 'i'}));
    EXPECT_EQ(file->ReadString(), "hi");
    EXPECT_EQ(file->Tell(), 6);
    EXPECT_EQ(file->GetStatus(), 1);
    file->Close();
}

TEST_F(RV3Win32FileTest, ReadStringRefusesANegativeLength) {
    struct Case {
        std::string bytes;
        // The number in the message is the stored length plus one: -1 gives 0, and -2147483648
        // gives -2147483647.
        const char* message;
    };
    const Case cases[] = {
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), "Unable to load string. Insufficient memory to create buffer: 0"},
        {Bytes({0x00, 0x00, 0x00, 0x80}),
         "Unable to load string. Insufficient memory to create buffer: -2147483647"},
    };
    for (const Case& c : cases) {
        auto file = FileWith(c.bytes);
        EXPECT_EQ(RaisedMessage([&] { file->ReadString(); }), c.message);
        file->Close();
    }
}

// A \r and a \n side by side, in either order, make one break, while two of the same kind make two
// with an empty line between.
TEST_F(RV3Win32FileTest, ReadLineEndsALineAtOneBreakOfEachKind) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\n\rcd", {"ab", "cd"}},
        {"ab\rcd", {"ab", "cd"}},
        {"ab\ncd", {"ab", "cd"}},
        {"ab\r\rcd", {"ab", "", "cd"}},
        {"ab\n\ncd", {"ab", "", "cd"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\nx", {"", "x"}},
        {"ab\r\n", {"ab"}},
        {"ab", {"ab"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        auto file = FileWith(c.bytes);
        std::vector<std::string> lines;
        // The body runs once even for an empty file, which yields one empty line. "ab\r\n" yields
        // a single line because ReadLine itself looks past the break and meets the end. The limit
        // of 10 stops the loop should the end never be reported.
        do {
            lines.push_back(file->ReadLine());
        } while (!file->IsEOF() && lines.size() < 10);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(file->ReadLine(), "");
        file->Close();
    }
}

TEST_F(RV3Win32FileTest, SeekFollowsStdioOriginsAndTellReportsThePosition) {
    struct Case {
        int origin;
        int32_t offset;
        bool result;
        int position;
    };
    const Case cases[] = {
        {0, 3, true, 3}, {1, 2, true, 6}, {2, 0, true, 10}, {2, -2, true, 8},
        {0, -1, false, 4}, {1, -5, false, 4}, {3, 0, false, 4},
    };
    auto file = FileWith("0123456789");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << "," << c.offset);
        // All cases share one file, so each starts again from position 4. From there origin 1 with
        // 2 gives 6, origin 2 with -2 gives 8, and a refused seek must still show 4.
        ASSERT_TRUE(file->Seek(0, 4));
        EXPECT_EQ(file->Seek(c.origin, c.offset), c.result);
        EXPECT_EQ(file->Tell(), c.position);
        EXPECT_EQ(file->GetSize(), 10);
        EXPECT_EQ(file->Tell(), c.position) << "GetSize must put the position back";
    }
    file->Close();
}

TEST_F(RV3Win32FileTest, GetBufferCopiesTheRestOfTheFileOnceAndThenSizesByTheCopy) {
    auto file = FileWith("0123456789");
    file->Seek(0, 4);
    uint8_t* buffer = file->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "456789");
    // Once the copy exists the size is that of the copy, 10 - 4 = 6, and no longer that of the
    // file. A second call returns the same pointer.
    EXPECT_EQ(file->GetSize(), 6);
    EXPECT_EQ(file->GetBuffer(), buffer);
    file->Close();

    auto empty = FileWith("");
    // With no bytes to copy the result is null, not an empty block.
    EXPECT_EQ(empty->GetBuffer(), nullptr);
    empty->Close();
}

TEST_F(RV3Win32FileTest, ReadRawRaisesWhenTheStreamReportsAnError) {
    auto file = OpenFile("write-only.bin", kWriteBinary);
    char bytes[4];
    // The 0/4 in the message is the bytes obtained against the bytes asked for.
    EXPECT_EQ(RaisedMessage([&] { file->ReadRaw(4, bytes); }), "Error reading raw file data. (1, 0/4)");
    // Typed reads report through the status only.
    EXPECT_EQ(file->ReadUInt32(), 0u);
    EXPECT_EQ(file->GetStatus(), 2);
    file->Close();
}

TEST_F(RV3Win32FileTest, ReadLineStopsWhenNoByteCanBeReadBeforeTheEnd) {
    auto file = OpenFile("write-only.txt", RV3_FILE_WRITE);
    file->WriteStringRaw("ab\ncd");
    // stdio needs a reposition between writing and reading the same stream; this one also leaves
    // unread bytes ahead.
    file->Seek(0, 0);
    EXPECT_EQ(file->ReadLine(), "");
    // The end is never reported here, so a ReadLine that waited for it alone would loop forever.
    EXPECT_FALSE(file->IsEOF());
    file->Close();

    RV3Win32File closed(nullptr, nullptr);
    EXPECT_EQ(closed.ReadLine(), "");
    EXPECT_EQ(closed.GetStatus(), 2);
}

TEST_F(RV3Win32FileTest, ReadRawReadsWhatIsThereAtTheEnd) {
    auto file = FileWith("abc");
    // Zero-filled so that the three bytes read are followed by a terminator for EXPECT_STREQ.
    char bytes[8] = {};
    // Running out of data is no error: the count is short, nothing is raised and the status stays
    // 1.
    EXPECT_EQ(file->ReadRaw(8, bytes), 3u);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(file->GetStatus(), 1);
    EXPECT_EQ(file->ReadRaw(8, nullptr), 0u);
    file->Close();
}

// Mode 0 holds everything until Close, mode 1 releases text up to the newline, and mode 2 writes
// at once, as does the out-of-range 7.
TEST_F(RV3Win32FileTest, BufferModeDecidesWhenWrittenBytesReachTheDisk) {
    struct Case {
        int mode;
        std::string text;
        std::string onDiskBeforeClose;
    };
    const Case cases[] = {
        {0, "ab\ncd", ""},
        {1, "ab\ncd", "ab\n"},
        {2, "ab\ncd", "ab\ncd"},
        {7, "ab\ncd", "ab\ncd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto file = OpenFile("buffered.txt", RV3_FILE_WRITE);
        // Set before the first write so that the mode governs all of the text.
        file->SetBufferMode(c.mode);
        file->WriteStringRaw(c.text);
        EXPECT_EQ(Get("buffered.txt"), c.onDiskBeforeClose);
        file->Close();
        EXPECT_EQ(Get("buffered.txt"), c.text);
    }
}

TEST_F(RV3Win32FileTest, AFileWithoutAStreamFailsEveryOperation) {
    RV3Win32File file(nullptr, nullptr);
    EXPECT_EQ(file.GetStatus(), 2);
    // Returning double lets counts, values, false and a null check all be compared with 0 in one
    // loop.
    const std::function<double()> operations[] = {
        [&] { return file.ReadInt8(); },       [&] { return file.ReadUInt32(); },
        [&] { return file.ReadFloat(); },      [&] { return file.ReadDouble(); },
        [&] { return file.ReadString().size(); },
        [&] { return file.WriteInt32(1); },    [&] { return file.WriteDouble(1.0); },
        [&] { return file.WriteString("x"); }, [&] { return file.WriteRaw(1, "x"); },
        [&] { return file.Seek(0, 0); },       [&] { return file.GetSize(); },
        [&] { return file.Tell(); },           [&] { return file.IsEOF(); },
        [&] { return file.GetBuffer() != nullptr; },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(operation(), 0);
        EXPECT_EQ(file.GetStatus(), 2);
    }
    // Unlike the operations above, this one raises.
    EXPECT_EQ(RaisedMessage([&] { file.SetBufferMode(0); }), "Attempted to set buffer mode before opening a file.");
}

}  // namespace
