// Configuration text in the markup form: read into a tree with includes and
// requirements resolved in the entities archive, which holds the text
// itself too (as "self.xnt"), then written back as markup.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3Buffer.h"

int FuzzConfigMarkup(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    const std::string text(reinterpret_cast<const char*>(data), size);
    session.PutFile("ents/self.xnt", text);
    RV3ConfigNode root(&session.App(), std::string(), 0);
    try {
        root.ParseText(text.data(), text.size());
    } catch (const RV3Exception&) {
        return 0;
    }
    RV3Buffer written;
    for (const auto& element : root.Children()) element->Write(written, "");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzConfigMarkup(data, size); }
#endif
