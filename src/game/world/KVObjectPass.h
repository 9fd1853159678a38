#pragma once
// One frame's pass over an object index (the game's cities, buildings, cargo
// piles and terrain props). The index keeps the cursor of its rotating visit
// and its budget, so a large index is thought through over several frames;
// what is in view, near the camera or must think every frame (under attack)
// is updated each frame besides, and finished objects leave the index as the
// visit meets them.

#include <cstdint>

#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldObject.h"

namespace KVObjectPass {

// The object is drawn or near this frame (activity 1 or 2): its update is the view's.
inline bool IsActivityHeld(int32_t word) { return word == 1 || word == 2; }

inline void ThinkAndStamp(KVWorldObject& object) {
    object.Think();
    object.StampTime();
}

// The rotating visit of at most the budget's objects (the wrap to the front
// is no visit), erasing those finished answers true for; then every object
// that must think every frame, the view's objects (their visuals, and their
// think unless they think every frame) and the near ones not in view. The
// objects that must think every frame are those the index keeps listed: the
// visit lists an object it finds under attack, and so does every think of
// the pass that leaves its object under attack, so that no frame asks every
// object of the index.
template <class T, class Finished>
void Run(KVObjectIndex<T>& index, Finished finished) {
    RV3PtrList<T>& list = index.GetList();
    const uint32_t count = list.Size();
    const uint32_t budget = index.GetBudget();
    const uint32_t visits = budget != 0 && budget < count ? budget : count;
    const auto thinkAndNote = [&index](T& object) {
        ThinkAndStamp(object);
        if (object.IsUnderAttack()) index.NoteEveryFrame(object);
    };
    auto& cursor = index.GetUpdateCursor();
    for (uint32_t visit = 0; visit < visits;) {
        if (!cursor.IsValid()) {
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
        if (object.IsUnderAttack())
            index.NoteEveryFrame(object);
        else if (!IsActivityHeld(object.GetDrawState()) && !IsActivityHeld(object.GetNearState()))
            thinkAndNote(object);
        ++cursor;
    }
    index.ThinkEveryFrame([](const T& object) { return object.IsUnderAttack(); }, ThinkAndStamp);
    auto& view = index.GetStateArray(KVObjectIndex<T>::kViewCurrent);
    for (uint32_t i = 0; i < view.count; ++i) {
        T& object = *view.items[i];
        object.UpdateVisuals();
        if (!object.IsUnderAttack()) thinkAndNote(object);
    }
    auto& near = index.GetStateArray(KVObjectIndex<T>::kNearCurrent);
    for (uint32_t i = 0; i < near.count; ++i) {
        T& object = *near.items[i];
        if (!IsActivityHeld(object.GetDrawState()) && !object.IsUnderAttack()) thinkAndNote(object);
    }
}

}  // namespace KVObjectPass
