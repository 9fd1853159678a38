#include <utility>

#include "game/nav/KVPathSearch.h"
#include "game/session/KVGame.h"

void KVGame::CreateTradeRoute(uint32_t startNodeId, uint32_t endNodeId, std::list<KVPathSearch*> wayPoints,
                              int32_t flag) {
    if (m_tradeRouteMaker) {
        m_tradeRouteMaker(startNodeId, endNodeId, std::move(wayPoints), flag);
        return;
    }
    // The path graph deletes the searches nobody holds any more.
    for (KVPathSearch* search : wayPoints)
        if (search) search->ReleaseReference();
}
