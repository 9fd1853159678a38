#pragma once

#include <memory>

#include "game/world/KVSelectionPanel.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

// A selection panel of plain windows under a scene window 1.6 wide, with the pillars, the control
// windows and the status sprite group every side panel fills. Panels that show portraits add their
// own slots through Add.
struct SidePanelWindows : KVSelectionPanel {
    SidePanelWindows() {
        scene = std::make_unique<RV3EntityGUIWindow>(nullptr);
        scene->SetRect(0.0f, 0.0f, 1.6f, 1.0f);
        auto itemsWindow = std::make_unique<RV3EntityGUIWindow>(nullptr);
        items = itemsWindow.get();
        scene->AddChild(std::move(itemsWindow), "Items", 0.5f);
        nearPillar = Add(std::make_unique<RV3EntityGUIWindow>(nullptr), "NearRightPillar");
        midPillar = Add(std::make_unique<RV3EntityGUIWindow>(nullptr), "MidRightPillar");
        statusIcons = Add(std::make_unique<RV3EntityGUISpriteGroup>(nullptr), "GUIIcons");
        for (RV3EntityGUIWindow*& control : controlButtons)
            control = Add(std::make_unique<RV3EntityGUIWindow>(nullptr), "Control");
        sceneWindow = scene.get();
    }
    template <class T>
    T* Add(std::unique_ptr<T> window, const char* name) {
        T* kept = window.get();
        kept->SetVisible(true);
        items->AddChild(std::move(window), name, 0.5f);
        return kept;
    }
    bool FormatContextCommandHint(RV3MacroString&) const override { return false; }
    void HideInfoPanels() override { ++infoPanelsHidden; }

    std::unique_ptr<RV3EntityGUIWindow> scene;
    RV3EntityGUIWindow*      items = nullptr;
    RV3EntityGUIWindow*      nearPillar = nullptr;
    RV3EntityGUIWindow*      midPillar = nullptr;
    RV3EntityGUISpriteGroup* statusIcons = nullptr;
    int                      infoPanelsHidden = 0;
};
