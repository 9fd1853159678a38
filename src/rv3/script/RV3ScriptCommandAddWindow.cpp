/*
 * Settles the parent window before creating the new one, so an unknown parent name raises while
 * nothing has been built yet. The finished window is then handed to the parent, and the focus
 * changes come last, once the child has been added.
 */
#include "rv3/script/RV3ScriptCommandAddWindow.h"

#include <memory>
#include <utility>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptWindowLookup.h"

namespace {

std::unique_ptr<RV3EntityGUIWindow> CreateWindowOfTypeName(RV3ScriptHost& host, const std::string& typeName) {
    auto* entities = dynamic_cast<RV3EntityManager*>(host.GetEntityManager());
    // Without an entity manager the pointer stays null and ends in the same error as an unknown
    // type name.
    std::unique_ptr<RV3EntityBase> entity = entities ? entities->CreateEntityByTypeName(typeName, kRV3ClassWIND) : nullptr;
    // The entity keeps ownership while the cast is tested, so an object of the wrong class is
    // destroyed by the throw; it is released only after the cast has succeeded.
    auto* window = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
    if (!window)
        RV3_THROW(RV3Exception, L"No window entity found with type '" + ToWide(typeName) + L"'", "RV3ScriptManager");
    (void)entity.release();
    return std::unique_ptr<RV3EntityGUIWindow>(window);
}

}  // namespace

int RV3ScriptCommandAddWindow::Execute(float, float, RV3Script* script) {
    RV3EntityGUIWindow* parent = &ScriptRootWindow(*script);
    if (!parentName.empty()) {
        parent = FindScriptWindow(*script, parentName, kRV3ClassWIND);
        if (!parent) ThrowNoWindowNamed(parentName);
    }
    parent->AddChild(CreateWindowOfTypeName(ScriptHostOf(*script), typeName), std::string(), 0.0f);
    if (setFocus) {
        parent->ClearFocus();
        parent->SetFocus();
    }
    return kDone;
}

bool RV3ScriptCommandAddWindow::MayRunFromSavedGame() const { return true; }
