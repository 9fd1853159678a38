/*
 * Reads a missile definition's mesh reference and sound groups from its config node, makes
 * missiles of the type and resolves the mesh type lazily, when the KVEntityMissile constructor
 * asks for it.
 */
#include "game/units/KVEntityMissileType.h"

#include <string>

#include "game/units/KVEntityMissile.h"
#include "game/units/KVUnitAction.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"

KVEntityMissileType::KVEntityMissileType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    if (definition) ReadKeys(*definition);
}

KVEntityMissileType::~KVEntityMissileType() = default;

void KVEntityMissileType::ReadKeys(RV3ConfigNode& definition) {
    definition.Rewind();
    if (definition.FindChild("mesh")) definition.GetChildEntityType(mesh);
    impactGroundSound = KVUnitSoundNames::ReadSoundGroupKey(definition, "impactgroundsound");
    impactBuildingSound = KVUnitSoundNames::ReadSoundGroupKey(definition, "impactbuildingsound");
    deflectUnitSound = KVUnitSoundNames::ReadSoundGroupKey(definition, "deflectunitsound");
    definition.Rewind();
}

std::unique_ptr<RV3EntityBase> KVEntityMissileType::CreateInstance() {
    // The missile gets a null application when the host is not an RV3App.
    return std::make_unique<KVEntityMissile>(dynamic_cast<RV3App*>(GetApp()), this);
}

RV3EntityBaseType* KVEntityMissileType::ResolveMesh() {
    if (m_meshResolved) return meshType;
    // Set before the lookup, so a failed one is not repeated: later calls return the cached null.
    m_meshResolved = true;
    // A reference is looked up as long as either name is given.
    if (mesh.className.empty() && mesh.typeName.empty()) return nullptr;
    auto* manager = GetApp() ? dynamic_cast<RV3EntityManager*>(GetApp()->GetEntityManager()) : nullptr;
    meshType = manager ? manager->FindEntityType(mesh.className, mesh.typeName, kRV3ClassUNKN) : nullptr;
    return meshType;
}
