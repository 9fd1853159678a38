/*
 * Tests the stream class and the two stream buffers that present one archive entry as an ordinary
 * istream. One buffer serves an entry held in memory, the other a byte range of an archive on
 * disk, read through a chunk the stream supplies. The same seek rules are tried on both. Refusals
 * that raise are provoked on the buffer itself, because istream's own functions catch exceptions
 * and turn them into a state bit.
 */
#include "rv3/files/RV3IStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3ArchiveIStreamBuf.h"
#include "rv3/files/RV3ArchiveIStreamBufNonStream.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// Ownership of the bytes moves into the stream buffer. The position is not rewound after writing,
// yet reads are expected to begin at the first byte.
std::unique_ptr<RV3ArchiveIStreamBufNonStream> EntryBuffer(const std::string& bytes) {
    auto buffer = std::make_unique<RV3Buffer>();
    buffer->Allocate(0, 0);
    buffer->WriteStringRaw(bytes);
    return std::make_unique<RV3ArchiveIStreamBufNonStream>(std::move(buffer));
}

// Takes characters straight from the stream buffer, so white space is kept and reaching the end
// leaves the stream's state bits alone.
std::string ReadRest(std::istream& stream) {
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Runs f and expects it to raise RV3Exception with the given message.
template <class F>
void ExpectRaises(F f, const char* message) {
    try {
        f();
        ADD_FAILURE() << "expected: " << message;
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), message);
        EXPECT_STREQ(e.SourceFile(), "RV3ArchiveSystem");
    }
}

// A stream buffer that reports the read buffer it is given and its own end.
class WatchedBuffer : public std::stringbuf {
public:
    // Both pointers refer to the test's own variables, which must outlive the buffer because the
    // destructor still writes through one of them.
    WatchedBuffer(std::streamsize* givenSize, bool* destroyed)
        : std::stringbuf("data"), m_givenSize(givenSize), m_destroyed(destroyed) {}
    ~WatchedBuffer() override { *m_destroyed = true; }

protected:
    // Notes the size and leaves the given memory unused, so the text stays readable from the
    // string buffer.
    std::streambuf* setbuf(char*, std::streamsize size) override {
        *m_givenSize = size;
        return this;
    }

private:
    std::streamsize* m_givenSize;
    bool* m_destroyed;
};

// An archive file on disk: a header, the entry "0123456789", a trailer.
class RV3ArchiveIStreamBufOnDisk : public testing::Test {
protected:
    void SetUp() override {
        const auto folder = std::filesystem::path(KESTRION_TEST_HOME) / "rv3-istream";
        std::filesystem::create_directories(folder);
        m_path = (folder / "entry.rva").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test opens it.
        std::ofstream(m_path, std::ios::binary) << "HEADER0123456789TRAILER";
    }
    std::unique_ptr<RV3ArchiveIStreamBuf> Entry() const {
        // HEADER takes 6 bytes, so the entry covers bytes 6 to 15 of the file. An H or a T among
        // the results would betray a read outside it.
        return std::make_unique<RV3ArchiveIStreamBuf>(m_path, 6, 10);
    }

    std::string m_path;
};

TEST(RV3IStream, OwnsItsStreamBufferAndLetsGoOnRelease) {
    // A stream without a buffer starts out bad, the same state that Release leaves behind below.
    RV3IStream empty;
    EXPECT_TRUE(empty.bad());

    std::streamsize givenSize = 0;
    bool destroyed = false;
    {
        RV3IStream stream(std::make_unique<WatchedBuffer>(&givenSize, &destroyed), 64);
        EXPECT_EQ(givenSize, 64);
        EXPECT_EQ(ReadRest(stream), "data");
    }
    EXPECT_TRUE(destroyed);

    destroyed = false;
    RV3IStream stream(std::make_unique<WatchedBuffer>(&givenSize, &destroyed));
    EXPECT_TRUE(stream.good());
    stream.Release();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(stream.bad());

    // Reset has to clear the bad state as well as install the buffer, or the read below would give
    // nothing.
    stream.Reset(EntryBuffer("again"));
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(ReadRest(stream), "again");
}

