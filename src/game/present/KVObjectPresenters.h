/*
 * Declares the one object through which the world's code can reach the presenters without
 * including them: it implements the world's KVObjectPresenter interface, and its source file
 * forwards each call. The operations are overloads told apart by the type of their first
 * parameter, so a new kind needs its own overload in the interface, here and in the source file.
 */
#pragma once
// The presenters of the kinds, as the session hands them to the world's objects
// (KVWorldDrawing::GetObjectPresenter): each operation goes to its kind's presenter. They
// keep no state; the windows they fill are the interface's.

#include "game/world/KVObjectPresenter.h"

// Every operation is marked override, so a signature that drifts from the interface fails to
// compile instead of quietly becoming a separate overload.
class KVObjectPresenters final : public KVObjectPresenter {
public:
    void FillPortraitSlot(KVCmdObject& object, KVSelectionPanel& panel) override;
    void FillRolloverWindow(KVCmdObject& object, RV3EntityGUIWindow* sceneWindow) override;
    // Operations that take a const object can only read it through that reference; those with a
    // plain reference leave the presenter free to change the object.
    void FillBuffSprites(const KVCmdObject& object, RV3EntityGUISpriteGroup& group, float x, float y) override;
    void FillSidePanel(KVBrigade& brigade, KVSelectionPanel& panel) override;
    void FillPortraitSlot(KVBrigade& brigade, KVSelectionPanel& panel) override;
    void FillSkillStars(const KVBrigade& brigade, int32_t entry, RV3EntityGUISpriteGroup& group, float x,
                        float y) override;
    float GetStatGauge(const KVBrigade& brigade, int32_t kind, int32_t& barCell) override;
    // Cells and values are filled in the caller's arrays, and the return value comes from the
    // presenter as it is.
    int32_t GetPortraitBars(const KVBrigade& brigade, std::array<int32_t, 3>& cells, std::array<float, 3>& values,
                            int32_t mode) override;
    uint32_t GetStatRows(const KVBrigade& brigade,
                         std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount>& entries) override;
    void GetCommands(const KVBrigade& brigade, KVCommandPanelButtons& buttons, int32_t page) override;
    // The three text operations return plain pointers, which carry no ownership in their type.
    RV3MacroString* GetStatText(KVBrigade& brigade, int32_t kind, int32_t row) override;
    RV3MacroString* GetTooltip(KVBrigade& brigade, const KVSelectionPanel& panel, int32_t mode) override;
    RV3MacroString* GetDetailsText(KVBrigade& brigade, int32_t kind) override;
    void GetProgressInfo(KVBrigade& brigade, KVProgressInfo& progress) override;
    void AddRenderObjects(KVBrigade& brigade, KVRenderList& list) override;
    // No parameter has a default, so callers must pass objectPoint even when they have no use for
    // it.
    void GetScreenAnchor(const KVBrigade& brigade, RV3Vector& out, RV3EntityGUIWindow* window, bool atBase,
                         bool clamp, const RV3Vector& size, RV3Vector* objectPoint) override;
    void FillSidePanel(KVEntityCargoPile& pile, KVSelectionPanel& panel) override;
    void FillPortraitSlot(KVEntityCargoPile& pile, KVSelectionPanel& panel) override;
    void FillSidePanel(KVTradeRoute& route, KVSelectionPanel& panel) override;
    void FillPortraitSlot(KVTradeRoute& route, KVSelectionPanel& panel) override;
    void FillRolloverWindow(KVTradeRoute& route, RV3EntityGUIWindow* sceneWindow) override;
    void FillSidePanel(KVCity& city, KVSelectionPanel& panel) override;
    void FillSidePanel(KVEntityBuilding& building, KVSelectionPanel& panel) override;
    void FillPortraitSlot(KVEntityBuilding& building, KVSelectionPanel& panel) override;
    void FillRolloverWindow(KVEntityBuilding& building, RV3EntityGUIWindow* sceneWindow) override;
};
