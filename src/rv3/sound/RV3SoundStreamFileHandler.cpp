/*
 * Streams the samples of one wave file into a handle's two-chunk ring buffer. The constructor
 * finds the format and the sample range and leaves the file standing on the first sample byte.
 * From then on the file's own read position is part of the stream's state: Fill reads on from it,
 * SetPlayPosition moves it and GetPlayPosition works back from it, so nothing else may move the
 * file in between. A handle must be set before chunks can be written.
 */
#include "rv3/sound/RV3SoundStreamFileHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/RV3FourCC.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/files/RV3File.h"
#include "rv3/sound/RV3SoundHandleBase.h"
#include "rv3/sound/RV3SoundHost.h"
#include "rv3/sound/RV3WaveFile.h"

RV3SoundStreamFileHandler::RV3SoundStreamFileHandler(const std::string& filePath, uint32_t requestedChunk)
    : RV3SoundStreamHandlerBase(requestedChunk), path(filePath) {
    RV3SoundHost* app = manager ? manager->GetApp() : nullptr;
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    // Without a manager, app or file manager the file stays null and ends in the same exception as
    // a failed open.
    if (files) file = rv3sound::OpenSoundFile(*files, path);
    if (!file || !FindSamples()) {
        // The destructor does not run for a constructor that throws, so the file is closed here.
        rv3sound::CloseSoundFile(file);
        RV3_THROW(RV3Exception, "Error opening streaming sound file: " + path, "Sound\\RV3SoundStreamHandler");
    }
    // Has to follow FindSamples, which reads the block size used for rounding.
    SetChunkSize(requestedChunk);
}

RV3SoundStreamFileHandler::~RV3SoundStreamFileHandler() { rv3sound::CloseSoundFile(file); }

bool RV3SoundStreamFileHandler::FindSamples() {
    using namespace rv3sound;
    ChunkReader chunks(*file);
    ChunkHeader riff;
    while (chunks.ReadHeader(riff)) {
        uint8_t form[4];
        if (riff.id != RV3MakeFourCC("RIFF") || riff.size < 4 || chunks.Read(4, form) != 4 ||
            std::memcmp(form, "WAVE", 4) != 0) {
            if (riff.size == 0) return false;
            // Skip counts from the chunk's start, so it lands right whether or not the form bytes
            // were read.
            chunks.Skip(riff);
            continue;
        }
        const uint32_t riffEnd = riff.start + riff.size;
        ChunkHeader chunk;
        while (chunks.Position() < riffEnd && chunks.ReadHeader(chunk)) {
            if (chunk.id == RV3MakeFourCC("fmt ")) {
                try {
                    ReadFormatChunk(chunks, chunk, path, format, "Sound\\RV3SoundStreamHandler");
                } catch (const RV3Exception&) {
                    // Turned into false so that the constructor raises its own message.
                    return false;
                }
            } else if (chunk.id == RV3MakeFourCC("data")) {
                dataStart = chunk.start;
                dataSize = chunk.size;
                return true;
            } else {
                chunks.Skip(chunk);
            }
        }
        chunks.Skip(riff);
    }
    return false;
}

// With samples at 44 to 1044, a looping fill of 600 bytes from offset 644 reads 400, seeks back to
// 44 and reads the other 200.
void RV3SoundStreamFileHandler::Fill(uint8_t* out, uint32_t size) {
    const uint32_t dataEnd = dataStart + dataSize;
    uint32_t done = 0;
    while (done < size) {
        const auto at = static_cast<uint32_t>(file->Tell());
        // A stream without samples has nothing to loop over: silence.
        if ((at >= dataEnd && !looping) || dataSize == 0) {
            std::memset(out + done, 0, size - done);
            done = size;
        } else if (at >= dataStart && at < dataEnd) {
            const uint32_t count = std::min(dataEnd - at, size - done);
            const uint32_t read = file->ReadRaw(count, out + done);
            // A short read ends the fill; trying again could loop without progress.
            if (read != count) {
                std::memset(out + done + read, 0, size - done - read);
                done = size;
            } else {
                done += count;
            }
        } else if (!file->Seek(0, static_cast<int32_t>(dataStart))) {
            std::memset(out + done, 0, size - done);
            done = size;
        }
    }
}

bool RV3SoundStreamFileHandler::WriteNextChunk() {
    RV3ProfileScope section("RV3SoundStreamFileHandler::WriteNextChunk", __LINE__);
    if (!handle || !file) return false;
    void* pointer = nullptr;
    if (!handle->LockBuffer(writeOffset, chunkSize, pointer)) return false;
    Fill(static_cast<uint8_t*>(pointer), chunkSize);
    AdvanceChunk(chunkSize);
    handle->UnlockBuffer(pointer, chunkSize);
    return true;
}

void RV3SoundStreamFileHandler::GetName(std::string& name) {
    name = rv3sound::FileNameOf(path);
}

bool RV3SoundStreamFileHandler::IsFinished() { return !looping && bytesPlayed >= dataSize; }

float RV3SoundStreamFileHandler::GetDuration() {
    if (format.avgBytesPerSec == 0) return 0.0f;
    return static_cast<float>(dataSize) / static_cast<float>(format.avgBytesPerSec);
}

bool RV3SoundStreamFileHandler::SetPlayPosition(float seconds) {
    if (!file) return false;
    auto offset = static_cast<uint32_t>(std::max(0.0f, std::ceil(seconds * static_cast<float>(format.avgBytesPerSec))));
    // Cut to a whole block so that reading starts on a sample of the first channel: byte 2205 with
    // blocks of 2 becomes 2204.
    if (format.blockAlign) offset = offset / format.blockAlign * format.blockAlign;
    if (!file->Seek(0, static_cast<int32_t>(dataStart + offset))) return false;
    writeOffset = 0;
    refillMark = 0;
    // Set before the write, because AdvanceChunk adds the new chunk to it.
    bytesWritten = offset;
    if (!WriteNextChunk()) return false;
    bytesPlayed = offset;
    lastPlayCursor = 0;
    return true;
}

bool RV3SoundStreamFileHandler::GetPlayPosition(float& seconds, uint32_t playCursor) {
    if (!file || format.avgBytesPerSec == 0 || bufferSize == 0) return false;
    const auto rate = static_cast<float>(format.avgBytesPerSec);
    const auto read = static_cast<float>(static_cast<uint32_t>(file->Tell()) - dataStart);
    // Bytes buffered but not yet played. With a buffer of 20000, writeOffset 0 and the cursor at
    // 5000, 15000 are ahead; after 40000 bytes read, byte 25000 is being played.
    const auto ahead = static_cast<float>((writeOffset + bufferSize - playCursor) % bufferSize);
    seconds = read / rate - ahead / rate;
    return true;
}