TEST(RV3ArchiveIStreamBufNonStream, SeeksLandOnlyOnBytesOfTheEntry) {
    RV3IStream stream(EntryBuffer("0123456789"));
    EXPECT_TRUE(stream.seekg(9));
    EXPECT_EQ(stream.get(), '9');

    EXPECT_FALSE(stream.seekg(10));  // the end itself is refused
    // A refused seek sets the fail bit, and later reads and seeks would fail too if it stayed.
    stream.clear();

    stream.seekg(0);
    char five[5];
    stream.read(five, 5);
    // Five bytes were read, so two back from position 5 is 3.
    EXPECT_TRUE(stream.seekg(-2, std::ios_base::cur));
    EXPECT_EQ(stream.tellg(), 3);
    EXPECT_TRUE(stream.seekg(-1, std::ios_base::end));
    EXPECT_EQ(stream.get(), '9');
    EXPECT_FALSE(stream.seekg(-1));
}

TEST(RV3ArchiveIStreamBufNonStream, ReadsByteFFAsDataAndCountsWhatRemains) {
    // Built in pieces so that the hex escape ends before the b and the zero byte is kept.
    RV3IStream stream(EntryBuffer(std::string("a\xFF") + '\0' + "b"));
    EXPECT_EQ(stream.get(), 'a');
    EXPECT_EQ(stream.rdbuf()->in_avail(), 3);
    // As a signed char this byte equals -1, the usual end-of-file value, so it must be returned as
    // the unsigned 255.
    EXPECT_EQ(stream.get(), 0xFF);
    EXPECT_EQ(ReadRest(stream), std::string(1, '\0') + "b");
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
}

TEST(RV3ArchiveIStreamBufNonStream, RefusesPutbackAndUnknownSeekWays) {
    // At the start of the entry there is no earlier character to step back to, so sungetc has to
    // ask the buffer, which refuses.
    auto buffer = EntryBuffer("xy");
    ExpectRaises([&] { buffer->sungetc(); }, "Not supporting putback");
    ExpectRaises([&] { buffer->pubseekoff(0, static_cast<std::ios_base::seekdir>(99)); },
                 "Invalid 'way' parameter specified for RV3ArchiveIStreamBuf::seekoff().");
}

TEST_F(RV3ArchiveIStreamBufOnDisk, ReadsTheEntryChunkByChunk) {
    // Ten bytes do not fit one 4-byte chunk, so the buffer must refill and cut the last fill short
    // of the trailer.
    RV3IStream stream(Entry(), 4);
    EXPECT_EQ(ReadRest(stream), "0123456789");
}

TEST_F(RV3ArchiveIStreamBufOnDisk, SeeksStayInsideTheEntry) {
    RV3IStream stream(Entry(), 3);
    EXPECT_TRUE(stream.seekg(9));
    EXPECT_EQ(stream.get(), '9');
    // The file goes on with the trailer here, but the entry has ended.
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
    stream.clear();

    EXPECT_FALSE(stream.seekg(10));
    stream.clear();

    ASSERT_TRUE(stream.seekg(0));
    char five[5];
    ASSERT_TRUE(stream.read(five, 5));
    // The position must count the bytes handed out, not those fetched into the chunk: 5 - 2 = 3.
    EXPECT_TRUE(stream.seekg(-2, std::ios_base::cur));
    EXPECT_EQ(stream.tellg(), 3);
    EXPECT_EQ(ReadRest(stream), "3456789");
}

TEST_F(RV3ArchiveIStreamBufOnDisk, NeedsAReadBufferAndRefusesPutback) {
    auto entry = Entry();
    ExpectRaises([&] { entry->sgetc(); }, "Not supporting unbuffered input");
    ExpectRaises([&] { entry->pubseekoff(0, static_cast<std::ios_base::seekdir>(99)); },
                 "Invalid 'way' parameter specified for RV3ArchiveIStreamBuf::seekoff().");
    char chunk[4];
    entry->pubsetbuf(chunk, sizeof chunk);
    EXPECT_EQ(entry->sbumpc(), '0');
    // After sbumpc alone, sungetc could step back inside the chunk without asking the buffer.
    // Seeking to 0 first leaves nothing to step back over.
    entry->pubseekpos(0);
    ExpectRaises([&] { entry->sungetc(); }, "Not supporting putback");
}

TEST_F(RV3ArchiveIStreamBufOnDisk, MissingArchiveReadsNothing) {
    RV3IStream stream(std::make_unique<RV3ArchiveIStreamBuf>(m_path + ".missing", 0, 10), 4);
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
    // Without this the seek would fail on the state left by get, and the test would say nothing
    // about the missing file.
    stream.clear();
    EXPECT_FALSE(stream.seekg(0));
}

}  // namespace
