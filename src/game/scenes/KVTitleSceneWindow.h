#pragma once
// The title menu. While one is shown anywhere in the window tree the world
// scene and the sound designer hold back (KVApp::IsTitleSceneShown).

#include "rv3/gui/RV3EntityGUIWindow.h"

class KVTitleSceneWindow : public RV3EntityGUIWindow {
public:
    // A title menu of the type (not owned).
    explicit KVTitleSceneWindow(RV3EntityBaseType* type);
    ~KVTitleSceneWindow() override;

    // The menu opened over the world holds the input until it closes.
    void MakeModal() { SetModal(true); }
};
