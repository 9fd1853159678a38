#pragma once
// The asset list's popup in which the player picks a new home city for a
// brigade: the other cities of the player's faction that may become its home,
// those that can bring it to full strength first and nearest first, each with
// a link that makes it the home and an arrow that moves the camera there. Its
// three elements are children of the asset list, which owns the popup, opens
// it at the mouse and lets it check every frame whether the mouse has left.

#include <string>

#include "game/brigades/KVBrigade.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class KVAssetList;
class RV3App;
class RV3EntityGUISprite;

class KVHomeCityPopup {
public:
    // How far the mouse may stray outside the background before the popup closes.
    static constexpr float kCloseMargin = 0.03125f;

    // Keeps both; the elements come with Init.
    KVHomeCityPopup(RV3App* app, KVAssetList* assetList);
    // The elements stay: the window tree destroys them with the asset list.
    ~KVHomeCityPopup();
    KVHomeCityPopup(const KVHomeCityPopup&) = delete;
    KVHomeCityPopup& operator=(const KVHomeCityPopup&) = delete;

    // Creates the three hidden elements under the asset list, colours the
    // background, binds the list's links and sets the title. Raises
    // "Error initializing Home City Popup. GUI Element (%s, %s) not found."
    // when an element is not made.
    void Init();
    // Tracks the brigade, fills the list and shows the popup at the position
    // (the asset list's coordinates).
    void Open(const RV3Vector& position, const KVBrigade::BrigadeRef& brigade);
    // Hides the popup; the brigade stays tracked.
    void Close();
    // Closes the popup when the mouse is more than the margin outside the background.
    void Think();
    // Fills the list for the tracked brigade; a brigade gone, or of a type
    // that keeps its home, leaves the list as it was.
    void BuildList();
    // A city's name makes it the home, refreshes the asset list and closes;
    // its arrow moves the camera there and keeps the popup open.
    void OnListAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);

    RV3EntityGUISprite*     GetBackground() const { return background; }
    RV3EntityGUIPageLayout* GetTitlePage() const { return titlePage; }
    RV3EntityGUIPageLayout* GetListPage() const { return listPage; }

private:
    RV3App*                 app = nullptr;        // not owned
    KVAssetList*            assetList = nullptr;  // the elements' parent; not owned
    RV3EntityGUISprite*     background = nullptr;  // the window tree's
    RV3EntityGUIPageLayout* titlePage = nullptr;   // the window tree's
    RV3EntityGUIPageLayout* listPage = nullptr;    // the window tree's
    KVBrigade::BrigadeRef   brigade;
};
