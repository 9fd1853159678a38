// Window definitions in an entity file: every window type it defines gets a
// window under a root window, which lays it out and plays its animation
// (keyframes, fades, scheduled scripts, auto-destruction) through a few
// frames; then each window's variables are read and written through
// expressions, as layout and scripts do.

#include <memory>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Frame times in milliseconds: none, a usual one, and long ones that pass many keys at once.
const float kFrames[] = {0.0f, 16.0f, 50.0f, 250.0f, 1000.0f, 16.0f};

// What layout expressions and scripts read of windows, and a sampled keyframe.
const char* const kVariables[] = {"width", "height", "posx", "posy", "aspect", "angle", "alpha",
                                  "width.'100'", "posy.'50 50 +'", "parent.width", "root.aspect", "self.vars.x"};

// Adds a window of every window type under the root; a definition that
// fails while the window is laid out leaves the window where it was added.
void AddWindows(RV3EntityManager& entities, RV3RootWindow& root) {
    std::vector<RV3EntityBaseType*> types;
    for (const auto& [key, type] : entities.Types())
        if (type->IsA(kRV3ClassWIND)) types.push_back(type.get());
    float depth = 0.0f;
    for (RV3EntityBaseType* type : types) {
        try {
            std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
            auto* window = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
            if (!window) continue;
            (void)entity.release();
            root.AddChild(std::unique_ptr<RV3EntityGUIWindow>(window), std::string(), depth);
        } catch (const RV3Exception&) {
        } catch (const RV3LanguageException&) {
            // A page's "string" naming no string of the tables: the language error, as specified.
        }
        depth += 1.0f;
    }
}

void ReadAndWriteVariables(RV3RootWindow& root) {
    for (const auto& child : root.GetChildren()) {
        for (const char* path : kVariables) {
            try {
                float value = 0.0f;
                if (child->ResolveExpression(path, &value, RV3ValueFloat, false))
                    child->ResolveExpression(path, &value, RV3ValueFloat, true);
            } catch (const RV3Exception&) {
            }
        }
    }
}

}  // namespace

int FuzzWindowFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    session.LoadEntityFile(data, size);
    RV3EntityManager& entities = session.Entities();
    RV3App& app = session.App();
    {
        RV3RootWindow root(app);
        AddWindows(entities, root);
        for (const float frame : kFrames) {
            try {
                root.Think(frame);
            } catch (const RV3Exception&) {
            }
        }
        ReadAndWriteVariables(root);
        root.RemoveAllChildren();
    }
    // The scripts the windows scheduled; the next input starts without them.
    app.GetScriptManager().GetScripts().Clear();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzWindowFile(data, size); }
#endif
