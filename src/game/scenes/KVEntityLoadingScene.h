#pragma once
// The loading screen: runs the game's load steps while it is shown. Frames
// keep running while it is a child of the root window, even with the game's
// window in the background.

#include "rv3/gui/RV3EntityGUIScene.h"

class KVEntityLoadingScene : public RV3EntityGUIScene {
public:
    // A loading scene of the type (not owned).
    explicit KVEntityLoadingScene(RV3EntityBaseType* type);
    ~KVEntityLoadingScene() override;
};
