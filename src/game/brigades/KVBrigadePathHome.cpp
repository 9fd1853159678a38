// The brigade's standing order and its path home over its faction's habitations and trade routes.
#include <cmath>
#include <list>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegion.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTarget.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace {

// A habitation lists at most this many routes.
constexpr int32_t kPathHomeRoutes = 32;

// One visit of the search: the habitation, the entry it was reached from, the route length so far
// and the straight distance left to the home.
struct SearchEntry {
    KVCmdObject* habitation;
    int32_t      predecessor;  // -1 for a seed
    float        g;
    float        h;
};

// An open entry in the order of g + h, the earlier entered first among equals.
struct OpenItem {
    float    f;
    uint32_t order;
    int32_t  entry;
    // std::greater calls this operator, so the queue keeps the smallest f on top. With f 12 twice
    // and orders 3 and 5, the item with order 3 comes out first, so ties are settled by entry and
    // not by the layout of the heap.
    bool operator>(const OpenItem& other) const { return f > other.f || (f == other.f && order > other.order); }
};

// The root is needed because the result is added to route lengths. A closed habitation is not
// opened again, so the way found is the shortest as long as no route is shorter than the straight
// line between its ends.
float HomeDistance(const KVCmdObject& a, const KVCmdObject& b) {
    return std::sqrt(a.GetPosition().DistanceSquared(b.GetPosition()));
}

// The search for the shortest way home along the faction's trade routes, from the habitations in
// reach (or the one the brigade is in): an A* over habitations, by route length, towards the home's
// straight distance.
class HomeRouteSearch {
public:
    HomeRouteSearch(KVCmdObject& home, int32_t faction) : m_home(home), m_faction(faction) {
        entries.reserve(64);
        std::vector<OpenItem> heap;
        heap.reserve(64);
        // A priority_queue has no reserve of its own, so a vector with its room already reserved
        // is moved in.
        m_open = Queue(std::greater<>(), std::move(heap));
        m_met.reserve(128);
    }

    // A brigade inside a habitation starts from that one alone, without a test of faction or
    // reach. Otherwise the faction's habitations in reach among the buildings and cities of the
    // nearby regions all start at length 0, and the search settles which of them is best.
    void Seed(KVBrigade& brigade) {
        const KVCmdObject* outer = brigade.GetOutermostContainer();
        if (outer != &brigade && outer->IsKindOf(KVWorldObject::kTypeHabitation)) {
            Enter(const_cast<KVCmdObject*>(outer), -1, 0.0f);
            return;
        }
        const auto seed = [&](KVWorldObject* placed) {
            auto* habitation = dynamic_cast<KVCmdObject*>(placed);
            if (habitation && habitation->BelongsToFaction(m_faction) && habitation->IsInReach(&brigade))
                Enter(habitation, -1, 0.0f);
        };
        for (const KVPathRegion* region : brigade.GetNearbyRegions()) {
            for (const KVPathRegion::ObjectRef& building : region->GetBuildings())
                seed(KVWorldObject::Of(building.Get()));
            seed(KVWorldObject::Of(region->GetCity().Get()));
        }
    }

    // Writes the way home found, habitations and routes in turn, and its length; leaves both as
    // they are when none leads home.
    void Run(std::list<KVCmdObject::Ref>& route, float& length) {
        while (!m_open.empty()) {
            const OpenItem item = m_open.top();
            m_open.pop();
            // This is a copy because Expand may append to entries, and a reference into the vector
            // would dangle once it reallocates.
            const SearchEntry current = entries[static_cast<size_t>(item.entry)];
            // A lowered entry leaves its earlier place in the queue behind.
            if (item.f != current.g + current.h) continue;
            const uint32_t id = current.habitation->GetID();
            int32_t& state = m_met[id];
            // A habitation seeded twice has two entries with the same length; whichever comes out
            // second is dropped here.
            if (state == kClosed) continue;
            state = kClosed;
            // The home is tested when it leaves the queue, not when it is entered: first reached
            // at length 12, it may still be lowered to 9 by another route while it is open.
            if (id == m_home.GetID()) {
                // The length is set before the way is written, because WriteRoute puts it back to
                // -1 when it fails.
                length = current.g;
                WriteRoute(item.entry, route, length);
                return;
            }
            Expand(current, item.entry);
        }
    }

    // Predecessors and queue items refer to entries by index, so entries may be appended or
    // lowered during a search but not removed or reordered.
    std::vector<SearchEntry> entries;

private:
    using Queue = std::priority_queue<OpenItem, std::vector<OpenItem>, std::greater<>>;
    // Each habitation met, by object ID: its open entry, or -1 once it is closed.
    static constexpr int32_t kClosed = -1;

    void Enter(KVCmdObject* habitation, int32_t predecessor, float g) {
        const int32_t index = static_cast<int32_t>(entries.size());
        entries.push_back({habitation, predecessor, g, HomeDistance(*habitation, m_home)});
        m_open.push({g + entries.back().h, m_order++, index});
        m_met[habitation->GetID()] = index;
    }

