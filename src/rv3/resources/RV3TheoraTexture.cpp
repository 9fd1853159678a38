#include "rv3/resources/RV3TheoraTexture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/gfx9/ErrorString.h"
#include "rv3/resources/RV3BoundStateCache.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/resources/RV3LockedSurface.h"
#include "rv3/resources/RV3ResourceManager.h"

#define THEORA_THROW(message) RV3_THROW(RV3Exception, (message), "Resources\\RV3TheoraTexture")

namespace {
constexpr uint32_t kReadSize = 4096;
// The largest frame side taken whatever the device could hold: a frame this
// size already needs a quarter of a gigabyte per texture.
constexpr uint32_t kMaxFrameSide = 8192;
// How many bytes of decoded planes one byte of file may claim. Real footage
// stays far below: a second of one colour at 1920 x 1088 comes to 540, the
// three header packets alone taking some 3 KB of any file.
constexpr uint64_t kMaxPlaneBytesPerFileByte = 1024;

// Bytes of the three planes of a frame in a pixel format (4:2:0, 4:2:2, 4:4:4).
uint64_t PlaneBytes(const th_info& info) {
    const uint64_t luma = uint64_t{info.frame_width} * info.frame_height;
    switch (info.pixel_fmt) {
        case TH_PF_420: return luma + 2 * (luma / 4);
        case TH_PF_422: return luma + 2 * (luma / 2);
        default: return 3 * luma;
    }
}
}  // namespace

RV3TheoraTexture::RV3TheoraTexture() {
    ogg_sync_init(&m_sync);
    th_info_init(&m_info);
    th_comment_init(&m_comment);
}

RV3TheoraTexture::~RV3TheoraTexture() {
    if (m_file) {
        try {
            CloseFile();
        } catch (const RV3Exception&) {
            // The file is closed only here, so a second close cannot happen.
        }
    }
    if (m_decoder) th_decode_free(m_decoder);
    if (m_setup) th_setup_free(m_setup);
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
    if (m_streamStarted) ogg_stream_clear(&m_stream);
    ogg_sync_clear(&m_sync);
}

int32_t RV3TheoraTexture::Cache() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;
    if (m_file || GetName().empty()) return 1;

    RV3FileManager* files = RV3ResourceManager::CurrentFileManager();
    if (files) m_file = files->Open(RV3FileReference(GetName()), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!m_file) THEORA_THROW(FormatString("Cannot open file for theora texture: %s", GetName().c_str()));
    m_frameThisPass = false;
    try {
        DecodeNextFrame();
        if (!m_headersDone || !m_decoder)
            THEORA_THROW(std::string("Error caching theora texture. Stream could not be initialized."));
        CreateTextures(*device);
    } catch (...) {
        // Closed again so that a later Cache starts over instead of taking a
        // half-read stream for an open one; half-read headers are forgotten
        // too, since the decoder refuses a header packet it has already seen.
        Release();
        if (!m_headersDone) ForgetHeaders();
        throw;
    }
    // Fresh textures are empty: the frame just decoded is written by the next Update.
    m_framePending = true;
    return 1;
}

void RV3TheoraTexture::CreateTextures(gfx9::Device& device) {
    // The coded frame, not the picture region: the planes are laid out at that size.
    SetDescription(m_info.frame_width, m_info.frame_height, GetFormat(), GetLevels());
    const auto format = static_cast<gfx9::D3DFORMAT>(GetFormat());
    if (!m_texture) {
        gfx9::Ref<gfx9::Texture> texture;
        const gfx9::HRESULT hr = device.CreateTexture(GetWidth(), GetHeight(), GetLevels(), gfx9::D3DUSAGE_DYNAMIC,
                                                       format, gfx9::D3DPOOL_DEFAULT, texture.Receive());
        if (gfx9::FAILED(hr))
            THEORA_THROW(FormatString("Error creating theora texture. (Width: %d, Height: %d, Format: %d, Err: %s)",
                                      static_cast<int>(GetWidth()), static_cast<int>(GetHeight()),
                                      static_cast<int>(GetFormat()), gfx9::DXGetErrorString(hr).c_str()));
        m_texture = gfx9::Ref<gfx9::BaseTexture>(texture.Detach());
    }
    if (!GetSource()) {
        gfx9::Ref<gfx9::Texture> source;
        const gfx9::HRESULT hr = device.CreateTexture(GetWidth(), GetHeight(), GetLevels(), gfx9::D3DUSAGE_DYNAMIC,
                                                       format, gfx9::D3DPOOL_SYSTEMMEM, source.Receive());
        if (gfx9::FAILED(hr))
            THEORA_THROW(FormatString(
                "Error creating source for theora texture. (Width: %d, Height: %d, Format: %d, Err: %s)",
                static_cast<int>(GetWidth()), static_cast<int>(GetHeight()), static_cast<int>(GetFormat()),
                gfx9::DXGetErrorString(hr).c_str()));
        AdoptSource(std::move(source));
    }
}

