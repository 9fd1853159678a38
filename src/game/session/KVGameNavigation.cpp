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

bool KVGame::IsNavigationPaused() const { return m_gameTime.IsPaused(); }

bool KVGame::AvoidsForestPaths() const { return m_settings && m_settings->AvoidForestPaths; }
