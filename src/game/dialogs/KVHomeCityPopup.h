#pragma once
// The asset list's popup for choosing a brigade's new home city: a background,
// a title and the list of the player's other cities that can take the
// brigade, each with a link that makes it the home and one that moves the
// camera to it. Its elements are children of the asset list, which owns them.

#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVAssetList;
class KVBrigade;
class RV3App;

class KVHomeCityPopup {
public:
    // Stores both; no elements yet, no brigade.
    KVHomeCityPopup(RV3App* app, KVAssetList* assetList) : m_app(app), m_assetList(assetList) {}  // body: h69a

    // Makes the hidden elements under the asset list; once per asset list.
    void Init() {}  // body: h69a
    // Shows the popup at the position (the asset list's coordinates) for the brigade.
    void Open(const RV3Vector& position, const RV3PtrListIterTypes::tracked_iterator<KVBrigade>& brigade) {
        (void)position, (void)brigade;
    }  // body: h69a
    // Hides the elements.
    void Close() {}  // body: h69a
    // Closes the popup once the cursor has left it.
    void Think() {}  // body: h69a

private:
    RV3App*      m_app = nullptr;        // not owned
    KVAssetList* m_assetList = nullptr;  // the parent of the elements; not owned
};
