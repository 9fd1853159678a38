// The AVI video texture over files written here by a small writer of our
// own, held in memory: 24- and 32-bit frames, odd chunk sizes, and the
// damaged files its checks must refuse.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3AVITexture.h"

namespace {

std::string U32(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return bytes;
}

// A chunk: id, size, data, and the pad byte an odd size needs.
std::string Chunk(const std::string& id, const std::string& data) {
    std::string bytes = id + U32(static_cast<uint32_t>(data.size())) + data;
    if (data.size() % 2) bytes.push_back('\0');
    return bytes;
}

std::string List(const std::string& type, const std::string& content) { return Chunk("LIST", type + content); }

// Writes AVI files of uncompressed frames; each field can be spoiled.
struct AviWriter {
    uint32_t width = 2;
    uint32_t height = 2;
    uint16_t bitCount = 24;
    std::vector<std::string> frames;  // stored bytes of each frame chunk
    std::string riff = "RIFF";
    std::string form = "AVI ";
    std::string headerList = "LIST";
    size_t mainHeaderSize = 56;       // bytes of "avih" written
    bool withMainHeader = true;
    bool withFormat = true;
    std::string framesType = "movi";
    std::string extraHeaders;         // more chunks inside the header list
    std::string beforeFrames;         // top-level chunks between the lists

    std::string MainHeader() const {
        std::string body(56, '\0');
        body.replace(16, 4, U32(static_cast<uint32_t>(frames.size())));
        body.replace(32, 4, U32(width));
        body.replace(36, 4, U32(height));
        return body.substr(0, mainHeaderSize);
    }
    std::string Format() const {
        std::string body(40, '\0');
        body.replace(0, 4, U32(40));
        body.replace(4, 4, U32(width));
        body.replace(8, 4, U32(height));
        body[12] = 1;
        body[14] = static_cast<char>(bitCount & 0xFF);
        body[15] = static_cast<char>(bitCount >> 8);
        return body;
    }
    std::string Bytes() const {
        std::string headers;
        if (withMainHeader) headers += Chunk("avih", MainHeader());
        std::string stream = Chunk("strh", std::string(56, '\0'));
        if (withFormat) stream += Chunk("strf", Format());
        headers += List("strl", stream) + extraHeaders;
        std::string movi;
        for (const std::string& frame : frames) movi += Chunk("00db", frame);
        const std::string hdrl = headerList + U32(static_cast<uint32_t>(headers.size() + 4)) + "hdrl" + headers;
        const std::string content = form + hdrl + beforeFrames + Chunk("JUNK", "pad") + List(framesType, movi);
        return riff + U32(static_cast<uint32_t>(content.size())) + content;
    }
};

// A frame whose every byte tells frame, pixel and channel apart.
std::string Frame(uint32_t pixels, uint32_t bytesPerPixel, uint8_t seed) {
    std::string bytes;
    for (uint32_t i = 0; i < pixels * bytesPerPixel; ++i) bytes.push_back(static_cast<char>(seed + i));
    return bytes;
}

class videoAVITexture : public ResourceTest {
protected:
    RV3AVITexture* Play(const AviWriter& writer, const std::string& name = "video/clip.avi") {
        AddFile(name, writer.Bytes());
        return manager->CreateAVITexture(name, 1);
    }
    // Texel (x, y) of the texture shown, as its four bytes in memory.
    static std::vector<uint8_t> TexelBytes(RV3AVITexture* video, uint32_t x, uint32_t y) {
        const uint32_t value = Pixel(static_cast<gfx9::Texture*>(video->GetTexture()), 0, x, y);
        return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                static_cast<uint8_t>(value >> 24)};
    }
};

