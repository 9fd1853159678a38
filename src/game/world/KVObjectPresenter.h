#pragma once
// What fills the interface's windows for a commandable object: the large portrait and title
// line of the selection panel, the side panel of the kinds that have one of their own, the
// rollover window, the buff icons around a portrait, a brigade's skill pips and texts; and how a
// brigade is drawn: its render entries and where a box stands over it. The windows and the
// meshes are the presentation's (game/present), which implements it; the session makes it and
// hands it out (KVWorldDrawing::GetObjectPresenter), and the object's operations of those
// names ask it, so the world names no window or mesh type it would have to call.

#include <array>
#include <cstdint>

#include "game/commands/KVCommandButtonInfo.h"
#include "game/world/KVCmdObject.h"

class KVBrigade;
class KVCity;
class KVEntityBuilding;
class KVEntityCargoPile;
struct KVProgressInfo;
class KVRenderList;
class KVSelectionPanel;
class KVTradeRoute;
class RV3EntityGUISpriteGroup;
class RV3EntityGUIWindow;
class RV3MacroString;
class RV3Vector;

class KVObjectPresenter {
public:
    // The forms every kind starts from.
    virtual void FillPortraitSlot(KVCmdObject& object, KVSelectionPanel& panel) = 0;
    virtual void FillRolloverWindow(KVCmdObject& object, RV3EntityGUIWindow* sceneWindow) = 0;
    virtual void FillBuffSprites(const KVCmdObject& object, RV3EntityGUISpriteGroup& group, float x,
                                 float y) = 0;
    // The kinds with a side panel and a portrait slot of their own.
    virtual void FillSidePanel(KVBrigade& brigade, KVSelectionPanel& panel) = 0;
    virtual void FillPortraitSlot(KVBrigade& brigade, KVSelectionPanel& panel) = 0;
    virtual void FillSkillStars(const KVBrigade& brigade, int32_t entry, RV3EntityGUISpriteGroup& group, float x,
                                float y) = 0;
    // A brigade's gauges and bars (KVBrigade::GetStatGauge, GetPortraitBars, GetStatRows).
    virtual float GetStatGauge(const KVBrigade& brigade, int32_t kind, int32_t& barCell) = 0;
    virtual int32_t GetPortraitBars(const KVBrigade& brigade, std::array<int32_t, 3>& cells,
                                    std::array<float, 3>& values, int32_t mode) = 0;
    virtual uint32_t GetStatRows(const KVBrigade& brigade, std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount>& entries) = 0;
    // The command panel's buttons of a selection the brigade leads (KVBrigade::GetCommands).
    virtual void GetCommands(const KVBrigade& brigade, KVCommandPanelButtons& buttons, int32_t page) = 0;
    // A brigade's texts (KVBrigade::GetStatText, GetTooltip, GetDetailsText, GetProgressInfo).
    virtual RV3MacroString* GetStatText(KVBrigade& brigade, int32_t kind, int32_t row) = 0;
    virtual RV3MacroString* GetTooltip(KVBrigade& brigade, const KVSelectionPanel& panel, int32_t mode) = 0;
    virtual RV3MacroString* GetDetailsText(KVBrigade& brigade, int32_t kind) = 0;
    virtual void GetProgressInfo(KVBrigade& brigade, KVProgressInfo& progress) = 0;
    // A brigade's drawing (KVBrigade::GetRenderObjects, KVBrigade::GetScreenAnchor).
    virtual void AddRenderObjects(KVBrigade& brigade, KVRenderList& list) = 0;
    virtual void GetScreenAnchor(const KVBrigade& brigade, RV3Vector& out, RV3EntityGUIWindow* window, bool atBase,
                                 bool clamp, const RV3Vector& size, RV3Vector* objectPoint) = 0;
    virtual void FillSidePanel(KVEntityCargoPile& pile, KVSelectionPanel& panel) = 0;
    virtual void FillPortraitSlot(KVEntityCargoPile& pile, KVSelectionPanel& panel) = 0;
    virtual void FillSidePanel(KVTradeRoute& route, KVSelectionPanel& panel) = 0;
    virtual void FillPortraitSlot(KVTradeRoute& route, KVSelectionPanel& panel) = 0;
    virtual void FillRolloverWindow(KVTradeRoute& route, RV3EntityGUIWindow* sceneWindow) = 0;
    virtual void FillSidePanel(KVCity& city, KVSelectionPanel& panel) = 0;
    virtual void FillSidePanel(KVEntityBuilding& building, KVSelectionPanel& panel) = 0;
    virtual void FillPortraitSlot(KVEntityBuilding& building, KVSelectionPanel& panel) = 0;
    virtual void FillRolloverWindow(KVEntityBuilding& building, RV3EntityGUIWindow* sceneWindow) = 0;

protected:
    ~KVObjectPresenter() = default;
};
