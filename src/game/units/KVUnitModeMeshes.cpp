// A unit mode's level-of-detail meshes readied for drawing.

#include "game/units/KVEntityUnitType.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/app/RV3App.h"

void KVUnitMode::TouchLodMeshes(RV3Shader* shader) {
    for (const LodMesh& lod : lodMeshes) {
        auto* type = dynamic_cast<RV3EntityMeshType*>(lod.meshType);
        if (!type) continue;
        // Types read without an application (a tool's) know no distance: every record is readied.
        const auto* app = dynamic_cast<const RV3App*>(type->GetApp());
        if (app && lod.distance < app->GetDetailDistance()) continue;
        type->CacheResources(false, shader);
    }
}
