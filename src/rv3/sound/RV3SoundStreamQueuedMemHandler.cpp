/*
 * Mixes queued sounds into an endless 16-bit stream. Enqueue keeps the list ordered by start time;
 * WriteNextChunk works out when the next chunk will be heard and hands that time to MixChunk.
 * There each entry's clock time is turned once into a stream byte, and from then on only byte
 * positions count, so a playing sound stays continuous even if the clock and the buffer drift
 * apart. Entries leave the queue when their data is used up or their time has passed before they
 * started.
 */
#include "rv3/sound/RV3SoundStreamQueuedMemHandler.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundHandleBase.h"

namespace {

// Two samples of 30000 and 10000 sum to 40000 and come out as 32767.
int16_t Saturate(int32_t sum) { return static_cast<int16_t>(std::clamp(sum, -32768, 32767)); }

// The sample at byte offset at of the sound's data.
int16_t SampleAt(const uint8_t* data, uint64_t at) {
    return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

using Entry = RV3SoundStreamQueuedMemHandler::QueuedSoundEntry;

// "44100 Hz, 2 channels, 16 bits".
std::string FormatText(const plat::audio::WaveFormat& format) {
    return std::to_string(format.samplesPerSec) + " Hz, " + std::to_string(format.channels) +
           (format.channels == 1 ? " channel, " : " channels, ") + std::to_string(format.bitsPerSample) + " bits";
}

// Where the entry's data is at stream byte position.
uint64_t DataOffset(const Entry& entry, uint64_t position) { return position - entry.startByte + entry.skip; }

}  // namespace

RV3SoundStreamQueuedMemHandler::RV3SoundStreamQueuedMemHandler(const plat::audio::WaveFormat& streamFormat,
                                                               uint32_t requestedChunk)
    : RV3SoundStreamHandlerBase(requestedChunk) {
    format = streamFormat;
    if (format.bitsPerSample != 16)
        RV3_THROW(RV3Exception, std::string("Queued Sounds Streams only support 16 bit sounds buffers."),
                  "Sound\\RV3SoundStreamQueuedMemHandler");
    SetChunkSize(requestedChunk);
}

RV3SoundStreamQueuedMemHandler::~RV3SoundStreamQueuedMemHandler() = default;

bool RV3SoundStreamQueuedMemHandler::Enqueue(uint64_t startTime, RV3Sound* sound) {
    if (!sound || !sound->Cache()) return false;
    // The mixer adds the sounds' bytes sample for sample: a sound of another
    // rate, channel count or sample size would play at the wrong pitch or as noise.
    const plat::audio::WaveFormat& own = sound->GetFormat();
    if (own.samplesPerSec != format.samplesPerSec || own.channels != format.channels ||
        own.bitsPerSample != format.bitsPerSample)
        RV3_THROW(RV3Exception,
                  "The sound '" + sound->GetName() + "' (" + FormatText(own) +
                      ") cannot be queued on a stream of " + FormatText(format) + ".",
                  "Sound\\RV3SoundStreamQueuedMemHandler");
    QueuedSoundEntry entry;
    entry.startTime = startTime;
    const uint32_t rate = sound->GetFormat().avgBytesPerSec;
    // Widened to 64 bits before the multiplication, which would overflow 32 bits for data above
    // about 4 MB.
    entry.durationMs = rate ? uint64_t{sound->GetDataSize()} * 1000 / rate : 0;
    // Rounded down to whole 16-bit samples; a sound without data gets size 0 and is dropped by
    // MixChunk without being read.
    entry.size = sound->GetData() ? sound->GetDataSize() & ~1u : 0;
    entry.sound = sound;
    // Inserts before the first later entry, so equal start times keep their order of arrival.
    // MixChunk relies on this order to stop its scan early.
    const auto later = std::find_if(queue.begin(), queue.end(),
                                    [&](const QueuedSoundEntry& e) { return e.startTime > startTime; });
    queue.insert(later, entry);
    ++entryCount;
    return true;
}

void RV3SoundStreamQueuedMemHandler::GetName(std::string& name) {
    if (queue.empty()) {
        name = "queue empty";
        return;
    }
    name = std::to_string(static_cast<int32_t>(queue.front().startTime)) + ", " + queue.front().sound->GetName();
}

bool RV3SoundStreamQueuedMemHandler::WriteNextChunk() {
    RV3ProfileScope section("RV3SoundStreamQueuedMemHandler::WriteNextChunk", __LINE__);
    if (!handle) return false;
    void* pointer = nullptr;
    if (!handle->LockBuffer(writeOffset, chunkSize, pointer)) return false;
    const uint64_t rate = format.avgBytesPerSec;
    // Distance from the play cursor to the chunk about to be written: 44100 bytes ahead at 88200
    // bytes per second means it is heard 500 ms from now.
    const uint64_t ahead = bufferSize ? (writeOffset + bufferSize - lastPlayCursor) % bufferSize : 0;
    const uint64_t now = manager ? manager->GetCurrentTime() : 0;
    MixChunk(static_cast<int16_t*>(pointer), chunkSize, now + (rate ? ahead * 1000 / rate : 0));
    AdvanceChunk(chunkSize);
    handle->UnlockBuffer(pointer, chunkSize);
    return true;
}

void RV3SoundStreamQueuedMemHandler::MixChunk(int16_t* out, uint32_t size, uint64_t chunkStart) {
    const uint64_t rate = format.avgBytesPerSec;
    const uint64_t chunkEnd = chunkStart + (rate ? uint64_t{chunkSize} * 1000 / rate : 0);
    // The stream byte that matches chunkStart. It stays fixed while streamPosition moves on piece
    // by piece, so entries started in a later piece are still placed correctly.
    const uint64_t chunkPosition = streamPosition;
    const uint64_t block = format.blockAlign ? format.blockAlign : 4;
    std::vector<const QueuedSoundEntry*> active;
    std::vector<int32_t> sums;
    uint32_t done = 0;
    while (done < size) {
        // Each round mixes a piece over which the set of sounding entries does not change. The
        // scan shortens it to the nearest start or end.
        uint64_t piece = size - done;
        active.clear();
        for (auto it = queue.begin(); it != queue.end();) {
            QueuedSoundEntry& entry = *it;
            if (!entry.started) {
                // Already over before it could be heard.
                if (entry.startTime + entry.durationMs <= chunkStart) {
                    it = queue.erase(it);
                    continue;
                }
                if (entry.startTime > chunkEnd) break;
                // Signed, since a late entry starts before the chunk: 100 ms late at 88200 bytes
                // per second gives -8820, and the sound joins partway through to stay in time.
                const auto offset = static_cast<int64_t>(entry.startTime - chunkStart) * static_cast<int64_t>(rate) / 1000;
                int64_t start = static_cast<int64_t>(chunkPosition) + offset;
                // Rounds down to a whole block, also below zero, to keep the channels aligned: -10
                // with blocks of 4 becomes -12.
                start -= ((start % static_cast<int64_t>(block)) + static_cast<int64_t>(block)) % static_cast<int64_t>(block);
                // A start before the stream began joins that much later in the data.
                entry.skip = start < 0 ? static_cast<uint64_t>(-start) : 0;
                entry.startByte = start < 0 ? 0 : static_cast<uint64_t>(start);
                entry.started = true;
            }
            const uint64_t position = streamPosition;
            // First stream byte after the entry's data. The check keeps the unsigned difference
            // from wrapping when more is skipped than there is.
            const uint64_t end = entry.startByte + (entry.size > entry.skip ? entry.size - entry.skip : 0);
            if (end <= position) {
                it = queue.erase(it);
                continue;
            }
            if (entry.startByte >= position + piece) break;
            if (entry.startByte > position) {
                // Stops the piece where this entry begins; the next round finds it active. With
                // 1000 bytes left and a start 400 ahead, the piece is 400.
                piece = std::min(piece, entry.startByte - position);
                ++it;
                continue;
            }
            // Both limits lie beyond position, so a piece is never empty and the outer loop always
            // advances.
            piece = std::min(piece, end - position);
            active.push_back(&entry);
            ++it;
        }
        int16_t* target = out + done / 2;
        const uint64_t samples = piece / 2;
        if (active.empty()) {
            std::memset(target, 0, piece);
        } else if (active.size() == 1) {
            // A lone voice needs no summing or clamping.
            std::memcpy(target, active[0]->sound->GetData() + DataOffset(*active[0], streamPosition), piece);
        } else {
            // Voice by voice into wide sums, so each inner loop is one straight run the compiler vectorises.
            sums.assign(samples, 0);
            for (const QueuedSoundEntry* entry : active) {
                const uint8_t* data = entry->sound->GetData() + DataOffset(*entry, streamPosition);
                for (uint64_t i = 0; i < samples; ++i) sums[i] += SampleAt(data, 2 * i);
            }
            // Saturated: wrapping turns loud overlaps into full-scale clicks.
            for (uint64_t i = 0; i < samples; ++i) target[i] = Saturate(sums[i]);
        }
        done += static_cast<uint32_t>(piece);
        streamPosition += piece;
    }
}
