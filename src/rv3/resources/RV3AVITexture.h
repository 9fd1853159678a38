#pragma once
// A dynamic texture that plays an AVI file of uncompressed 24- or 32-bit
// frames at 15 frames a second, looping at the end of the frame data. No
// codec is involved: frames are read straight from the file.
//
// File layout as read (little-endian 32-bit integers; chunk ids are four
// ASCII bytes; chunk data is padded to an even length):
//   0   "RIFF", size (ignored), "AVI "
//   12  "LIST", size, type (normally "hdrl"): the header list. Its chunks,
//       nested lists included, are walked; of them are kept
//         "avih" (56 bytes): frame width at byte 32, height at byte 36;
//         "strh" (56 bytes): kept only;
//         "strf" (first 40 bytes, a bitmap header): bit count, 16-bit at byte 14;
//       a later copy of one of these replaces an earlier one.
//   then top-level chunks, skipped until a "LIST" of type "movi", whose
//       chunks are the frames: id (ignored), size, then height x width x
//       bytes-per-pixel bytes, rows top first, no row padding. Surplus bytes
//       of a chunk and its pad byte are skipped.
// The header list must hold "avih" and "strf", one frame must fit inside
// the frame data and the file, and lists nest at most 16 deep.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/resources/RV3DynamicTextureResource.h"

class RV3File;

class RV3AVITexture : public RV3DynamicTextureResource {
public:
    // Closed, 15 frames a second.
    RV3AVITexture();
    // Closes the file.
    ~RV3AVITexture() override;

    // Opens and parses the file, creates both textures and reads the first
    // frame: 1; 0 without a device.
    int32_t Cache() override;
    // Closes the file and drops both textures; the next Cache starts again.
    int32_t Release() override;
    // Caches, adds the frame time, reads one frame per whole frame period
    // passed and copies the last one into the texture.
    virtual void Update(float milliseconds);

    float GetFramesPerSecond() const { return m_framesPerSecond; }
    // Bits per pixel of the frames, from the stream format.
    uint32_t GetBitCount() const;

private:
    // Checks the RIFF and AVI tags and walks the header list.
    void ParseHeaders();
    // Walks one list whose size field was just read, keeping the headers.
    void ParseList(RV3File& file, uint32_t listSize, int depth);
    // Keeps the first bytes of a header chunk; raises with message when the chunk is short.
    static void KeepChunk(RV3File& file, uint32_t chunkSize, std::vector<uint8_t>& kept, uint32_t length,
                          const char* message);
    // Finds the "movi" list after the header list.
    void FindFrames();
    // Checks the kept headers and sizes the frame buffer.
    void PrepareFrameBuffer();
    // Creates whichever texture is missing.
    void CreateTextures();
    // Reads the next frame chunk into the frame buffer, looping at the end.
    void ReadNextFrame();
    // Copies the frame buffer into the texture.
    void WriteFrame();
    // Closes and forgets the file.
    void CloseFile();
    // Whether the file has no bytes left to read.
    static bool AtEnd(RV3File& file);

    std::unique_ptr<RV3File> m_file;
    float                    m_framesPerSecond = 15.0f;
    float                    m_elapsed = 0.0f;
    std::vector<uint8_t>     m_mainHeader;    // "avih", empty until read
    std::vector<uint8_t>     m_streamHeader;  // "strh", empty until read
    std::vector<uint8_t>     m_frameFormat;   // "strf", empty until read
    uint32_t                 m_moviStart = 0;
    uint32_t                 m_moviSize = 0;
    std::vector<uint8_t>     m_frameBuffer;   // one frame as stored
    bool                     m_frameRead = false;
    bool                     m_framePending = true;
};
