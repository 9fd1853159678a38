// The game's strategy map as the interface sees it. The session holds the map
// as a KVSessionStrategyMap and never asks for it by this class, so the
// accessor lives here, above the session, with the class it names.
#include <memory>

#include "game/session/KVGame.h"
#include "game/session/KVGameMapSource.h"
#include "game/strategymap/KVVectorMap.h"

// The program hands every game it makes a KVVectorMap; a game made without
// one (a test's or a tool's) gets one on the first asking.
KVVectorMap& KVGame::GetVectorMap() const {
    if (!m_vectorMap) {
        m_vectorMap = std::make_unique<KVVectorMap>(m_app);
        m_vectorMap->SetSource(m_vectorMapSource.get());
    }
    return static_cast<KVVectorMap&>(*m_vectorMap);
}
