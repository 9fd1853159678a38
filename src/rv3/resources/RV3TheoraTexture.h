#pragma once
// A dynamic texture that shows an Ogg Theora video: the file is read through
// the file manager 4096 bytes at a time, split into pages and packets by
// libogg and decoded by libtheora; Update advances it at 15 frames a second
// and loops it at the end of the file. Texels hold the decoded samples, not
// colours (blue = Y, green = Cb, red = Cr, alpha = 255): the shader that
// samples the texture does the colour conversion.
//
// Stream layout as read: Ogg pages, the first of which must begin a logical
// stream; that stream's packets are three Theora header packets (info,
// comment, setup) then one packet per frame. Pages of other logical streams
// are ignored. At the end of the file the file and the Ogg states are
// rewound but the decoder is kept, so the header packets met again are
// skipped and playback continues with the first frame.
//
// The frame size comes from the file, so it is checked before the decoder
// or a texture is made for it: a frame wider or higher than the device's
// largest texture or than 8192, or whose planes would take more than 1024
// bytes for every byte of the file, is refused by Cache.

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <memory>

#include "rv3/resources/RV3DynamicTextureResource.h"

class RV3File;

class RV3TheoraTexture : public RV3DynamicTextureResource {
public:
    // Closed, no size yet, 15 frames a second.
    RV3TheoraTexture();
    // Frees the decoder and the Ogg states; closes the file.
    ~RV3TheoraTexture() override;

    // Opens the file, reads the headers and the first frame, creates both
    // textures at the coded frame size: 1; 0 without a device.
    int32_t Cache() override;
    // Closes the file and drops both textures; the next Cache plays from the start.
    int32_t Release() override;
    // Adds the frame time; decodes one frame per whole frame period passed
    // and copies the last one into the texture.
    virtual void Update(float milliseconds);

    float GetFramesPerSecond() const { return m_framesPerSecond; }
    // Frames decoded since construction, the first one included.
    uint32_t GetFramesDecoded() const { return m_framesDecoded; }

private:
    // Decodes exactly one video frame, reading, rewinding and looping as needed.
    void DecodeNextFrame();
    // Starts the logical stream on the first page when there is one.
    void StartStream();
    // Feeds every complete page in the sync state to the stream.
    void FeedPages();
    // Takes packets until one frame is decoded: true, or false when more data is needed.
    bool DecodePackets();
    // Hands one video packet to the decoder.
    void DecodePacket(ogg_packet& packet);
    // Raises the caching error for a frame size the texture will not take.
    void RefuseOversizedFrame() const;
    // Appends up to 4096 bytes of the file to the sync state; answers the count.
    uint32_t ReadMore();
    // Whether the file has no bytes left to read.
    bool AtEndOfFile() const;
    // Puts the file and the Ogg states back at the start of the stream.
    void Rewind();
    // Sizes the texture by the stream and creates whichever texture is missing.
    void CreateTextures(gfx9::Device& device);
    // Copies the decoded frame into the texture.
    void WriteFrame();
    // Drops what the header packets filled in, so the next Cache reads them afresh.
    void ForgetHeaders();
    // Closes and forgets the file.
    void CloseFile();

    std::unique_ptr<RV3File> m_file;
    float                    m_framesPerSecond = 15.0f;
    float                    m_elapsed = 0.0f;
    ogg_sync_state           m_sync{};
    ogg_stream_state         m_stream{};
    th_info                  m_info{};
    th_comment               m_comment{};
    th_setup_info*           m_setup = nullptr;
    th_dec_ctx*              m_decoder = nullptr;
    bool                     m_streamStarted = false;
    bool                     m_headersDone = false;
    bool                     m_frameDecoded = false;
    bool                     m_framePending = true;
    bool                     m_frameThisPass = false;  // a frame came since the file was opened or rewound
    uint32_t                 m_framesDecoded = 0;
};
