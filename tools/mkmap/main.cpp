// mkmap: writes a synthetic map file (terrain only) for tests, the demo and
// as a start for the project's own maps.
//
//   mkmap [--strings FOLDER] [--patches CxR] [--samples N] [--bits 8|16] [--spacing S] --out FILE
//
// Error texts come from the string tables the build makes, or from FOLDER.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SyntheticMap.h"
#include "ToolStrings.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: mkmap [--strings FOLDER] [--patches CxR] [--samples N] [--bits 8|16] [--spacing S] "
                 "--out FILE\n");
    return 2;
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    terrainmap::SyntheticMapOptions options;
    std::string out;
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
            if (!(options.spacing > 0)) return Usage();
        } else if (arg == "--out") {
            out = value;
        } else {
            return Usage();
        }
    }
    if (out.empty()) return Usage();

    terrainmap::PatchTypeList types;
    RV3TerrainEngine engine;
    terrainmap::BuildSyntheticTerrain(options, engine, types);
    RV3Buffer buffer;
    if (!terrainmap::WriteTerrainMap(buffer, engine)) {
        std::fprintf(stderr, "mkmap: the terrain could not be written\n");
        return 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetSize());
    if (!file.flush()) {
        std::fprintf(stderr, "mkmap: cannot write %s\n", out.c_str());
        return 1;
    }
    engine.ClearPatches();  // before the types go
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("mkmap", [&] { return Run({argv + 1, argv + argc}); });
}
