/*
 * Plays an AVI file of uncompressed frames into a texture, reading one frame at a time from a file
 * that stays open. Cache opens the file, keeps its headers, finds the frame data, and prepares the
 * buffer, the textures and the first frame. Update then turns elapsed time into frame reads and
 * copies the latest frame into the locked texture. The file's read position is the play position,
 * so nothing else may move it between frames. An open m_file marks the texture as loaded, and two
 * flags tell whether the buffer holds a whole frame and whether that frame still has to be
 * written.
 */
#include "rv3/resources/RV3AVITexture.h"

#include <cstddef>
#include <cstring>

#include "base/RV3FourCC.h"
#include "platform/gfx9/ErrorString.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/resources/RV3LockedSurface.h"
#include "rv3/resources/RV3ResourceManager.h"

#define AVI_THROW(message) RV3_THROW(RV3Exception, std::string(message), "Resources\\RV3AVITexture")

namespace {

// Deeper nesting than any real header list has; it bounds the recursion.
constexpr int kMaxListDepth = 16;
// These are the bytes kept from each header chunk. They must cover the fixed positions read later,
// such as 36 to 39 in the main header and 14 to 15 in the frame format.
constexpr uint32_t kMainHeaderSize = 56;
constexpr uint32_t kStreamHeaderSize = 56;
constexpr uint32_t kFrameFormatSize = 40;

// Puts the number together byte by byte, so the result does not depend on the machine's byte
// order. The caller makes sure that four bytes exist from `at` on.
uint32_t ReadLE32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Chunk data is padded to an even length.
uint64_t Padded(uint64_t size) { return (size + 1) & ~uint64_t{1}; }

// Moves to an absolute position; a target past the end leaves the file at
// its end, so walks over bad sizes always make progress and stop.
void SeekTo(RV3File& file, uint64_t target) {
    const int size = file.GetSize();
    if (size <= 0 || target >= static_cast<uint64_t>(size))
        file.Seek(2, 0);
    else
        file.Seek(0, static_cast<int32_t>(target));
}

// A failed or negative position counts as 0, so it cannot become a huge unsigned offset in the
// callers' sums.
uint32_t Position(RV3File& file) {
    const int at = file.Tell();
    return at > 0 ? static_cast<uint32_t>(at) : 0;
}

}  // namespace

RV3AVITexture::RV3AVITexture() = default;

RV3AVITexture::~RV3AVITexture() {
    if (!m_file) return;
    // An exception that left a destructor would end the program, so an error on closing is dropped
    // here.
    try {
        CloseFile();
    } catch (const RV3Exception&) {
        // The file is closed only here, so a second close cannot happen.
    }
}

uint32_t RV3AVITexture::GetBitCount() const {
    // Without a frame format the answer is 0, which makes the frame size 0 in PrepareFrameBuffer
    // and is refused there.
    if (m_frameFormat.size() < kFrameFormatSize) return 0;
    return static_cast<uint32_t>(m_frameFormat[14]) | static_cast<uint32_t>(m_frameFormat[15]) << 8;
}

// The position is compared as well, so a walk also ends when SeekTo has moved to the end without a
// read.
bool RV3AVITexture::AtEnd(RV3File& file) { return file.IsEOF() || file.Tell() >= file.GetSize(); }

int32_t RV3AVITexture::Cache() {
    if (!RV3ResourceManager::CurrentDevice()) return 0;
    // An open file means the work is done, which keeps the call from every Update cheap. A texture
    // without a name counts as cached and has nothing to play.
    if (m_file || GetName().empty()) return 1;

    RV3FileManager* files = RV3ResourceManager::CurrentFileManager();
    if (files) m_file = files->Open(RV3FileReference(GetName()), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!m_file) AVI_THROW(FormatString("Cannot open file for AVI texture: %s", GetName().c_str()));

    try {
        // The order matters: ParseHeaders leaves the file just behind the header list, where
        // FindFrames starts. The buffer size needs the headers and the data size, the textures
        // need the description set with the buffer, and the first read needs the buffer.
        ParseHeaders();
        FindFrames();
        PrepareFrameBuffer();
        CreateTextures();
        ReadNextFrame();
        // Fresh textures are empty: the first frame is written by the next Update.
        m_framePending = true;
    } catch (...) {
        // Closed again so that the next Cache (every Update makes one) tries
        // the file afresh and raises again, instead of playing a half-read file.
        CloseFile();
        throw;
    }
    return 1;
}

