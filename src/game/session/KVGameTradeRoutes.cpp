#include <utility>

#include "game/nav/KVPathSearch.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"

void KVGame::CreateTradeRoute(uint32_t startNodeId, uint32_t endNodeId, std::list<KVPathSearch*> wayPoints,
                              int32_t flag) {
    if (m_tradeRouteMaker) {
        m_tradeRouteMaker(startNodeId, endNodeId, std::move(wayPoints), flag);
        return;
    }
    // The route is the game's own maker: it joins the game's list as it is made, or, refused,
    // leaves the searches to be let go here (the path graph deletes those nobody holds).
    (void)flag;
    try {
        new KVTradeRoute(m_app, startNodeId, endNodeId, wayPoints);
    } catch (...) {
        for (KVPathSearch* search : wayPoints)
            if (search) search->ReleaseReference();
        throw;
    }
}