int32_t RV3TheoraTexture::Release() {
    if (m_file) {
        CloseFile();
        ogg_sync_reset(&m_sync);
        if (m_streamStarted) ogg_stream_reset(&m_stream);
    }
    return RV3DynamicTextureResource::Release();
}

void RV3TheoraTexture::Update(float milliseconds) {
    m_elapsed += milliseconds;
    const float period = 1000.0f / m_framesPerSecond;
    while (m_elapsed > period) {
        m_elapsed -= period;
        DecodeNextFrame();
        m_framePending = true;
    }
    if (m_framePending && m_frameDecoded) WriteFrame();
}

void RV3TheoraTexture::DecodeNextFrame() {
    m_frameDecoded = false;
    for (;;) {
        if (!m_streamStarted) StartStream();
        if (m_streamStarted) {
            FeedPages();
            if (DecodePackets()) return;
        }
        if (AtEndOfFile()) {
            // A whole pass without a frame would otherwise loop for ever.
            if (!m_frameThisPass)
                THEORA_THROW(FormatString("Error decoding theora stream. No video frame in the file. (%s)",
                                          GetName().c_str()));
            Rewind();
        }
        ReadMore();
    }
}

void RV3TheoraTexture::StartStream() {
    ogg_page page;
    if (ogg_sync_pageout(&m_sync, &page) <= 0) return;
    if (!ogg_page_bos(&page)) THEORA_THROW(std::string("First ogg page should be stream header."));
    ogg_stream_init(&m_stream, ogg_page_serialno(&page));
    ogg_stream_pagein(&m_stream, &page);
    m_streamStarted = true;
}

void RV3TheoraTexture::FeedPages() {
    // Negative answers mark skipped garbage; the pages after it still count.
    ogg_page page;
    for (int result; (result = ogg_sync_pageout(&m_sync, &page)) != 0;)
        if (result > 0) ogg_stream_pagein(&m_stream, &page);
}

bool RV3TheoraTexture::DecodePackets() {
    if (m_frameDecoded) return true;
    ogg_packet packet;
    for (;;) {
        const int result = ogg_stream_packetout(&m_stream, &packet);
        if (result == 0) return false;
        if (result < 0)
            THEORA_THROW(FormatString("Error pulling packet from ogg stream (%d, %s)", result, GetName().c_str()));
        if (!m_headersDone) {
            const int header = th_decode_headerin(&m_info, &m_comment, &m_setup, &packet);
            if (header < 0)
                THEORA_THROW(FormatString("Error parsing header packet in theora stream (%d, %s)", header,
                                          GetName().c_str()));
            if (header > 0) continue;
            RefuseOversizedFrame();
            m_headersDone = true;
            if (!m_decoder) {
                m_decoder = th_decode_alloc(&m_info, m_setup);
                if (!m_decoder)
                    THEORA_THROW(FormatString("Error creating theora decoder. Invalid parameters. (%s)",
                                              GetName().c_str()));
            }
        } else if (th_packet_isheader(&packet)) {
            continue;
        }
        DecodePacket(packet);
        return true;
    }
}

void RV3TheoraTexture::RefuseOversizedFrame() const {
    const uint32_t width = m_info.frame_width;
    const uint32_t height = m_info.frame_height;
    uint32_t maxWidth = kMaxFrameSide;
    uint32_t maxHeight = kMaxFrameSide;
    // The capabilities the device reported; a manager that has none to tell leaves the fixed limit.
    if (const RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache()) {
        const gfx9::D3DCAPS9& caps = shaders->GetDeviceCaps();
        if (caps.MaxTextureWidth != 0) maxWidth = std::min(maxWidth, caps.MaxTextureWidth);
        if (caps.MaxTextureHeight != 0) maxHeight = std::min(maxHeight, caps.MaxTextureHeight);
    }
    if (width > maxWidth || height > maxHeight)
        THEORA_THROW(FormatString("Error caching theora texture. Frame size %u x %u exceeds %u x %u. (%s)", width,
                                  height, maxWidth, maxHeight, GetName().c_str()));
    const int fileSize = m_file ? m_file->GetSize() : 0;
    if (PlaneBytes(m_info) > kMaxPlaneBytesPerFileByte * static_cast<uint64_t>(std::max(fileSize, 0)))
        THEORA_THROW(FormatString("Error caching theora texture. Frame size %u x %u is more than a file of %d "
                                  "bytes can hold. (%s)",
                                  width, height, fileSize, GetName().c_str()));
}

