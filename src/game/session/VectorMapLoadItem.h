#pragma once
// The load step that reads the strategy map file into the application's
// game, all in one call.

#include <string>

#include "game/session/LoadItem.h"

class VectorMapLoadItem : public LoadItem {
public:
    VectorMapLoadItem(RV3App* app, std::string path) : LoadItem(app), m_path(std::move(path)) {}

    // Loads the game's strategy map (KVVectorMap::Load) and records the time
    // it took; the progress is left as it is. 1; the map's errors pass on.
    int Step(float* progress) override;
    // Its work is one call, which the loading screen makes before asking.
    bool IsDone() override { return true; }
    // Game text 1179, and the file.
    std::wstring GetStatusText() override;
    std::wstring GetStatusDetail() override;

    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};
