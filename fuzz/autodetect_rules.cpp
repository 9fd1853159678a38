// Hardware auto-detection over an "autodetect.xml" in the working folder, on
// the null adapter: its strategies' test expressions compiled and evaluated,
// its includes followed (the file itself is the only one there, so every
// include of it must be refused as a cycle). A refused file must leave the
// settings as they were.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "game/app/settings/KVSettings.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

int FuzzAutodetectRules(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    session.PutFile("autodetect.xml", std::string(reinterpret_cast<const char*>(data), size));
    KVSettings settings;
    const std::string before = settings.FileText();
    bool refused = false;
    try {
        settings.AutoDetect(session.App());
    } catch (const RV3Exception&) {
        refused = true;
    } catch (const rv3::BadLexicalCast&) {
        // A pixel budget that is no number.
        refused = true;
    }
    if (refused && settings.FileText() != before) fuzz::Fail("refused rules changed the settings");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzAutodetectRules(data, size); }
#endif
