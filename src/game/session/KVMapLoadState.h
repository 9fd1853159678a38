#pragma once
// Where a stepped load of the binary map file stands: the file and its
// reader while they are open, the step done next (0 to 17, 17 when the map
// is loaded) and the counts of the two blocks read a record at a time. The
// map load item holds it; KVGame::LoadMap advances it by one step a call.

#include <cstdint>
#include <memory>
#include <string>

#include "game/map/KVMapFile.h"
#include "rv3/files/RV3File.h"

class KVWorldPatchFactory;

struct KVMapLoadState {
    static constexpr uint32_t kLastStep = 17;

    explicit KVMapLoadState(std::string name);
    ~KVMapLoadState();
    KVMapLoadState(const KVMapLoadState&) = delete;
    KVMapLoadState& operator=(const KVMapLoadState&) = delete;

    // Lets go of the reader, then closes and releases the file.
    void CloseFile();

    std::string                          fileName;
    std::unique_ptr<RV3File>             file;     // open from step 1 to the end of step 14
    std::unique_ptr<KVMapFile>           reader;   // over the open file
    std::unique_ptr<KVWorldPatchFactory> patches;  // makes the map's world patches for the game
    uint32_t                             version = 0;
    uint32_t                             step = 0;
    uint32_t                             patchTypeCount = 0;
    uint32_t                             patchTypesRead = 0;
    uint32_t                             patchCount = 0;
    uint32_t                             patchesRead = 0;
};
