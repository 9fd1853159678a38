/*
 * Ties the class names used for entities to the prototype objects that stand for them in the
 * entity manager. One constant table holds a row per class: a name and a function that returns its
 * prototype, so building the table creates no prototype. RegisterGameEntityClasses walks the rows
 * from top to bottom, calls the function of each row that has one and hands the result to the
 * manager under the row's name. GetGameEntityClasses exposes the same table for reading, including
 * a row without a prototype. Adding a class means adding its header and a row at the right place
 * in the order.
 */
#include "game/app/KVEntityClasses.h"

#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormationBox.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVEntityOutpost.h"
#include "game/cities/KVEntityShrine.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/cities/KVEntityVilla.h"
#include "game/brigades/KVFormationCircle.h"
#include "game/brigades/KVFormationWedge.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/dialogs/KVDiplomacyWindow.h"
#include "game/present/KVBrigadeTypePrototype.h"
#include "game/present/KVFactionTypePrototype.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "game/dialogs/KVEntityDifficultyMessageBox.h"
#include "game/dialogs/KVLevelUpWindow.h"
#include "game/dialogs/KVAssetList.h"
#include "game/dialogs/KVMessageWindow.h"
#include "game/dialogs/KVPediaWindow.h"
#include "game/dialogs/KVQuestWindow.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scenes/KVLoadGameScene.h"
#include "game/scenes/KVOptionsScene.h"
#include "game/scenes/KVSaveGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/world/KVEntityBuffType.h"
#include "game/units/KVEntityMissileType.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVEntityBloodParticles.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVEntityDustParticles.h"
#include "game/world/KVEntityFireParticles.h"
#include "game/world/KVEntityHarvestParticles.h"
#include "game/world/KVEntityParticleBaseType.h"
#include "game/world/KVEntitySmokeParticles.h"
#include "game/world/KVEntitySplashParticles.h"
#include "game/world/KVEntitySplinterParticles.h"
#include "game/world/KVEntityStoneImpactParticles.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/world/KVEntityWaveParticles.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace {

// Gives the prototype of a type class the plain function signature the table's rows need. Naming
// PrototypeOf with a type in the table only takes its address; Instance is first reached when the
// row's function is called.
template <class TypeClass>
const RV3EntityTypePrototype* PrototypeOf() {
    // Instance belongs to the class template, so two different type classes get two different
    // prototypes. The caller receives a pointer to a shared object and must not delete it.
    return &RV3EntityTypePrototypeOf<TypeClass>::Instance();
}

// Brigade types define their portrait sprite as they are made.
const RV3EntityTypePrototype* BrigadePrototype() { return &KVBrigadeTypePrototype<>::Instance(); }
// Factions have a prototype class of their own, which is no template, so PrototypeOf can't produce
// it and this wrapper supplies the matching signature.
const RV3EntityTypePrototype* FactionPrototype() { return &KVFactionTypePrototype::Instance(); }

// Row order is registration order, so moving a row changes the order in which the manager sees the
// classes. The text is the name to register and need not match the C++ type: "KVWorldScene" leads
// to KVEntityWorldSceneType and "unit" to KVEntityUnitType. "worldpatch" has a null prototype but
// keeps its place in the order. Two rows, "brigade" and "faction", use their own functions instead
// of PrototypeOf.
const KVEntityClass kGameEntityClasses[] = {
    {"KVWorldScene", &PrototypeOf<KVEntityWorldSceneType>},
    {"KVGameScene", &PrototypeOf<KVEntityGameSceneType>},
    {"KVTitleSceneWindow", &PrototypeOf<KVTitleSceneWindowType>},
    {"KVLoadingScene", &PrototypeOf<KVEntityLoadingSceneType>},
    {"KVSaveGameScene", &PrototypeOf<KVSaveGameSceneType>},
    {"KVLoadGameScene", &PrototypeOf<KVLoadGameSceneType>},
    {"KVOptionsScene", &PrototypeOf<KVOptionsSceneType>},
    {"worldpatch", nullptr},
    {"formationbox", &PrototypeOf<KVEntityFormationBoxType>},
    {"formationwedge", &PrototypeOf<KVEntityFormationWedgeType>},
    {"formationcircle", &PrototypeOf<KVEntityFormationCircleType>},
    {"unit", &PrototypeOf<KVEntityUnitType>},
    {"brigade", &BrigadePrototype},
    {"command", &PrototypeOf<KVEntityCommandType>},
    {"buff", &PrototypeOf<KVEntityBuffType>},
    {"faction", &FactionPrototype},
    {"particlebase", &PrototypeOf<KVEntityParticleBaseType>},
    {"smokeparticles", &PrototypeOf<KVEntitySmokeParticlesType>},
    {"fireparticles", &PrototypeOf<KVEntityFireParticlesType>},
    {"harvestparticles", &PrototypeOf<KVEntityHarvestParticlesType>},
    {"dustparticles", &PrototypeOf<KVEntityDustParticlesType>},
    {"bloodparticles", &PrototypeOf<KVEntityBloodParticlesType>},
    {"splinterparticles", &PrototypeOf<KVEntitySplinterParticlesType>},
    {"waveparticles", &PrototypeOf<KVEntityWaveParticlesType>},
    {"splashparticles", &PrototypeOf<KVEntitySplashParticlesType>},
    {"stoneimpactparticles", &PrototypeOf<KVEntityStoneImpactParticlesType>},
    {"building", &PrototypeOf<KVEntityBuildingType>},
    {"farm", &PrototypeOf<KVEntityFarmType>},
    {"mine", &PrototypeOf<KVEntityMineType>},
    {"fort", &PrototypeOf<KVEntityFortType>},
    {"villa", &PrototypeOf<KVEntityVillaType>},
    {"cargopile", &PrototypeOf<KVEntityCargoPileType>},
    {"turret", &PrototypeOf<KVEntityTurretType>},
    {"shrine", &PrototypeOf<KVEntityShrineType>},
    {"outpost", &PrototypeOf<KVEntityOutpostType>},
    {"terrainprop", &PrototypeOf<KVEntityTerrainPropType>},
    {"missile", &PrototypeOf<KVEntityMissileType>},
    {"KVPediaWindow", &PrototypeOf<KVPediaWindowType>},
    {"KVQuestWindow", &PrototypeOf<KVQuestWindowType>},
    {"KVLevelUpWindow", &PrototypeOf<KVLevelUpWindowType>},
    {"KVMessageWindow", &PrototypeOf<KVMessageWindowType>},
    {"KVAssetList", &PrototypeOf<KVAssetListType>},
    {"difficultymessagebox", &PrototypeOf<KVEntityDifficultyMessageBoxType>},
    {"campaignbox", &PrototypeOf<KVEntityCampaignBoxType>},
    {"diplomacywindow", &PrototypeOf<KVEntityDiplomacyWindowType>},
};

}  // namespace

// The span points at the constant table, so it stays valid for the whole run. It includes the row
// with the null prototype, so a caller must test that pointer before calling it.
std::span<const KVEntityClass> GetGameEntityClasses() { return kGameEntityClasses; }

void RegisterGameEntityClasses(RV3EntityManager& manager) {
    // The null test comes before the call: "worldpatch" would otherwise call through a null
    // function pointer. Prototypes not yet made are created here, in row order, as the loop
    // reaches them.
    for (const KVEntityClass& entry : kGameEntityClasses)
        if (entry.prototype) manager.RegisterClass(entry.prototype(), entry.className);
}
