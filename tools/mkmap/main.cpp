// mkmap: writes a map file: a synthetic terrain, and with --from the path
// regions, links, cities, buildings, named map regions, props and bases of
// a map description (see
// tools/mapdesc/MapDescription.h), whose terrain options replace the
// command line's. Each patch lists the path regions over it and the named
// map region holding its centre.
//
//   mkmap [--strings FOLDER] [--patches CxR] [--samples N] [--bits 8|16] [--spacing S]
//         [--from DESC.xml] --out FILE
//
// Error texts come from the string tables the build makes, or from FOLDER.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MapDescription.h"
#include "SyntheticMap.h"
#include "ToolStrings.h"
#include "game/map/KVMapFile.h"
#include "platform/fs/FileSystem.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: mkmap [--strings FOLDER] [--patches CxR] [--samples N] [--bits 8|16] [--spacing S] "
                 "[--from DESC.xml] --out FILE\n");
    return 2;
}

// The engine's patches go before the types they were made from.
struct BuiltMap {
    ~BuiltMap() { engine.ClearPatches(); }

    terrainmap::PatchTypeList types;
    RV3TerrainEngine          engine;
};

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    mapdesc::MapDescription description;
    terrainmap::SyntheticMapOptions& options = description.terrain;
    std::string out, from;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (k + 1 >= args.size()) return Usage();
        const char* value = args[++k].c_str();
        if (arg == "--patches") {
            unsigned columns = 0, rows = 0;
            if (std::sscanf(value, "%ux%u", &columns, &rows) != 2 || columns == 0 || rows == 0 || columns > 256 ||
                rows > 256)
                return Usage();
            options.columns = columns;
            options.rows = rows;
        } else if (arg == "--samples") {
            options.samples = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
            // A fully refined patch must fit 16-bit vertex numbers and offsets.
            if (options.samples < 3 || options.samples > 129 || ((options.samples - 1) & (options.samples - 2)) != 0)
                return Usage();
        } else if (arg == "--bits") {
            options.bits = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
            if (options.bits != 8 && options.bits != 16) return Usage();
        } else if (arg == "--spacing") {
            options.spacing = std::strtof(value, nullptr);
            if (!(options.spacing >= KVMapFile::kMinCellSize && options.spacing <= KVMapFile::kMaxCellSize)) return Usage();
        } else if (arg == "--from") {
            from = value;
        } else if (arg == "--out") {
            out = value;
        } else {
            return Usage();
        }
    }
    if (out.empty()) return Usage();

    if (!from.empty()) {
        std::ifstream in(from, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        if (!in.good() && text.empty()) error = "cannot read the description";
        if (error.empty()) mapdesc::ParseMapDescription(text, description, error);
        if (!error.empty()) {
            std::fprintf(stderr, "mkmap: %s: %s\n", from.c_str(), error.c_str());
            return 1;
        }
    }

    BuiltMap map;
    terrainmap::BuildSyntheticTerrain(options, map.engine, map.types);
    std::string error;
    if (!mapdesc::AddPatchRecords(description.contents, map.engine, error)) {
        std::fprintf(stderr, "mkmap: %s\n", error.c_str());
        return 1;
    }
    RV3Buffer buffer;
    if (!KVMapFile::Write(buffer, description.contents, map.engine)) {
        std::fprintf(stderr, "mkmap: the map could not be written\n");
        return 1;
    }
    const std::string bytes(reinterpret_cast<const char*>(buffer.GetBuffer()), static_cast<std::size_t>(buffer.GetSize()));
    if (!plat::fs::WriteFileReplacing(plat::fs::Current(), out, bytes)) {
        std::fprintf(stderr, "mkmap: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("mkmap", [&] { return Run({argv + 1, argv + argc}); });
}
