#pragma once
// What a brigade shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel, its portrait slot and its skill pips; its gauges and bars
// (KVBrigadePanel.cpp) and its command buttons (KVBrigadeCommandButtons.cpp); the texts of its
// status rows, tooltips and progress line (KVBrigadeTexts.cpp); and how it is drawn in the world
// scene (KVBrigadeDrawing.cpp).

#include <array>
#include <cstdint>

#include "game/commands/KVCommandButtonInfo.h"
#include "game/world/KVCmdObject.h"

class KVBrigade;
struct KVProgressInfo;
class KVRenderList;
class KVSelectionPanel;
class RV3EntityGUISpriteGroup;
class RV3EntityGUIWindow;
class RV3MacroString;
class RV3Vector;
class RV3Vector3D;
namespace gfx9 {
struct D3DXMATRIX;
}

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
    // Gauges by kind (1 strength, 2 morale, 3 sprint, 14 carried supplies, 15 level progress);
    // barCell gets the icon of the gauge; other kinds as every commandable object answers them.
    static float GetStatGauge(const KVBrigade& brigade, int32_t kind, int32_t& barCell);
    // The strength, morale and supply (for sheep: growth) bars under its portrait icon; how many.
    static int32_t GetPortraitBars(const KVBrigade& brigade, std::array<int32_t, 3>& cells,
                                   std::array<float, 3>& values, int32_t mode);
    // The rollover window's bars, by its kind and state: label cell, bar cell and value; how many.
    static uint32_t GetStatRows(const KVBrigade& brigade,
                                std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount>& entries);
    // The buttons of the command panel's page (1 main, 2 formations, 3 further formations) for the
    // whole selection of the brigade's game, each with the command error that keeps it from being
    // pressed; other pages and a brigade outside a game leave them as they are.
    static void GetCommands(const KVBrigade& brigade, KVCommandPanelButtons& buttons, int32_t page);
    // The status row of the kind (KVBrigade::kStatus*) in the brigade's text of the row; a kind of
    // no brigade row gets the commandable object's emptied text.
    static RV3MacroString* GetStatText(KVBrigade& brigade, int32_t kind, int32_t row);
    // The tooltip: a short one for captives and rebels, else its figures and the line of what it
    // is doing; mode 1 (asked from a portrait) points at the side panel for details. The article
    // offered is the slaves', the rebels' or the type's.
    static RV3MacroString* GetTooltip(KVBrigade& brigade, const KVSelectionPanel& panel, int32_t mode);
    // The detail tooltip of a status row in the brigade's tooltip text, with the modifier lines of
    // the morale, food and skill rows.
    static RV3MacroString* GetDetailsText(KVBrigade& brigade, int32_t kind);
    // The progress line of cargo loading, execution and the way home; other commands as the
    // commandable object shows them. Untouched when no command shows progress.
    static void GetProgressInfo(KVBrigade& brigade, KVProgressInfo& progress);
    // In close view one render entry per unit and pass (normal or distant, shadow, reflection,
    // refraction); raises, naming the unit type and mode, for a unit without its mode, mesh or
    // skin. On the strategy map its miniature with its contents markers, and the ghost of a
    // pending move.
    static void AddRenderObjects(KVBrigade& brigade, KVRenderList& list);
    // Where a box of the size stands for the brigade: over its units (or, on the map or inside a
    // container, its place) or at their foot, moved along the camera's side; objectPoint gets the
    // mean of the projected points. Without a camera or a window out is left as it was.
    // Whether the screen point (x, y) lies over the brigade: its box on the strategy map, else
    // the box of a drawn unit, the corners laid along the camera's right and forward axes and
    // taken to the screen by the matrix; depth gets the hit's depth.
    static bool HitTest(const KVBrigade& brigade, float x, float y, const RV3Vector3D& right,
                        const RV3Vector3D& forward, const gfx9::D3DXMATRIX& matrix, float& depth);
    static void GetScreenAnchor(const KVBrigade& brigade, RV3Vector& out, RV3EntityGUIWindow* window, bool atBase,
                                bool clamp, const RV3Vector& size, RV3Vector* objectPoint);
};
