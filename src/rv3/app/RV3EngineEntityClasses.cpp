/*
 * Holds one table that ties each engine class name to its prototype object, and feeds it row by
 * row to an entity manager. The table is a static local, so the prototypes are reached through
 * their Instance calls when it is first asked for, not at program start. Registration only walks
 * that table, so the order of its rows is the order the manager sees.
 */
#include "rv3/app/RV3EngineEntityClasses.h"

#include "rv3/3d/mesh/RV3EntityCompoundMeshType.h"
#include "rv3/3d/mesh/RV3EntityLoftMeshType.h"
#include "rv3/3d/mesh/RV3EntityMorphMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3ConsoleWindowType.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"
#include "rv3/gui/RV3EntityGUIFrameType.h"
#include "rv3/gui/RV3EntityGUIHScrollBarType.h"
#include "rv3/gui/RV3EntityGUIInputBoxType.h"
#include "rv3/gui/RV3EntityGUIInputType.h"
#include "rv3/gui/RV3EntityGUIMessageBoxType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"
#include "rv3/gui/RV3EntityGUIVScrollBarType.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"

// A new engine class needs its prototype's header above and one row here; where the row stands
// decides when it is registered.
std::span<const RV3EngineEntityClass> GetEngineEntityClasses() {
    // Built on first use, so the prototype objects come to life with the first registration.
    static const RV3EngineEntityClass classes[] = {
        {"spritemesh", &RV3EntitySpriteMeshPrototype::Instance()},
        {"objectmesh", &RV3EntityObjectMeshPrototype::Instance()},
        {"compoundmesh", &RV3EntityCompoundMeshPrototype::Instance()},
        {"primitivemesh", &RV3EntityPrimitiveMeshPrototype::Instance()},
        {"morphmesh", &RV3EntityMorphMeshPrototype::Instance()},
        {"loftmesh", &RV3EntityLoftMeshPrototype::Instance()},
        {"terrainpatch", &RV3EntityTerrainPatchPrototype::Instance()},
        {"skeleton", &RV3EntitySkeletonPrototype::Instance()},
        {"guiwindow", &RV3EntityGUIWindowPrototype::Instance()},
        {"guiscene", &RV3EntityGUIScenePrototype::Instance()},
        {"guisprite", &RV3EntityGUISpritePrototype::Instance()},
        {"guispritegroup", &RV3EntityGUISpriteGroupPrototype::Instance()},
        {"guibutton", &RV3EntityGUIButtonPrototype::Instance()},
        {"guipage", &RV3EntityGUIPageLayoutPrototype::Instance()},
        {"guimessagebox", &RV3EntityGUIMessageBoxPrototype::Instance()},
        {"guiinputbox", &RV3EntityGUIInputBoxPrototype::Instance()},
        {"guiframe", &RV3EntityGUIFramePrototype::Instance()},
        {"guivscrollbar", &RV3EntityGUIVScrollBarPrototype::Instance()},
        {"guihscrollbar", &RV3EntityGUIHScrollBarPrototype::Instance()},
        {"guiinput", &RV3EntityGUIInputPrototype::Instance()},
        {"console", &RV3ConsoleWindowPrototype::Instance()},
    };
    // The span points into the static array, so it stays valid after the return, and later calls
    // give the same rows.
    return classes;
}

// Holds no state of its own: each manager passed in receives the same prototype pointers, shared
// rather than made anew for it.
void RegisterEngineEntityClasses(RV3EntityManager& manager) {
    for (const RV3EngineEntityClass& entry : GetEngineEntityClasses())
        manager.RegisterClass(entry.prototype, entry.className);
}
