#include <memory>

#include "game/app/settings/KVSettings.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/session/KVGame.h"

KVPathRegionGraph& KVGame::MakePathRegionGraph() {
    if (!m_pathRegionGraph) {
        m_pathRegionGraph = std::make_unique<KVPathRegionGraph>(m_app);
        m_pathRegionGraph->SetHost(this);
    }
    return *m_pathRegionGraph;
}

float KVGame::GetNavigationHeight(const RV3Vector& point) const { return m_regions.GetTerrainHeight(point.x, point.y, false); }

float KVGame::GetCalendarDay() const { return m_gameTime.GetDay(); }

// The system pause (the in-game menu over the world) holds the world as the player's own pause does.
bool KVGame::IsNavigationPaused() const { return m_gameTime.IsPaused() || m_gameTime.IsPauseLocked(); }

bool KVGame::AvoidsForestPaths() const { return m_settings && m_settings->AvoidForestPaths; }
