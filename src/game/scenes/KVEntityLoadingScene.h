#pragma once
// The loading screen: runs the game's load steps while it is shown. Frames
// keep running while it is a child of the root window, even with the game's
// window in the background.

#include <cstdint>
#include <string>

#include "rv3/gui/RV3EntityGUIScene.h"

class KVEntityLoadingScene : public RV3EntityGUIScene {
public:
    // A loading scene of the type (not owned).
    explicit KVEntityLoadingScene(RV3EntityBaseType* type);
    ~KVEntityLoadingScene() override;
};

// Records how long a period of loading took, from a start to an end reading
// of the millisecond clock: a row "computer,date,1.5.0,Release,false,name,
// seconds" appended to "../stats/<computer>.csv" when that folder exists
// (relative to the working folder; it is not created), and a debug line
// "name: seconds seconds" always.
void WriteLoadTimeRow(const std::string& name, uint32_t startMs, uint32_t endMs);
