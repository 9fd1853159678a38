#pragma once
// What a brigade shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel, its portrait slot and its skill pips; and how it is
// drawn in the world scene (KVBrigadeDrawing.cpp).

#include <cstdint>

class KVBrigade;
class KVRenderList;
class KVSelectionPanel;
class RV3EntityGUISpriteGroup;
class RV3EntityGUIWindow;
class RV3Vector;

class KVBrigadePresenter {
public:
    // The side panel: the mixed selection, the ship or group leader whose panel stands for the
    // selection, a dummy's group or its own contents; then its portrait slot.
    static void FillSidePanel(KVBrigade& brigade, KVSelectionPanel& panel);
    // Its group's leader fills the slot of a group panel; else the portrait slot and its status rows.
    static void FillPortraitSlot(KVBrigade& brigade, KVSelectionPanel& panel);
    // The skill pips of an entry row (10 to 13: initiative, logistics, heroics, engineering) at
    // (x, y): its own level of five, and the best carried general's under them.
    static void FillSkillStars(const KVBrigade& brigade, int32_t entry, RV3EntityGUISpriteGroup& group, float x,
                               float y);
    // In close view one render entry per unit and pass (normal or distant, shadow, reflection,
    // refraction); raises, naming the unit type and mode, for a unit without its mode, mesh or
    // skin. On the strategy map its miniature with its contents markers, and the ghost of a
    // pending move.
    static void AddRenderObjects(KVBrigade& brigade, KVRenderList& list);
    // Where a box of the size stands for the brigade: over its units (or, on the map or inside a
    // container, its place) or at their foot, moved along the camera's side; objectPoint gets the
    // mean of the projected points. Without a camera or a window out is left as it was.
    static void GetScreenAnchor(const KVBrigade& brigade, RV3Vector& out, RV3EntityGUIWindow* window, bool atBase,
                                bool clamp, const RV3Vector& size, RV3Vector* objectPoint);
};
