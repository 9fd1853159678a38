// The terrain of a binary map file (the layout is in tools/terrainmap/
// TerrainMapFile.h) read into a terrain engine, then written out again.

#include <string>

#include "FuzzTargets.h"
#include "TerrainMapFile.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// The engine's patches go before the types they were made from.
struct LoadedMap {
    ~LoadedMap() { engine.ClearPatches(); }

    terrainmap::PatchTypeList types;
    RV3TerrainEngine          engine;
};

}  // namespace

int FuzzTerrainMap(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3Buffer file;
    file.WriteRaw(static_cast<uint32_t>(size), data);
    file.Seek(0, 0);
    LoadedMap map;
    std::string error;
    try {
        if (!terrainmap::LoadTerrainMap(file, map.engine, nullptr, map.types, error)) return 0;
        RV3Buffer written;
        terrainmap::WriteTerrainMap(written, map.engine);
    } catch (const RV3Exception&) {
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzTerrainMap(data, size); }
#endif