    void Expand(const SearchEntry& current, int32_t entry) {
        const uint32_t id = current.habitation->GetID();
        // The count is capped so that the loop stays inside m_routes even if a larger number is
        // returned.
        const int32_t count = std::min(current.habitation->ListRoutes(m_routes, kPathHomeRoutes), kPathHomeRoutes);
        for (int32_t r = 0; r < count; ++r) {
            KVTradeRoute* route = m_routes[r];
            if (!route || !route->BelongsToFaction(m_faction)) continue;
            KVCmdObject* next = route->GetOtherEnd(id);
            // A habitation that is no city and can hold just one route leads nowhere further,
            // since the route it was reached by is the one it has.
            if (!next || !(next->IsKindOf(KVWorldObject::kTypeCity) || next->GetMaxRoutes() > 1)) continue;
            const auto known = m_met.find(next->GetID());
            if (known != m_met.end() && known->second == kClosed) continue;
            const float g = current.g + route->GetLength();
            if (known == m_met.end()) {
                Enter(next, entry, g);
            } else if (g < entries[static_cast<size_t>(known->second)].g) {
                // The entry is lowered in place. If it was entered at length 10 and is now reached
                // by 4 + 3 = 7, it keeps its index and h, and its predecessor becomes the
                // habitation being expanded.
                SearchEntry& better = entries[static_cast<size_t>(known->second)];
                better.g = g;
                better.predecessor = entry;
                m_open.push({g + better.h, m_order++, known->second});
            }
        }
    }

    // Walks the predecessors back from the home and puts each find in front, so the list runs from
    // the start to the home. For A, B and the home C it ends as A, route A-B, B, route B-C, C.
    void WriteRoute(int32_t last, std::list<KVCmdObject::Ref>& route, float& length) const {
        for (int32_t at = last; at >= 0; at = entries[static_cast<size_t>(at)].predecessor) {
            const SearchEntry& step = entries[static_cast<size_t>(at)];
            KVCmdObject::Ref habitation;
            step.habitation->GetTrackedSelf(habitation);
            route.push_front(habitation);
            // A seed was reached by no route, so the list begins with the habitation itself.
            if (step.predecessor < 0) continue;
            RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> leg;
            step.habitation->GetRoute(
                leg, static_cast<int32_t>(entries[static_cast<size_t>(step.predecessor)].habitation->GetID()));
            if (!leg.IsValid()) {
                // A partial chain would count as a supply line.
                route.clear();
                length = -1.0f;
                RV3_THROW(RV3Exception, std::string("Error creating path to home. Trade route not found."),
                          "KVBrigade");
            }
            route.push_front(KVCmdObject::Ref(leg));
        }
    }

    KVCmdObject&                          m_home;
    const int32_t                         m_faction;
    Queue                                 m_open;
    std::unordered_map<uint32_t, int32_t> m_met;
    uint32_t                              m_order = 0;
    // Scratch space that each Expand fills anew; nothing in it is kept between calls.
    KVTradeRoute*                         m_routes[kPathHomeRoutes] = {};
};

}  // namespace

// Copies the pending order, or makes a move to the brigade's own position with its present facing,
// which amounts to holding its ground. The brigade keeps ownership, so the returned pointer is
// good until the standing order is next replaced or reset.
KVEntityCommand* KVBrigade::MakeStandingOrder() {
    m_orders.standingOrder.reset();
    if (const KVEntityCommand* pending = GetPendingCommand()) {
        std::unique_ptr<RV3EntityBase> copy = const_cast<KVEntityCommand*>(pending)->Clone();
        // The copy is released only once the cast has succeeded; otherwise it is destroyed here,
        // and the formation update below throws for want of an order.
        if (auto* command = dynamic_cast<KVEntityCommand*>(copy.get())) {
            copy.release();
            m_orders.standingOrder.reset(command);
        }
    } else {
        RV3App* app = GetApp();
        RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
        if (!entities)
            RV3_THROW(RV3Exception, std::string("Cannot make standing order. No entity manager."), "KVBrigade");
        RV3Vector position, facing;
        GetPosition2D(position);
        GetDirection(facing);
        m_orders.standingOrder = KVEntityCommand::Create(*entities, "move", KVTarget(position));
        KVEntityCommand::VariableData direction{};
        direction.point[0] = facing.x;
        direction.point[1] = facing.y;
        m_orders.standingOrder->SetVariable(KVEntityCommandType::kDir, direction);
    }
    UpdateStandingOrderFormation();
    return m_orders.standingOrder.get();
}

// Needs a standing order. The values of the target formation replace those that a copied order
// brought along.
void KVBrigade::UpdateStandingOrderFormation() {
    if (!m_orders.standingOrder)
        RV3_THROW(RV3Exception, std::string("Cannot update standing order formation. Standing order not defined."),
                  "KVBrigade");
    const KVEntityFormation* formation = GetTargetFormation();
    m_orders.standingOrder->SetIntVariable(KVEntityCommandType::kFormationType,
                                    static_cast<int32_t>(formation->GetFormationType()->GetFormationKind()));
    m_orders.standingOrder->SetFloatVariable(KVEntityCommandType::kFormationWidth, formation->GetWidth());
}

// Both results are cleared first, so having no home and finding no way look the same: an empty
// list and the length -1.
void KVBrigade::CreatePathHome() {
    m_homeRoute.clear();
    m_homeRouteLength = -1.0f;
    KVCmdObject* home = m_home.Get();
    if (!home) return;
    HomeRouteSearch search(*home, GetFactionIndex());
    search.Seed(*this);
    // The flag tells whether a start was found, not whether a way leads home. Without a home it
    // stays as it was.
    SetFlags(search.entries.empty() ? GetFlags() & ~kFlagHabitationInReach : GetFlags() | kFlagHabitationInReach);
    search.Run(m_homeRoute, m_homeRouteLength);
}

// The home follows the route: a valid one becomes the home itself, an invalid one clears it. The
// stored way is not touched, so it matches the new home only after CreatePathHome.
void KVBrigade::SetTradeRoute(const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& route) {
    m_tradeRoute = route;
    m_home = route.IsValid() ? KVCmdObject::Ref(route) : KVCmdObject::Ref();
}
