#include "game/app/KVEntityClasses.h"

#include "rv3/entities/RV3EntityManager.h"

namespace {

const KVEntityClass kGameEntityClasses[] = {
    {"KVWorldScene", nullptr},
    {"KVGameScene", nullptr},
    {"KVTitleSceneWindow", nullptr},
    {"KVLoadingScene", nullptr},
    {"KVSaveGameScene", nullptr},
    {"KVLoadGameScene", nullptr},
    {"KVOptionsScene", nullptr},
    {"worldpatch", nullptr},
    {"formationbox", nullptr},
    {"formationwedge", nullptr},
    {"formationcircle", nullptr},
    {"unit", nullptr},
    {"brigade", nullptr},
    {"command", nullptr},
    {"buff", nullptr},
    {"faction", nullptr},
    {"particlebase", nullptr},
    {"smokeparticles", nullptr},
    {"fireparticles", nullptr},
    {"harvestparticles", nullptr},
    {"dustparticles", nullptr},
    {"bloodparticles", nullptr},
    {"splinterparticles", nullptr},
    {"waveparticles", nullptr},
    {"splashparticles", nullptr},
    {"stoneimpactparticles", nullptr},
    {"building", nullptr},
    {"farm", nullptr},
    {"mine", nullptr},
    {"fort", nullptr},
    {"villa", nullptr},
    {"cargopile", nullptr},
    {"turret", nullptr},
    {"shrine", nullptr},
    {"outpost", nullptr},
    {"terrainprop", nullptr},
    {"missile", nullptr},
    {"KVPediaWindow", nullptr},
    {"KVQuestWindow", nullptr},
    {"KVLevelUpWindow", nullptr},
    {"KVMessageWindow", nullptr},
    {"KVAssetList", nullptr},
    {"difficultymessagebox", nullptr},
    {"campaignbox", nullptr},
    {"diplomacywindow", nullptr},
};

}  // namespace

std::span<const KVEntityClass> GetGameEntityClasses() { return kGameEntityClasses; }

void RegisterGameEntityClasses(RV3EntityManager& manager) {
    for (const KVEntityClass& entry : kGameEntityClasses)
        if (entry.prototype) manager.RegisterClass(entry.prototype(), entry.className);
}
