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

// False when the reader refuses the map.
bool ReadWhole(KVMapFile& map, RV3TerrainEngine& engine, KVMapFile::PatchFactory& factory) {
    try {
        map.ReadAll(engine, factory, nullptr, kGroundCoverTypes);
    } catch (const RV3Exception&) {
        return false;
    }
    return true;
}

}  // namespace

int FuzzMapReader(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3Buffer file;
    file.WriteRaw(static_cast<uint32_t>(size), data);
    file.Seek(0, 0);
    RV3TerrainEngine engine;
    KVMapFile::TerrainPatchFactory factory(engine, nullptr);
    KVMapFile map(file, "fuzz.map");
    if (!ReadWhole(map, engine, factory)) return 0;
    RV3Buffer written;
    // Old maps carry what the writer has no field for (patch types of an older
    // record), so only a current map must come back whole.
    if (map.GetContents().header.version != KVMapFile::kVersion || !KVMapFile::Write(written, map.GetContents(), engine))
        return 0;
    written.Seek(0, 0);
    RV3TerrainEngine again;
    KVMapFile::TerrainPatchFactory againFactory(again, nullptr);
    KVMapFile reread(written, "written.map");
    if (!ReadWhole(reread, again, againFactory)) std::abort();
    const KVMapFile::Contents& first = map.GetContents();
    const KVMapFile::Contents& second = reread.GetContents();
    if (second.pathRegions.size() != first.pathRegions.size() || second.patches.size() != first.patches.size() ||
        second.mapRegions.size() != first.mapRegions.size() || second.bases.size() != first.bases.size())
        std::abort();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzMapReader(data, size); }
#endif