void RV3TheoraTexture::DecodePacket(ogg_packet& packet) {
    // A duplicate frame (an empty packet) is a frame too: the last one again.
    const int result = th_decode_packetin(m_decoder, &packet, nullptr);
    if (result != 0 && result != TH_DUPFRAME)
        THEORA_THROW(FormatString("Error passing stream packet to theora decoder. (%d, %s)", result,
                                  GetName().c_str()));
    m_frameDecoded = true;
    m_frameThisPass = true;
    ++m_framesDecoded;
}

uint32_t RV3TheoraTexture::ReadMore() {
    if (!m_file) THEORA_THROW(std::string("Error trying to read from ogg file. File not open."));
    // Never ask for more than remains: files held in memory refuse an overlong read whole.
    const int remaining = m_file->GetSize() - m_file->Tell();
    const uint32_t wanted = remaining > 0 ? std::min<uint32_t>(kReadSize, static_cast<uint32_t>(remaining)) : 0;
    char* buffer = ogg_sync_buffer(&m_sync, kReadSize);
    const uint32_t read = wanted ? m_file->ReadRaw(wanted, buffer) : 0;
    const uint32_t taken = read <= wanted ? read : 0;
    ogg_sync_wrote(&m_sync, static_cast<long>(taken));
    return taken;
}

bool RV3TheoraTexture::AtEndOfFile() const {
    // Without a file ReadMore raises the error that says so.
    return m_file && (m_file->IsEOF() || m_file->Tell() >= m_file->GetSize());
}

void RV3TheoraTexture::Rewind() {
    m_file->Seek(0, 0);
    ogg_sync_reset(&m_sync);
    ogg_stream_reset(&m_stream);
    m_frameThisPass = false;
}

void RV3TheoraTexture::WriteFrame() {
    if (!m_frameDecoded) return;
    RV3LockedSurface locked{};
    if (!LockRect(0, locked, 0, nullptr))
        THEORA_THROW(FormatString("Error locking dynamic texture in theora texture. %s", GetName().c_str()));
    th_ycbcr_buffer planes;
    const int result = th_decode_ycbcr_out(m_decoder, planes);
    if (result != 0) {
        UnlockRect(0);
        THEORA_THROW(FormatString("Error decoding theora stream. (%d, %s)", result, GetName().c_str()));
    }
    // Strides may be negative (libtheora hands out bottom-up planes), so
    // offsets are signed.
    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    for (uint32_t i = 0; i < height; ++i) {
        const unsigned char* y = planes[0].data + static_cast<std::ptrdiff_t>(i) * planes[0].stride;
        const unsigned char* cb = planes[1].data + static_cast<std::ptrdiff_t>(i / 2) * planes[1].stride;
        const unsigned char* cr = planes[2].data + static_cast<std::ptrdiff_t>(i / 2) * planes[2].stride;
        uint8_t* texel = locked.bits + static_cast<std::ptrdiff_t>(i) * locked.pitch;
        for (uint32_t j = 0; j < width; ++j, texel += 4) {
            texel[0] = y[j];
            texel[1] = cb[j / 2];
            texel[2] = cr[j / 2];
            texel[3] = 255;
        }
    }
    UnlockRect(0);
    m_framePending = false;
}

void RV3TheoraTexture::ForgetHeaders() {
    if (m_setup) th_setup_free(m_setup);
    m_setup = nullptr;
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
    th_info_init(&m_info);
    th_comment_init(&m_comment);
    if (m_streamStarted) ogg_stream_clear(&m_stream);
    m_streamStarted = false;
}

void RV3TheoraTexture::CloseFile() {
    std::unique_ptr<RV3File> file = std::move(m_file);
    file->Close();
}
