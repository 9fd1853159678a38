#pragma once
// The selection panel's windows as the presenters find them: the scene window's child "Items"
// holds them by name.

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

// The panel's window of that name, or null (no scene window, no such item).
inline RV3EntityGUIWindow* FindPanelItem(RV3EntityGUIWindow* sceneWindow, const char* name) {
    RV3EntityGUIWindow* items = sceneWindow ? sceneWindow->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    return items ? items->FindChild(name, kRV3ClassUNKN, false) : nullptr;
}

// The scene window's width in the interface's screen units, which the panel's columns are laid
// out from; 0 without one.
inline float PanelSceneWidth(RV3EntityGUIWindow* sceneWindow) { return sceneWindow ? sceneWindow->GetSize().x : 0.0f; }
