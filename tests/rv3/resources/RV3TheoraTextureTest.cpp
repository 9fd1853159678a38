// The Theora video texture against libtheora's own decode of the same clip
// (tests/data/video, written by tools/mkvideo): 64x48 coded frames with a
// 60x40 picture region, 4 frames.

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "ResourceTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3TheoraTexture.h"

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
constexpr char kClip[] = "video/clip.ogv";

std::string ReadWhole(const std::string& path) {
    std::string bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, n);
        std::fclose(in);
    }
    return bytes;
}

// Every frame of the clip as texels: Y, Cb, Cr of libtheora's planes, then 255.
std::vector<std::vector<uint8_t>> ReferenceFrames(const std::string& clip) {
    std::vector<std::vector<uint8_t>> frames;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(clip.size()));
    std::copy(clip.begin(), clip.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(clip.size()));
    ogg_stream_state stream{};
    bool started = false;
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
        started = true;
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            if (!decoder && th_decode_headerin(&info, &comment, &setup, &packet) > 0) continue;
            if (!decoder) decoder = th_decode_alloc(&info, setup);
            if (!decoder) {
                ADD_FAILURE() << "the fixture's headers do not decode";
                break;
            }
            if (th_decode_packetin(decoder, &packet, nullptr) != 0) ADD_FAILURE() << "reference decode failed";
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            std::vector<uint8_t> texels;
            for (uint32_t i = 0; i < kHeight; ++i)
                for (uint32_t j = 0; j < kWidth; ++j) {
                    texels.push_back(planes[0].data[static_cast<ptrdiff_t>(i) * planes[0].stride + j]);
                    texels.push_back(planes[1].data[static_cast<ptrdiff_t>(i / 2) * planes[1].stride + j / 2]);
                    texels.push_back(planes[2].data[static_cast<ptrdiff_t>(i / 2) * planes[2].stride + j / 2]);
                    texels.push_back(255);
                }
            frames.push_back(std::move(texels));
        }
    }
    if (decoder) th_decode_free(decoder);
    if (setup) th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (started) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

// The clip's stream again with another frame size in its first header
// packet (16-bit counts of 16-pixel macroblocks at bytes 10 and 12), pages
// rebuilt so that their checksums hold.
std::string WithFrameSize(const std::string& clip, uint32_t width, uint32_t height) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(clip.size()));
    std::copy(clip.begin(), clip.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(clip.size()));
    ogg_stream_state in{};
    ogg_stream_state out{};
    bool started = false;
    bool first = true;
    std::string bytes;
    ogg_page page;
    ogg_page written;
    ogg_packet packet;
    const auto put = [&] {
        bytes.append(reinterpret_cast<const char*>(written.header), static_cast<size_t>(written.header_len));
        bytes.append(reinterpret_cast<const char*>(written.body), static_cast<size_t>(written.body_len));
    };
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!started) {
            ogg_stream_init(&in, ogg_page_serialno(&page));
            ogg_stream_init(&out, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&in, &page);
        while (ogg_stream_packetout(&in, &packet) > 0) {
            std::vector<unsigned char> data(packet.packet, packet.packet + packet.bytes);
            if (first) {
                const uint32_t counts[2] = {width / 16, height / 16};
                for (int i = 0; i < 2; ++i) {
                    data[10 + 2 * i] = static_cast<unsigned char>(counts[i] >> 8);
                    data[11 + 2 * i] = static_cast<unsigned char>(counts[i] & 0xFF);
                }
            }
            packet.packet = data.data();
            ogg_stream_packetin(&out, &packet);
            // The first header packet has its page to itself, as a stream's first page must.
            while (first && ogg_stream_flush(&out, &written)) put();
            first = false;
        }
        while (ogg_stream_pageout(&out, &written)) put();
    }
    while (ogg_stream_flush(&out, &written)) put();
    if (started) {
        ogg_stream_clear(&in);
        ogg_stream_clear(&out);
    }
    ogg_sync_clear(&sync);
    return bytes;
}

// Level 0 of a 32-bit texture, row after row, 4 bytes a texel.
std::vector<uint8_t> Texels(gfx9::Texture* texture) {
    std::vector<uint8_t> texels;
    gfx9::D3DLOCKED_RECT locked{};
    if (gfx9::FAILED(texture->LockRect(0, &locked, nullptr, gfx9::D3DLOCK_READONLY))) {
        ADD_FAILURE() << "cannot lock the texture";
        return texels;
    }
    const auto* bits = static_cast<const uint8_t*>(locked.pBits);
    for (uint32_t row = 0; row < kHeight; ++row)
        texels.insert(texels.end(), bits + row * locked.Pitch, bits + row * locked.Pitch + kWidth * 4);
    texture->UnlockRect(0);
    return texels;
}

