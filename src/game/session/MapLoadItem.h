#pragma once
// The load step that reads the binary map file into the application's game,
// one step of KVGame::LoadMap a call, so that the loading screen draws
// between them. Done when the map load has reached its last step.

#include <cstdint>
#include <string>

#include "game/session/KVMapLoadState.h"
#include "game/session/LoadItem.h"

class KVGame;

class MapLoadItem : public LoadItem {
public:
    // The map every game plays on.
    static constexpr const char* kMapFile = "resources\\data\\Halvoria_full.map";

    explicit MapLoadItem(RV3App* app);

    // One map load step; the first takes the start time and the last writes
    // the load-time row "MapLoadItem". Errors of the map pass through. 1, or
    // 0 when the application has no game.
    int Step(float* progress) override;
    bool IsDone() override { return m_state.step >= KVMapLoadState::kLastStep; }
    std::wstring GetStatusText() override;
    // The map file's name.
    std::wstring GetStatusDetail() override;

    const KVMapLoadState& GetState() const { return m_state; }

private:
    KVGame* Game() const;

    KVMapLoadState m_state{kMapFile};
    uint32_t       m_startMs = 0;
};
