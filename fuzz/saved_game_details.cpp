// The details the load and save pages show of a saved game: its header read
// from the bytes, then the save name and the level name built into the
// details markup. The level name comes from a file that travels between
// players: the details must hold no link that runs a script or a script file
// (but the camera jump a discovery writes), and always the two paragraphs.

#include <sstream>
#include <string>

#include "FuzzTargets.h"
#include "game/scenes/KVSavedGameList.h"
#include "game/session/KVGameScenario.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

void CheckTrusted(const RV3XMLTree& tree) {
    if (tree.FindAttribute(L"scriptfile")) fuzz::Fail("a script file link survived");
    if (const RV3XMLDataAny* script = tree.FindAttribute(L"script"))
        if (!KVIsCameraJumpScript(script->GetString().Get())) fuzz::Fail("a script link survived");
    for (RV3XMLElement* child : tree.GetChildren())
        if (const RV3XMLTree* inner = child->AsTree()) CheckTrusted(*inner);
}

}  // namespace

int FuzzSavedGameDetails(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    RV3SavedGame header;
    try {
        if (!header.ReadHeader(in)) return 0;
    } catch (const RV3Exception&) {
        return 0;
    }
    const RV3XMLTree details = BuildSavedGameDetails(header);
    if (details.GetChildren().size() != 2) fuzz::Fail("the details do not hold the two paragraphs");
    CheckTrusted(details);
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSavedGameDetails(data, size); }
#endif
