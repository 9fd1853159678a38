// The game scene's per-frame passes over the game's cities, buildings, cargo
// piles and terrain props (KVObjectPass.h), each with its removal test.

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVObjectPass.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"

// The removal test is always false, so this pass never drops a city.
void KVEntityGameScene::ThinkCities() {
    if (KVGame* game = GetGame()) KVObjectPass::Run(game->GetCities(), [](KVCity&) { return false; });
}

// A building leaves the collection through this pass once it reports itself finished.
void KVEntityGameScene::ThinkBuildings() {
    if (KVGame* game = GetGame())
        KVObjectPass::Run(game->GetBuildings(), [](KVEntityBuilding& building) { return building.IsFinished(); });
}

// Walks the game's cargo pile index and removes the piles whose state is Dead; other states stay.
void KVEntityGameScene::ThinkCargoPiles() {
    if (KVGame* game = GetGame())
        KVObjectPass::Run(game->GetCargoPileIndex(), [](KVEntityCargoPile& pile) {
            return pile.GetState() == KVEntityCargoPile::State::Dead;
        });
}

// Props go by the same finished test as buildings. Without a game, none of these passes runs.
void KVEntityGameScene::ThinkTerrainProps() {
    if (KVGame* game = GetGame())
        KVObjectPass::Run(game->GetTerrainProps(), [](KVEntityTerrainProp& prop) { return prop.IsFinished(); });
}
