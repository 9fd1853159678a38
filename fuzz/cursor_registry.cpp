// A cursor registry ("resources\data\cursorregistry.xnt", text or binary XML,
// which mods may replace): read as start-up reads it, every id mapped to its
// name. Reading fails only with the engine's errors, and what was read writes
// an element that reads into a second manager which writes the same element.

#include <sstream>
#include <string>
#include <typeinfo>

#include "FuzzTargets.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/xml/RV3XMLTree.h"

int FuzzCursorRegistry(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3CursorManager cursors;
    try {
        RV3XMLTree tree;
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        tree.Load(in);
        cursors.ReadRegistry(tree);
        for (uint32_t id = 0; id < RV3CursorManager::kCursorIdCount; ++id)
            if (cursors.GetCursorIndex(RV3CursorManager::kCursorIdNames[id]) > id)
                fuzz::Fail("a cursor's first id is above the id it was mapped to");
    } catch (const RV3Exception&) {
    } catch (const std::bad_cast&) {
        // A number that is not one: the framework's conversion error.
    }
    RV3XMLTree written(L"registry");
    MakeBoundSerializer(&cursors).WriteXML(written);
    RV3CursorManager again;
    MakeBoundSerializer(&again).ReadXML(written);
    RV3XMLTree rewritten(L"registry");
    MakeBoundSerializer(&again).WriteXML(rewritten);
    if (!written.IsEqual(rewritten)) fuzz::Fail("a registry read does not write back to itself");
    if (again.GetCursors().size() != cursors.GetCursors().size()) fuzz::Fail("cursors were lost writing the registry");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCursorRegistry(data, size); }
#endif
