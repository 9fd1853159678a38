/*
 * Keeps the ring arithmetic and the refill timing shared by the stream handlers. Think turns
 * cursor movement into a played count, asks the derived class for a chunk when one is due, and
 * blanks stale data at the end. WriteNextChunk is expected to call AdvanceChunk, which sets up the
 * next refill.
 */
#include "rv3/sound/RV3SoundStreamHandlerBase.h"

#include <cstring>

#include "rv3/core/RV3Profiler.h"
#include "rv3/sound/RV3SoundHandleBase.h"

RV3SoundManager* RV3SoundStreamHandlerBase::manager = nullptr;

RV3SoundStreamHandlerBase::RV3SoundStreamHandlerBase(uint32_t chunk) : bufferSize(2 * chunk), chunkSize(chunk) {}

void RV3SoundStreamHandlerBase::SetChunkSize(uint32_t requested) {
    const uint32_t block = format.blockAlign ? format.blockAlign : 4;
    // 1001 with blocks of 4 gives a chunk of 1000 and a buffer of 2000.
    chunkSize = requested / block * block;
    bufferSize = 2 * chunkSize;
}

void RV3SoundStreamHandlerBase::AdvanceChunk(uint32_t written) {
    bytesWritten += written;
    // The middle of the chunk just written, so it must be taken before writeOffset moves.
    refillMark = bufferSize ? (writeOffset + chunkSize / 2) % bufferSize : 0;
    writeOffset = bufferSize ? (writeOffset + chunkSize) % bufferSize : 0;
}

void RV3SoundStreamHandlerBase::GetName(std::string& name) { name = "unknown"; }

int RV3SoundStreamHandlerBase::Think() {
    RV3ProfileScope section("RV3SoundStreamHandlerBase::Think", __LINE__);
    if (!handle) return 0;
    uint32_t play = 0, write = 0;
    if (!handle->GetBufferPosition(play, write)) return 1;
    // A smaller cursor means one wrap: from 1800 to 200 in a buffer of 2000 adds 400.
    bytesPlayed += play >= lastPlayCursor ? play - lastPlayCursor : bufferSize - lastPlayCursor + play;
    lastPlayCursor = play;
    // The write cursor has entered the chunk written last when it lies less
    // than a whole chunk past the mark, measured round the ring: however long
    // the frame, the other half is refilled before the cursor reaches it.
    const uint32_t past = bufferSize ? (write + bufferSize - refillMark) % bufferSize : 0;
    // With chunks of 1000 and the mark at 500, write cursors 501 to 1499 trigger a refill. The
    // mark then moves to 1500, so the same cursor does not trigger another.
    if (past > 0 && past < chunkSize && !WriteNextChunk()) return 0;
    const uint32_t length = GetLength();
    if (!dataEnded && !looping && bytesWritten >= length && length - bytesPlayed <= bufferSize - play) {
        dataEnded = true;
        if (writeOffset != 0) {
            // The half not refilled still holds older samples, which the looping buffer would play
            // after the end.
            const uint32_t tail = bufferSize - writeOffset;
            void* pointer = nullptr;
            if (handle->LockBuffer(writeOffset, tail, pointer)) {
                std::memset(pointer, 0, tail);
                handle->UnlockBuffer(pointer, tail);
                bytesWritten += tail;
            }
        }
    }
    return 1;
}
