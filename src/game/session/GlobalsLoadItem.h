#pragma once
// The load step that reads the globals tuning table into the application's
// game, all in one call.

#include <string>

#include "game/session/LoadItem.h"

class GlobalsLoadItem : public LoadItem {
public:
    explicit GlobalsLoadItem(RV3App* app) : LoadItem(app) {}

    // Reads the table (KVGame::LoadGlobals); the progress is left as it is. 1.
    int Step(float* progress) override;
    // Its work is one call, which the loading screen makes before asking.
    bool IsDone() override { return true; }
    std::wstring GetStatusText() override;
};
