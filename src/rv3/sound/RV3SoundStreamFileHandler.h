#pragma once
// Streams the samples of one wave file, optionally in a loop.

#include <memory>
#include <string>

#include "rv3/sound/RV3SoundStreamHandlerBase.h"

class RV3File;

class RV3SoundStreamFileHandler : public RV3SoundStreamHandlerBase {
public:
    // Opens the file (or its copy in the cache folder) and finds its samples;
    // raises "Error opening streaming sound file: %s" when it cannot.
    RV3SoundStreamFileHandler(const std::string& path, uint32_t chunkSize);
    ~RV3SoundStreamFileHandler() override;

    bool WriteNextChunk() override;
    void GetName(std::string& name) override;
    bool IsFinished() override;
    float GetDuration() override;
    bool SetPlayPosition(float seconds) override;
    bool GetPlayPosition(float& seconds, uint32_t playCursor) override;
    uint32_t GetLength() override { return dataSize; }

    uint32_t GetDataStart() const { return dataStart; }

private:
    // Walks the chunks up to the first "data"; false when there is none.
    bool FindSamples();
    // Fills size bytes at out from the file, looping or padding with silence.
    void Fill(uint8_t* out, uint32_t size);

    std::string              path;
    std::unique_ptr<RV3File> file;
    uint32_t                 dataStart = 0;
    uint32_t                 dataSize = 0;
};
