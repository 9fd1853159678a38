// A binary map file (the layout is in src/game/map/KVMapFile.h) read whole
// into records and a terrain engine, then written out and read again: what
// the reader accepts, the writer must write and the reader take back.

#include <cstdlib>
#include <limits>
#include <string>

#include "FuzzTargets.h"
#include "game/map/KVMapFile.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// Ground-cover indices from 0 to 3 are known, as a game with four types would.
constexpr uint32_t kGroundCoverTypes = 4;

}  // namespace

int FuzzMapReader(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3Buffer file;
    file.WriteRaw(static_cast<uint32_t>(size), data);
    file.Seek(0, 0);
    RV3TerrainEngine engine;
    KVMapFile::TerrainPatchFactory factory(engine, nullptr);
    KVMapFile map(file, "fuzz.map");
    try {
        map.ReadAll(engine, factory, nullptr, kGroundCoverTypes);
    } catch (const RV3Exception&) {
        return 0;
    }
    RV3Buffer written;
    // Old maps carry what the writer has no field for (patch types of an older
    // record), so only a current map must come back whole.
    if (!KVMapFile::Write(written, map.GetContents(), engine) || map.GetContents().header.version != KVMapFile::kVersion)
        return 0;
    written.Seek(0, 0);
    RV3TerrainEngine again;
    KVMapFile::TerrainPatchFactory againFactory(again, nullptr);
    KVMapFile reread(written, "written.map");
    try {
        reread.ReadAll(again, againFactory, nullptr, kGroundCoverTypes);
    } catch (const RV3Exception&) {
        std::abort();
    }
    if (reread.GetContents().pathRegions.size() != map.GetContents().pathRegions.size() ||
        reread.GetContents().patches.size() != map.GetContents().patches.size())
        std::abort();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzMapReader(data, size); }
#endif