class videoTheoraTexture : public ResourceTest {
protected:
    videoTheoraTexture() : clipBytes(ReadWhole(std::string(KESTRION_TEST_DATA_DIR) + "/" + kClip)) {
        reference = ReferenceFrames(clipBytes);
    }

    gfx9::Texture* Shown(RV3TheoraTexture* video) const { return static_cast<gfx9::Texture*>(video->GetTexture()); }

    std::string clipBytes;
    std::vector<std::vector<uint8_t>> reference;
};

TEST_F(videoTheoraTexture, PlaysDecodedPlanesAtFifteenFramesASecondAndLoops) {
    ASSERT_EQ(reference.size(), 4u) << "the fixture holds four frames";
    ASSERT_NE(reference[0], reference[1]);

    RV3TheoraTexture* video = manager->CreateTheoraTexture(kClip, 1);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetKind(), RV3ResourceDynamicTexture);
    EXPECT_EQ(video->GetFormat(), static_cast<uint32_t>(gfx9::D3DFMT_A8R8G8B8));
    EXPECT_TRUE(video->IsCached());
    // The coded frame, not the 60x40 picture region inside it.
    EXPECT_EQ(video->GetWidth(), kWidth);
    EXPECT_EQ(video->GetHeight(), kHeight);
    EXPECT_EQ(video->GetFramesDecoded(), 1u);

    // Each step: frame time, frames decoded by then, frame shown. The file
    // is rewound after the fourth frame without re-reading the headers.
    struct Step {
        float    milliseconds;
        uint32_t decoded;
        size_t   shown;
    };
    const Step steps[] = {
        {100.0f, 2, 1},  // one period passes, 33.3 left over
        {40.0f, 3, 2},   // 73.3 > 66.7: one more
        {70.0f, 4, 3},
        {70.0f, 5, 0},   // past the end: the first frame again
        {140.0f, 7, 2},  // two periods: frame 1 decoded and dropped, frame 2 shown
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "after Update(" << step.milliseconds << ")");
        video->Update(step.milliseconds);
        EXPECT_EQ(video->GetFramesDecoded(), step.decoded);
        EXPECT_EQ(Texels(video->GetSource()), reference[step.shown]);
        EXPECT_EQ(Texels(Shown(video)), reference[step.shown]);
    }
}

TEST_F(videoTheoraTexture, ReleaseThenCacheStartsAgainFromTheFirstFrame) {
    RV3TheoraTexture* video = manager->CreateTheoraTexture(kClip, 1);
    // No period has passed, but the frame Cache decoded is written.
    video->Update(66.0f);
    EXPECT_EQ(video->GetFramesDecoded(), 1u);
    EXPECT_EQ(Texels(video->GetSource()), reference[0]);
    video->Update(10.0f);
    video->Update(60.0f);
    ASSERT_EQ(Texels(video->GetSource()), reference[2]);

    EXPECT_EQ(video->Release(), 1);
    EXPECT_FALSE(video->IsCached());
    EXPECT_EQ(video->Cache(), 1);
    ASSERT_TRUE(video->IsCached());
    // The fresh textures get the first frame at once, not a period later.
    video->Update(0.0f);
    EXPECT_EQ(Texels(video->GetSource()), reference[0]);
    video->Update(70.0f);
    EXPECT_EQ(Texels(video->GetSource()), reference[1]);
}

TEST_F(videoTheoraTexture, RefusesFilesThatHoldNoPlayableVideo) {
    // The clip without its first page: the stream no longer starts with its beginning.
    const size_t secondPage = clipBytes.find("OggS", 4);
    ASSERT_NE(secondPage, std::string::npos);
    AddFile("video/nobos.ogv", clipBytes.substr(secondPage));
    AddFile("video/empty.ogv", "");

    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"video/missing.ogv", "Cannot open file for theora texture: video/missing.ogv"},
        {"video/nobos.ogv", "First ogg page should be stream header."},
        // Without a frame the file would be rewound and read again for ever.
        {"video/headers.ogv", "Error decoding theora stream. No video frame in the file. (video/headers.ogv)"},
        {"video/empty.ogv", "Error decoding theora stream. No video frame in the file. (video/empty.ogv)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf([&] { manager->CreateTheoraTexture(c.name, 1); }), c.message);
        // A second try opens the file afresh and fails the same way.
        RV3TheoraTexture* kept = static_cast<RV3TheoraTexture*>(manager->GetResources().back().get());
        EXPECT_EQ(MessageOf([&] { kept->Cache(); }), c.message);
        EXPECT_FALSE(kept->IsCached());
    }
}

