// The game scene's per-frame passes over the game's cities, buildings, cargo
// piles and terrain props. Each index keeps the cursor of its rotating visit
// and its budget; a large index is thus thought through over several frames,
// while what is in view, near the camera or must think every frame (under
// attack) is updated each frame.

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVObjectIndex.h"

namespace {

// The object is drawn or near this frame: its update is the view's.
bool IsActivityHeld(int32_t word) { return word == 1 || word == 2; }

void ThinkAndStamp(KVWorldObject& object) {
    object.Think();
    object.StampTime();
}

template <class T, class Finished>
void RunObjectPass(KVObjectIndex<T>& index, Finished finished) {
    RV3PtrList<T>& list = index.GetList();
    const uint32_t count = static_cast<uint32_t>(list.Size());
    const uint32_t budget = index.GetBudget();
    const uint32_t visits = budget != 0 && budget < count ? budget : count;
    auto& cursor = index.GetUpdateCursor();
    for (uint32_t visit = 0; visit < visits;) {
        if (!cursor.IsValid()) {
            // The wrap to the front is no visit.
            cursor = list.Begin();
            if (!cursor.IsValid()) break;
            continue;
        }
        ++visit;
        T& object = *cursor;
        if (finished(object)) {
            // Erase moves the cursor on to the next object.
            cursor = index.Erase(cursor);
            continue;
        }
        if (!IsActivityHeld(object.GetDrawState()) && !IsActivityHeld(object.GetNearState()) &&
            !object.IsUnderAttack())
            ThinkAndStamp(object);
        ++cursor;
    }
    for (auto it = list.Begin(); it.IsValid(); ++it)
        if (it->IsUnderAttack()) ThinkAndStamp(*it);
    auto& view = index.GetStateArray(KVObjectIndex<T>::kViewCurrent);
    for (uint32_t i = 0; i < view.count; ++i) {
        T& object = *view.items[i];
        object.UpdateVisuals();
        if (!object.IsUnderAttack()) ThinkAndStamp(object);
    }
    auto& near = index.GetStateArray(KVObjectIndex<T>::kNearCurrent);
    for (uint32_t i = 0; i < near.count; ++i) {
        T& object = *near.items[i];
        if (!IsActivityHeld(object.GetDrawState()) && !object.IsUnderAttack()) ThinkAndStamp(object);
    }
}

}  // namespace

void KVEntityGameScene::ThinkCities() {
    if (KVGame* game = GetGame()) RunObjectPass(game->GetCities(), [](KVCity&) { return false; });
}

void KVEntityGameScene::ThinkBuildings() {
    if (KVGame* game = GetGame())
        RunObjectPass(game->GetBuildings(), [](KVEntityBuilding& building) { return building.IsFinished(); });
}

void KVEntityGameScene::ThinkCargoPiles() {
    if (KVGame* game = GetGame())
        RunObjectPass(game->GetCargoPileIndex(), [](KVEntityCargoPile& pile) {
            return pile.GetState() == KVEntityCargoPile::State::Dead;
        });
}

void KVEntityGameScene::ThinkTerrainProps() {
    if (KVGame* game = GetGame())
        RunObjectPass(game->GetTerrainProps(), [](KVEntityTerrainProp& prop) { return prop.IsFinished(); });
}