int32_t RV3AVITexture::Release() {
    // With the file closed, the next Cache opens it again and starts from the first frame.
    if (m_file) CloseFile();
    return RV3DynamicTextureResource::Release();
}

void RV3AVITexture::Update(float milliseconds) {
    Cache();
    // Without a device nothing could be opened, and there is nothing to step.
    if (!m_file) return;
    m_elapsed += milliseconds;
    const float period = 1000.0f / m_framesPerSecond;
    // At 25 frames per second the period is 40 ms: 100 ms elapsed reads two frames and leaves 20
    // ms for the next call. Skipped frames are still read, because reading is what moves the file
    // on, but only the last one is written.
    while (m_elapsed > period) {
        m_elapsed -= period;
        ReadNextFrame();
        m_framePending = true;
    }
    if (m_framePending && m_frameRead) WriteFrame();
}

void RV3AVITexture::ParseHeaders() {
    RV3File& file = *m_file;
    m_mainHeader.clear();
    m_streamHeader.clear();
    m_frameFormat.clear();
    file.Seek(0, 0);
    // The walks that follow are bounded by list sizes and by the end of the file; the RIFF size
    // read next is passed over.
    if (file.ReadUInt32() != RV3MakeFourCC("RIFF")) AVI_THROW("Error loading AVI File. File is not in RIFF format.");
    file.ReadUInt32();
    if (file.ReadUInt32() != RV3MakeFourCC("AVI ")) AVI_THROW("Error loading AVI File. RIFF file is not an AVI.");
    if (file.ReadUInt32() != RV3MakeFourCC("LIST"))
        AVI_THROW("Error loading AVI File. List chunk expected in AVI file.");
    ParseList(file, file.ReadUInt32(), 1);
}

void RV3AVITexture::ParseList(RV3File& file, uint32_t listSize, int depth) {
    if (depth > kMaxListDepth) AVI_THROW("Error loading AVI File. Lists are nested too deeply.");
    // A list's size counts from its four-byte type, which is the next thing in the file, so all
    // distances in this list are measured from here.
    const uint32_t start = Position(file);
    file.ReadUInt32();
    // Goes on only while a chunk header of eight bytes fits before the end of the list. The sum is
    // done in 64 bits so that it cannot wrap.
    while (!AtEnd(file) && uint64_t{Position(file)} - start + 8 < listSize) {
        const uint32_t id = file.ReadUInt32();
        const uint32_t size = file.ReadUInt32();
        if (id == RV3MakeFourCC("LIST")) {
            // The nested call leaves the file behind its own list, so the next chunk can be read
            // without another seek.
            ParseList(file, size, depth + 1);
            continue;
        }
        const uint32_t data = Position(file);
        const struct {
            uint32_t              id;
            std::vector<uint8_t>* kept;
            uint32_t              length;
            const char*           shortMessage;
        } keptChunks[] = {
            {RV3MakeFourCC("avih"), &m_mainHeader, kMainHeaderSize,
             "Error loading AVI File. Error loading main avi header."},
            {RV3MakeFourCC("strh"), &m_streamHeader, kStreamHeaderSize,
             "Error loading AVI File. Error loading stream header."},
            {RV3MakeFourCC("strf"), &m_frameFormat, kFrameFormatSize,
             "Error loading AVI File. Error loading data format."},
        };
        for (const auto& chunk : keptChunks)
            if (id == chunk.id) KeepChunk(file, size, *chunk.kept, chunk.length, chunk.shortMessage);
        // Measured from the start of the data, so the next chunk is found whether KeepChunk read
        // part of this one or nothing.
        SeekTo(file, data + Padded(size));
    }
    // Puts the file behind the list wherever the walk stopped, which the calling ParseList and
    // FindFrames rely on.
    SeekTo(file, start + Padded(listSize));
}

