// A "controls.xml", which the user may edit: read as the game reads it at
// start-up. Whatever it holds, reading fails only with the engine's errors
// (a value that does not read names its element and value),
// and every binding it gave writes an element that reads back to the same
// binding, sensitivities and axis ids included. No axis kept may carry an id
// the input callbacks refuse (1 to 4, or none).

#include <string>

#include "FuzzTargets.h"
#include "platform/input/NullInput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

bool SameAxesInEveryField(const RV3InputCallbackBinding& a, const RV3InputCallbackBinding& b) {
    if (a.axes.size() != b.axes.size()) return false;
    for (auto i = a.axes.begin(), j = b.axes.begin(); i != a.axes.end(); ++i, ++j)
        if (!(i->sensitivity == j->sensitivity || (i->sensitivity != i->sensitivity && j->sensitivity != j->sensitivity)) ||
            i->axisId != j->axisId)
            return false;
    return true;
}

}  // namespace

int FuzzControlsFile(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3InputManager manager(nullptr, std::make_unique<plat::input::NullInputSystem>());
    try {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size));
        manager.LoadSettings(tree);
    } catch (const RV3Exception&) {
        // A value that does not read is refused naming its element; a bare
        // conversion error leaving the reader would be a finding.
    }
    for (const auto& [name, binding] : manager.GetBindings()) {
        for (const RV3InputAxis& axis : binding.axes)
            if (axis.axisId > 4) fuzz::Fail("an axis id outside the four directions was kept");
        RV3InputCallbackBinding copy = binding;
        RV3XMLTree element(L"binding");
        MakeBoundSerializer(&copy).WriteXML(element);
        RV3InputCallbackBinding back;
        MakeBoundSerializer(&back).ReadXML(element);
        if (!SameBinding(binding, back) || !SameAxesInEveryField(binding, back))
            fuzz::Fail("a binding read does not write back to the same binding");
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzControlsFile(data, size); }
#endif
