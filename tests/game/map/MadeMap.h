#pragma once
// A map the tests describe in tests/data/maps/ and have mkmap make, read back through the game's
// map reader as the game reads a map file.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "game/map/KVMapFile.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"

// The contents of the map mkmap makes from tests/data/maps/<name>.xml into the test home as
// <name>.map; raises when mkmap refuses the description.
inline KVMapFile::Contents ReadMadeMap(const std::string& name) {
    const std::string description = std::string(KESTRION_TEST_DATA_DIR) + "/maps/" + name + ".xml";
    const std::string out = std::string(KESTRION_TEST_HOME) + "/" + name + ".map";
    const ToolRunResult made = RunTool("mkmap", "--from '" + description + "' --out '" + out + "' 2>&1");
    if (made.exitCode != 0) throw std::runtime_error("mkmap failed: " + made.out);
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RV3Buffer file;
    file.WriteRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
    file.Seek(0, 0);
    RV3TerrainEngine engine;
    KVMapFile::TerrainPatchFactory factory(engine, nullptr);
    KVMapFile reader(file, out);
    reader.ReadAll(engine, factory, nullptr, std::numeric_limits<uint32_t>::max());
    return reader.GetContents();
}