void RV3AVITexture::KeepChunk(RV3File& file, uint32_t chunkSize, std::vector<uint8_t>& kept, uint32_t length,
                              const char* message) {
    // A chunk that says it is shorter than its header is as short as a cut file.
    std::vector<uint8_t> bytes(length);
    const int remaining = file.GetSize() - file.Tell();
    // The bytes go into a local buffer first, so a failed read leaves the kept header as it was.
    // Comparing signed numbers also makes a negative remainder fail.
    if (chunkSize < length || remaining < static_cast<int>(length) || file.ReadRaw(length, bytes.data()) != length)
        AVI_THROW(message);
    kept = std::move(bytes);
}

// Walks the chunks that follow the header list and stops at the first "movi" list, leaving the
// file at its first frame chunk.
void RV3AVITexture::FindFrames() {
    RV3File& file = *m_file;
    m_moviStart = 0;
    m_moviSize = 0;
    uint32_t id = file.ReadUInt32();
    uint32_t size = file.ReadUInt32();
    while (!AtEnd(file)) {
        if (id == RV3MakeFourCC("LIST")) {
            const uint32_t type = file.ReadUInt32();
            if (type == RV3MakeFourCC("movi")) {
                m_moviStart = Position(file);
                // The size includes the type just read: a list of 1004 bytes holds 1000 bytes of
                // frame chunks.
                m_moviSize = size >= 4 ? size - 4 : 0;
                break;
            }
            // The type is already behind the file position, so it is taken off the padded size:
            // 1001 pads to 1002 and leaves 998 to skip.
            SeekTo(file, uint64_t{Position(file)} + (size >= 4 ? Padded(size) - 4 : 0));
        } else {
            SeekTo(file, uint64_t{Position(file)} + Padded(size));
        }
        id = file.ReadUInt32();
        size = file.ReadUInt32();
    }
    // Frame data cannot start at 0, since the headers come first, so 0 means that no list was
    // found.
    if (m_moviStart == 0 || m_moviSize == 0) AVI_THROW("Error loading AVI File. Could not find data.");
}

void RV3AVITexture::PrepareFrameBuffer() {
    // The headers are either empty or of full length, so this test shows whether ParseHeaders met
    // the chunk at all.
    if (m_mainHeader.size() < kMainHeaderSize) AVI_THROW("Error loading AVI File. Main avi header missing.");
    if (m_frameFormat.size() < kFrameFormatSize) AVI_THROW("Error loading AVI File. Data format missing.");
    const uint32_t width = ReadLE32(m_mainHeader, 32);
    const uint32_t height = ReadLE32(m_mainHeader, 36);
    // Sizes come from the file: a frame must fit in the frame data and in
    // the file before anything that large is allocated.
    const uint64_t frameSize = uint64_t{width} * height * ((GetBitCount() + 7) / 8);
    const uint64_t fileSize = static_cast<uint64_t>(m_file->GetSize() > 0 ? m_file->GetSize() : 0);
    if (frameSize == 0 || frameSize > m_moviSize || frameSize > fileSize)
        AVI_THROW(FormatString("Error loading AVI File. Frame size does not fit the data. (Width: %u, Height: %u, "
                               "Bits: %u)",
                               width, height, GetBitCount()));
    SetDescription(width, height, GetFormat(), GetLevels());
    // The buffer's size is from now on the frame size that ReadNextFrame demands of each chunk.
    m_frameBuffer.assign(static_cast<std::size_t>(frameSize), 0);
}