TEST_F(videoAVITexture, Shows24BitFramesAsOpaqueTexelsInFileOrder) {
    AviWriter writer;
    writer.frames = {std::string("\x0a\x14\x1e") + Frame(3, 3, 100)};
    RV3AVITexture* video = Play(writer);
    ASSERT_TRUE(video->IsCached());
    EXPECT_EQ(video->GetWidth(), 2u);
    EXPECT_EQ(video->GetHeight(), 2u);

    video->Update(0.0f);
    // The first stored pixel is the top-left texel; rows carry no padding.
    EXPECT_EQ(TexelBytes(video, 0, 0), (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(TexelBytes(video, 1, 0), (std::vector<uint8_t>{100, 101, 102, 255}));
    EXPECT_EQ(TexelBytes(video, 0, 1), (std::vector<uint8_t>{103, 104, 105, 255}));
    EXPECT_EQ(TexelBytes(video, 1, 1), (std::vector<uint8_t>{106, 107, 108, 255}));
}

TEST_F(videoAVITexture, StepsThroughFramesSkippingOddChunkTailsAndLoops) {
    // 32-bit frames are copied as they are. The second chunk is one byte
    // longer than a frame (odd, so padded); the third has 3 spare bytes.
    AviWriter writer;
    writer.bitCount = 32;
    writer.frames = {Frame(4, 4, 0), Frame(4, 4, 40) + "x", Frame(4, 4, 80) + "xyz"};
    RV3AVITexture* video = Play(writer);

    auto firstTexel = [](uint8_t seed) {
        return std::vector<uint8_t>{seed, uint8_t(seed + 1), uint8_t(seed + 2), uint8_t(seed + 3)};
    };
    const struct {
        float   milliseconds;
        uint8_t seed;  // the frame shown afterwards
    } steps[] = {
        {10.0f, 0},    // the first frame, read by Cache
        {60.0f, 40},   // 70 ms
        {70.0f, 80},
        {70.0f, 0},    // past the last chunk: the first frame again
        {140.0f, 80},  // two periods: the second frame is read and dropped
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "after Update(" << step.milliseconds << ")");
        video->Update(step.milliseconds);
        EXPECT_EQ(TexelBytes(video, 0, 0), firstTexel(step.seed));
        EXPECT_EQ(TexelBytes(video, 1, 1)[0], static_cast<uint8_t>(step.seed + 12));
    }
}

TEST_F(videoAVITexture, ReleasedTextureRestartsOnItsNextUpdate) {
    AviWriter writer;
    writer.frames = {Frame(4, 3, 7), Frame(4, 3, 50)};
    RV3AVITexture* video = Play(writer);
    video->Update(70.0f);
    ASSERT_EQ(TexelBytes(video, 0, 0)[0], 50);

    EXPECT_EQ(video->Release(), 1);
    EXPECT_FALSE(video->IsCached());
    // The fresh textures get the first frame at once, not a period later.
    video->Update(0.0f);
    ASSERT_TRUE(video->IsCached());
    EXPECT_EQ(TexelBytes(video, 0, 0)[0], 7);
}

TEST_F(videoAVITexture, RefusesDamagedFilesWithTheirMessages) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep = List("deep", deep);

    const struct {
        const char* what;
        std::function<void(AviWriter&)> spoil;
        const char* message;
    } cases[] = {
        {"RIFX", [](AviWriter& w) { w.riff = "RIFX"; }, "Error loading AVI File. File is not in RIFF format."},
        {"WAVE", [](AviWriter& w) { w.form = "WAVE"; }, "Error loading AVI File. RIFF file is not an AVI."},
        {"no header list", [](AviWriter& w) { w.headerList = "JUNK"; },
         "Error loading AVI File. List chunk expected in AVI file."},
        {"cut avih", [](AviWriter& w) { w.mainHeaderSize = 40; },
         "Error loading AVI File. Error loading main avi header."},
        {"no movi", [](AviWriter& w) { w.framesType = "rec "; }, "Error loading AVI File. Could not find data."},
        {"no avih", [](AviWriter& w) { w.withMainHeader = false; }, "Error loading AVI File. Main avi header missing."},
        {"no strf", [](AviWriter& w) { w.withFormat = false; }, "Error loading AVI File. Data format missing."},
        {"frame larger than the file", [](AviWriter& w) { w.width = w.height = 0x10000; },
         "Error loading AVI File. Frame size does not fit the data. (Width: 65536, Height: 65536, Bits: 24)"},
        {"lists nested without end", [&](AviWriter& w) { w.extraHeaders = deep; },
         "Error loading AVI File. Lists are nested too deeply."},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AviWriter writer;
        writer.frames = {Frame(4, 3, 0)};
        c.spoil(writer);
        const std::string name = "video/bad" + std::to_string(index++) + ".avi";
        EXPECT_EQ(MessageOf([&] { Play(writer, name); }), c.message);
        // The file is closed again, so each update tries it afresh and fails alike.
        auto* kept = static_cast<RV3AVITexture*>(manager->GetResources().back().get());
        EXPECT_EQ(MessageOf([&] { kept->Update(100.0f); }), c.message);
        EXPECT_FALSE(kept->IsCached());
    }
}

TEST_F(videoAVITexture, FailsWhenPlaybackMeetsAShortChunkOrAnUnknownBitCount) {
    AviWriter audio;
    audio.frames = {Frame(4, 3, 0), "short"};
    RV3AVITexture* video = Play(audio, "video/audio.avi");
    EXPECT_EQ(MessageOf([&] { video->Update(70.0f); }),
              "Error reading AVI file. Not enough data to fill frame buffer.");

    AviWriter sixteen;
    sixteen.bitCount = 16;
    sixteen.frames = {Frame(4, 2, 0)};
    RV3AVITexture* old = Play(sixteen, "video/16bit.avi");
    ASSERT_TRUE(old->IsCached());
    EXPECT_EQ(MessageOf([&] { old->Update(0.0f); }), "Don't know how to decode this bitcount.");
}

TEST_F(videoAVITexture, DeviceRefusalsRaiseAndLeaveTheTextureToTryAgain) {
    AviWriter writer;
    writer.frames = {Frame(4, 3, 9)};
    auto* device = gfx9::null::AsNullDevice(Device());
    device->FailNext("CreateTexture", gfx9::E_OUTOFMEMORY);
    EXPECT_EQ(MessageOf([&] { Play(writer); }),
              "Error creating AVI texture. (Width: 2, Height: 2, Format: 21, Err: E_OUTOFMEMORY)");
    auto* video = static_cast<RV3AVITexture*>(manager->GetResources().back().get());

    // A refused lock keeps the frame waiting for the next update.
    device->FailNext("LockRect", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(MessageOf([&] { video->Update(0.0f); }),
              "Error locking dynamic texture in AVI texture. video/clip.avi");
    ASSERT_TRUE(video->IsCached());
    video->Update(0.0f);
    EXPECT_EQ(TexelBytes(video, 0, 0), (std::vector<uint8_t>{9, 10, 11, 255}));
}

TEST_F(videoAVITexture, MissingFileIsNamedInTheError) {
    EXPECT_EQ(MessageOf([&] { manager->CreateAVITexture("video/none.avi", 1); }),
              "Cannot open file for AVI texture: video/none.avi");
}

}  // namespace
