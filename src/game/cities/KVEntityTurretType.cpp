/*
 * Fills a turret definition from its configuration node during construction, then acts as the
 * factory for turrets of that definition. The read helpers rewind the node before each lookup, so
 * the keys may stand in any order.
 */
#include "game/cities/KVEntityTurretType.h"

#include <string>

#include "game/cities/KVEntityTurret.h"
#include "game/units/KVUnitAction.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

// The caller's field must already hold its default, because it is written only when the key is
// found: without "scale" the scale stays 1.
void ReadTurretFloat(RV3ConfigNode& definition, const char* key, float& out) {
    definition.Rewind();
    if (definition.FindChild(key)) definition.GetChildFloats(&out, 1);
}

void ReadTurretEntity(RV3ConfigNode& definition, const char* key, RV3EntityTypeKey& out) {
    definition.Rewind();
    if (definition.FindChild(key)) definition.GetChildEntityType(out);
}


}  // namespace

KVEntityTurretType::KVEntityTurretType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    // A null definition leaves the defaults in place: scale 1, offsets 0 and null sound groups.
    if (definition) ReadKeys(*definition);
}

KVEntityTurretType::~KVEntityTurretType() = default;

void KVEntityTurretType::ReadKeys(RV3ConfigNode& definition) {
    ReadTurretFloat(definition, "scale", scale);
    ReadTurretFloat(definition, "pivotoffset", pivotOffset);
    ReadTurretFloat(definition, "baseheight", baseHeight);
    ReadTurretEntity(definition, "missileent", missileEntity);
    ReadTurretEntity(definition, "basemeshent", baseMesh);
    ReadTurretEntity(definition, "basemeshlowent", baseMeshLow);
    ReadTurretEntity(definition, "bowmeshent", bowMesh);
    ReadTurretEntity(definition, "bowmeshlowent", bowMeshLow);
    ReadTurretEntity(definition, "skeletonent", skeletonEntity);
    fireSound = KVUnitSoundNames::ReadSoundGroupKey(definition, "firesound");
    rewindSound = KVUnitSoundNames::ReadSoundGroupKey(definition, "rewindsound");
    // Leaves the node rewound, not at the last key looked up, for whoever reads it next.
    definition.Rewind();
}

std::unique_ptr<RV3EntityBase> KVEntityTurretType::CreateInstance() {
    return std::make_unique<KVEntityTurret>(dynamic_cast<RV3App*>(GetApp()), this);
}
