/*
 * Forwards each operation on a world object to the static function of the presenter for its kind,
 * with the arguments and the result unchanged. The overload, and so the presenter, is picked at
 * compile time from the declared type of the first argument, not from what the object is at run
 * time. Nothing is checked, cached or converted on the way, so rules about valid arguments belong
 * to the presenter called.
 */
#include "game/present/KVObjectPresenters.h"

#include "game/present/KVBrigadePresenter.h"
#include "game/present/KVBuildingPresenter.h"
#include "game/present/KVCargoPilePresenter.h"
#include "game/present/KVCityPresenter.h"
#include "game/present/KVCmdObjectPresenter.h"
#include "game/present/KVTradeRoutePresenter.h"

// Reached through a reference declared as KVCmdObject, even when the object itself is of a more
// special kind; the overloads below need the special type at the call.
void KVObjectPresenters::FillPortraitSlot(KVCmdObject& object, KVSelectionPanel& panel) {
    KVCmdObjectPresenter::FillPortraitSlot(object, panel);
}

void KVObjectPresenters::FillRolloverWindow(KVCmdObject& object, RV3EntityGUIWindow* sceneWindow) {
    KVCmdObjectPresenter::FillRolloverWindow(object, sceneWindow);
}

// The group is the caller's and is filled in place; x and y go on as given.
void KVObjectPresenters::FillBuffSprites(const KVCmdObject& object, RV3EntityGUISpriteGroup& group, float x,
                                         float y) {
    KVCmdObjectPresenter::FillBuffSprites(object, group, x, y);
}

void KVObjectPresenters::FillSidePanel(KVBrigade& brigade, KVSelectionPanel& panel) {
    KVBrigadePresenter::FillSidePanel(brigade, panel);
}

void KVObjectPresenters::FillPortraitSlot(KVBrigade& brigade, KVSelectionPanel& panel) {
    KVBrigadePresenter::FillPortraitSlot(brigade, panel);
}

// Neither the entry index nor the position is range-checked here.
void KVObjectPresenters::FillSkillStars(const KVBrigade& brigade, int32_t entry, RV3EntityGUISpriteGroup& group,
                                        float x, float y) {
    KVBrigadePresenter::FillSkillStars(brigade, entry, group, x, y);
}

// Gives two results: the gauge as the return value and the cell through barCell, which the
// presenter writes straight into the caller's variable.
float KVObjectPresenters::GetStatGauge(const KVBrigade& brigade, int32_t kind, int32_t& barCell) {
    return KVBrigadePresenter::GetStatGauge(brigade, kind, barCell);
}

// Both arrays are the caller's and have three places, so the presenter can report at most three
// bars; the count it returns comes back unchanged.
int32_t KVObjectPresenters::GetPortraitBars(const KVBrigade& brigade, std::array<int32_t, 3>& cells,
                                            std::array<float, 3>& values, int32_t mode) {
    return KVBrigadePresenter::GetPortraitBars(brigade, cells, values, mode);
}

// The array's size is part of its type, so a change of kRolloverBarCount reaches the caller and
// the presenter together at compile time.
uint32_t KVObjectPresenters::GetStatRows(const KVBrigade& brigade,
                                         std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount>& entries) {
    return KVBrigadePresenter::GetStatRows(brigade, entries);
}

void KVObjectPresenters::GetCommands(const KVBrigade& brigade, KVCommandPanelButtons& buttons, int32_t page) {
    KVBrigadePresenter::GetCommands(brigade, buttons, page);
}

// The pointer comes back exactly as the presenter gave it, null included, with no copy made and no
// ownership taken here.
RV3MacroString* KVObjectPresenters::GetStatText(KVBrigade& brigade, int32_t kind, int32_t row) {
    return KVBrigadePresenter::GetStatText(brigade, kind, row);
}

RV3MacroString* KVObjectPresenters::GetTooltip(KVBrigade& brigade, const KVSelectionPanel& panel, int32_t mode) {
    return KVBrigadePresenter::GetTooltip(brigade, panel, mode);
}

RV3MacroString* KVObjectPresenters::GetDetailsText(KVBrigade& brigade, int32_t kind) {
    return KVBrigadePresenter::GetDetailsText(brigade, kind);
}

void KVObjectPresenters::GetProgressInfo(KVBrigade& brigade, KVProgressInfo& progress) {
    KVBrigadePresenter::GetProgressInfo(brigade, progress);
}

void KVObjectPresenters::AddRenderObjects(KVBrigade& brigade, KVRenderList& list) {
    KVBrigadePresenter::AddRenderObjects(brigade, list);
}

// Writes its result into out; objectPoint is a pointer and is passed on without a test, so a null
// reaches the presenter as null.
void KVObjectPresenters::GetScreenAnchor(const KVBrigade& brigade, RV3Vector& out, RV3EntityGUIWindow* window,
                                         bool atBase, bool clamp, const RV3Vector& size, RV3Vector* objectPoint) {
    KVBrigadePresenter::GetScreenAnchor(brigade, out, window, atBase, clamp, size, objectPoint);
}

// Cargo piles have a side panel and a portrait slot here, but no rollover overload of their own.
void KVObjectPresenters::FillSidePanel(KVEntityCargoPile& pile, KVSelectionPanel& panel) {
    KVCargoPilePresenter::FillSidePanel(pile, panel);
}

void KVObjectPresenters::FillPortraitSlot(KVEntityCargoPile& pile, KVSelectionPanel& panel) {
    KVCargoPilePresenter::FillPortraitSlot(pile, panel);
}

void KVObjectPresenters::FillSidePanel(KVTradeRoute& route, KVSelectionPanel& panel) {
    KVTradeRoutePresenter::FillSidePanel(route, panel);
}

void KVObjectPresenters::FillPortraitSlot(KVTradeRoute& route, KVSelectionPanel& panel) {
    KVTradeRoutePresenter::FillPortraitSlot(route, panel);
}

// Trade routes have their own rollover, so a call with a KVTradeRoute does not go to the general
// one for KVCmdObject.
void KVObjectPresenters::FillRolloverWindow(KVTradeRoute& route, RV3EntityGUIWindow* sceneWindow) {
    KVTradeRoutePresenter::FillRolloverWindow(route, sceneWindow);
}

// The side panel is the one operation with an overload for cities.
void KVObjectPresenters::FillSidePanel(KVCity& city, KVSelectionPanel& panel) {
    KVCityPresenter::FillSidePanel(city, panel);
}

void KVObjectPresenters::FillSidePanel(KVEntityBuilding& building, KVSelectionPanel& panel) {
    KVBuildingPresenter::FillSidePanel(building, panel);
}

void KVObjectPresenters::FillPortraitSlot(KVEntityBuilding& building, KVSelectionPanel& panel) {
    KVBuildingPresenter::FillPortraitSlot(building, panel);
}

// The scene window is passed on untested, as in the other rollover overloads.
void KVObjectPresenters::FillRolloverWindow(KVEntityBuilding& building, RV3EntityGUIWindow* sceneWindow) {
    KVBuildingPresenter::FillRolloverWindow(building, sceneWindow);
}
