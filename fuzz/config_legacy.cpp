// Configuration text in the legacy form: read into a tree with includes and
// requirements resolved in the entities archive, which holds the text
// itself too (as "self.ent"), then written back as markup.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3Buffer.h"

int FuzzConfigLegacy(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::ReadAndWriteConfig("self.ent", text, [&](RV3ConfigNode& root) {
        RV3Buffer file;
        file.WriteStringRaw(text);
        file.Seek(0, 0);
        root.ParseLegacy(file, 0);
    });
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzConfigLegacy(data, size); }
#endif