TEST_F(videoTheoraTexture, DeviceRefusalsRaiseAndLeaveTheTextureToTryAgain) {
    auto* device = gfx9::null::AsNullDevice(Device());
    device->FailNext("CreateTexture", gfx9::E_OUTOFMEMORY);
    EXPECT_EQ(MessageOf([&] { manager->CreateTheoraTexture(kClip, 1); }),
              "Error creating theora texture. (Width: 64, Height: 48, Format: 21, Err: E_OUTOFMEMORY)");
    auto* video = static_cast<RV3TheoraTexture*>(manager->GetResources().back().get());
    EXPECT_EQ(video->Cache(), 1);
    ASSERT_TRUE(video->IsCached());

    // A refused lock keeps the frame waiting for the next update.
    device->FailNext("LockRect", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(MessageOf([&] { video->Update(0.0f); }),
              "Error locking dynamic texture in theora texture. video/clip.ogv");
    video->Update(0.0f);
    EXPECT_EQ(Texels(video->GetSource()), reference[0]);
}

// The frame size is the file's claim: a frame larger than the device's
// largest texture, than 8192 a side, or than the file could hold is refused
// before the decoder or a texture is made for it.
TEST_F(videoTheoraTexture, RefusesFramesLargerThanTheDeviceOrTheFileCanHold) {
    const std::string huge = WithFrameSize(clipBytes, 65520, 65520);
    const std::string big = WithFrameSize(clipBytes, 8192, 8192);
    AddFile("video/huge.ogv", huge);
    AddFile("video/big.ogv", big);
    AddFile("video/wide.ogv", WithFrameSize(clipBytes, 8208, 48));
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"video/huge.ogv", "Error caching theora texture. Frame size 65520 x 65520 exceeds 8192 x 8192. (video/huge.ogv)"},
        {"video/big.ogv", "Error caching theora texture. Frame size 8192 x 8192 is more than a file of " +
                              std::to_string(big.size()) + " bytes can hold. (video/big.ogv)"},
        {"video/wide.ogv", "Error caching theora texture. Frame size 8208 x 48 exceeds 8192 x 8192. (video/wide.ogv)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        EXPECT_EQ(MessageOf([&] { manager->CreateTheoraTexture(c.name, 1); }), c.message);
        auto* refused = static_cast<RV3TheoraTexture*>(manager->GetResources().back().get());
        EXPECT_EQ(refused->GetFramesDecoded(), 0u);
        EXPECT_EQ(refused->GetWidth(), 0u);
        EXPECT_EQ(Log().Count("CreateTexture"), 0u);
        EXPECT_EQ(MessageOf([&] { refused->Cache(); }), c.message);
    }
}

TEST_F(videoTheoraTexture, RefusesFramesLargerThanTheDevicesLargestTexture) {
    gfx9::D3DCAPS9 caps = gfx9::null::DefaultCaps();
    caps.MaxTextureWidth = 32;
    caps.MaxTextureHeight = 64;
    gfx9::null::SetCaps(gfx9::D3DDEVTYPE_HAL, caps);
    display.Init();
    ASSERT_EQ(shaders.Init(&app), 1);
    EXPECT_EQ(MessageOf([&] { manager->CreateTheoraTexture(kClip, 1); }),
              "Error caching theora texture. Frame size 64 x 48 exceeds 32 x 64. (video/clip.ogv)");
}

TEST_F(videoTheoraTexture, WaitsForADeviceAndPlaysNothingWithoutAName) {
    display.SetDevice(nullptr);
    RV3TheoraTexture* video = manager->CreateTheoraTexture(kClip, 1);
    EXPECT_EQ(video->Cache(), 0);
    EXPECT_FALSE(video->IsCached());
    EXPECT_EQ(MessageOf([&] { video->Update(100.0f); }), "Error trying to read from ogg file. File not open.");

    display.SetDevice(gfx9::null::CreateTestDevice());
    RV3TheoraTexture* nameless = manager->CreateTheoraTexture("", 1);
    EXPECT_EQ(nameless->Cache(), 1);
    EXPECT_FALSE(nameless->IsCached());
}

}  // namespace
