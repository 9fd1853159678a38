// Configuration text in the legacy form: read into a tree with includes and
// requirements resolved in the entities archive, which holds the text
// itself too (as "self.ent"), then written back as markup.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3Buffer.h"

int FuzzConfigLegacy(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    const std::string text(reinterpret_cast<const char*>(data), size);
    session.PutFile("ents/self.ent", text);
    RV3Buffer file;
    file.WriteStringRaw(text);
    file.Seek(0, 0);
    RV3ConfigNode root(&session.App(), std::string(), 0);
    try {
        root.ParseLegacy(file, 0);
    } catch (const RV3Exception&) {
        return 0;
    }
    RV3Buffer written;
    for (const auto& element : root.Children()) element->Write(written, "");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzConfigLegacy(data, size); }
#endif