void RV3AVITexture::CreateTextures() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    const auto format = static_cast<gfx9::D3DFORMAT>(GetFormat());
    // Each texture is made only when it is missing, and it is held in a local reference until
    // creation has succeeded, so a failure leaves the member empty.
    if (!m_texture) {
        gfx9::Ref<gfx9::Texture> texture;
        const gfx9::HRESULT hr = device->CreateTexture(GetWidth(), GetHeight(), GetLevels(), gfx9::D3DUSAGE_DYNAMIC,
                                                       format, gfx9::D3DPOOL_DEFAULT, texture.Receive());
        if (gfx9::FAILED(hr))
            AVI_THROW(FormatString("Error creating AVI texture. (Width: %d, Height: %d, Format: %d, Err: %s)",
                                   static_cast<int>(GetWidth()), static_cast<int>(GetHeight()),
                                   static_cast<int>(GetFormat()), gfx9::DXGetErrorString(hr).c_str()));
        m_texture = gfx9::Ref<gfx9::BaseTexture>(texture.Detach());
    }
    if (!GetSource()) {
        gfx9::Ref<gfx9::Texture> source;
        // The source has the size, levels and format of the first texture but lies in system
        // memory.
        const gfx9::HRESULT hr = device->CreateTexture(GetWidth(), GetHeight(), GetLevels(), gfx9::D3DUSAGE_DYNAMIC,
                                                       format, gfx9::D3DPOOL_SYSTEMMEM, source.Receive());
        if (gfx9::FAILED(hr))
            AVI_THROW(FormatString(
                "Error creating source for AVI texture. (Width: %d, Height: %d, Format: %d, Err: %s)",
                static_cast<int>(GetWidth()), static_cast<int>(GetHeight()), static_cast<int>(GetFormat()),
                gfx9::DXGetErrorString(hr).c_str()));
        AdoptSource(std::move(source));
    }
}

void RV3AVITexture::ReadNextFrame() {
    RV3File& file = *m_file;
    // Cleared before anything can fail, so a half-filled buffer is never written to the texture.
    m_frameRead = false;
    // Starts over at the first frame when fewer than four bytes of frame data are left, which
    // makes the film loop.
    if (uint64_t{Position(file)} - m_moviStart + 4 > m_moviSize) file.Seek(0, static_cast<int32_t>(m_moviStart));
    file.ReadUInt32();
    const uint32_t size = file.ReadUInt32();
    const auto frameSize = static_cast<uint32_t>(m_frameBuffer.size());
    const int remaining = file.GetSize() - file.Tell();
    if (size < frameSize || remaining < static_cast<int>(frameSize) ||
        file.ReadRaw(frameSize, m_frameBuffer.data()) != frameSize)
        AVI_THROW("Error reading AVI file. Not enough data to fill frame buffer.");
    // Skips what the chunk holds beyond one frame. With a frame of 100 bytes and a chunk of 105,
    // the padded size is 106, so 6 more bytes are passed.
    if (size > frameSize) SeekTo(file, uint64_t{Position(file)} + Padded(size) - frameSize);
    m_frameRead = true;
}

void RV3AVITexture::WriteFrame() {
    if (!m_frameRead) return;
    RV3LockedSurface locked{};
    // If the lock fails, the frame stays pending and the next Update tries to write it again.
    if (!LockRect(0, locked, 0, nullptr))
        AVI_THROW(FormatString("Error locking dynamic texture in AVI texture. %s", GetName().c_str()));
    const uint32_t bitCount = GetBitCount();
    if (bitCount != 24 && bitCount != 32) {
        // The surface has to be unlocked before the exception leaves, or the texture would stay
        // locked.
        UnlockRect(0);
        AVI_THROW("Don't know how to decode this bitcount.");
    }
    const uint32_t width = GetWidth();
    const uint32_t bytesPerPixel = bitCount / 8;
    const uint8_t* pixel = m_frameBuffer.data();
    for (uint32_t row = 0; row < GetHeight(); ++row) {
        // The pitch can be larger than the visible row, so each row's start is worked out from it,
        // while the frame buffer is read straight through.
        uint8_t* texel = locked.bits + static_cast<std::ptrdiff_t>(row) * locked.pitch;
        if (bytesPerPixel == 4) {
            std::memcpy(texel, pixel, std::size_t{width} * 4);
            pixel += std::size_t{width} * 4;
            continue;
        }
        // Three bytes become four: 10, 20, 30 is written as 10, 20, 30, 255, which makes the pixel
        // opaque. The byte order stays that of the file.
        for (uint32_t column = 0; column < width; ++column, texel += 4, pixel += 3) {
            texel[0] = pixel[0];
            texel[1] = pixel[1];
            texel[2] = pixel[2];
            texel[3] = 255;
        }
    }
    UnlockRect(0);
    m_framePending = false;
}

void RV3AVITexture::CloseFile() {
    // The member is emptied before Close, so even if Close raises, the object no longer counts as
    // loaded and the destructor does not close again. Callers make sure that a file is open.
    std::unique_ptr<RV3File> file = std::move(m_file);
    file->Close();
}
