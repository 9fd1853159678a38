// Configuration text in the markup form: read into a tree with includes and
// requirements resolved in the entities archive, which holds the text
// itself too (as "self.xnt"), then written back as markup.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/entities/RV3ConfigNode.h"

int FuzzConfigMarkup(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::ReadAndWriteConfig("self.xnt", text, [&](RV3ConfigNode& root) { root.ParseText(text.data(), text.size()); });
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzConfigMarkup(data, size); }
#endif
