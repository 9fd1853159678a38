// mapdump: prints a map file as a map description (see
// tools/mapdesc/MapDescription.h), the terrain summarised by its grid values,
// tables and patch rectangle; a damaged map is refused with the reader's
// message.
//
//   mapdump [--strings FOLDER] FILE

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "MapDescription.h"
#include "ToolStrings.h"
#include "game/map/KVMapFile.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    if (args.size() != 1 || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr, "usage: mapdump [--strings FOLDER] FILE\n");
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && bytes.empty()) {
        std::fprintf(stderr, "mapdump: cannot read %s\n", args[0].c_str());
        return 1;
    }
    RV3Buffer file;
    file.WriteRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
    file.Seek(0, 0);

    RV3TerrainEngine engine;
    {
        KVMapFile::TerrainPatchFactory factory(engine, nullptr);
        KVMapFile map(file, args[0]);
        // A tool knows no ground-cover types: every index is taken as it is.
        map.ReadAll(engine, factory, nullptr, std::numeric_limits<uint32_t>::max());
        RV3XMLTree description;
        mapdesc::DescribeMap(map.GetContents(), engine, description);
        std::ostringstream text;
        description.WriteIndented(text, "", false);
        std::cout << text.str() << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("mapdump", [&] { return Run({argv + 1, argv + argc}); });
}
