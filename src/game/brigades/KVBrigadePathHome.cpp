// The brigade's standing order and its path home over its faction's habitations and trade routes.
#include <cmath>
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
    bool operator>(const OpenItem& other) const { return f > other.f || (f == other.f && order > other.order); }
};

float HomeDistance(const KVCmdObject& a, const KVCmdObject& b) {
    return std::sqrt(a.GetPosition().DistanceSquared(b.GetPosition()));
}

}  // namespace

KVEntityCommand* KVBrigade::MakeStandingOrder() {
    m_orders.standingOrder.reset();
    if (const KVEntityCommand* pending = GetPendingCommand()) {
        std::unique_ptr<RV3EntityBase> copy = const_cast<KVEntityCommand*>(pending)->Clone();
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

void KVBrigade::UpdateStandingOrderFormation() {
    if (!m_orders.standingOrder)
        RV3_THROW(RV3Exception, std::string("Cannot update standing order formation. Standing order not defined."),
                  "KVBrigade");
    const KVEntityFormation* formation = GetTargetFormation();
    m_orders.standingOrder->SetIntVariable(KVEntityCommandType::kFormationType,
                                    static_cast<int32_t>(formation->GetFormationType()->GetFormationKind()));
    m_orders.standingOrder->SetFloatVariable(KVEntityCommandType::kFormationWidth, formation->GetWidth());
}

void KVBrigade::CreatePathHome() {
    m_homeRoute.clear();
    m_homeRouteLength = -1.0f;
    KVCmdObject* home = m_home.Get();
    if (!home) return;
    const int32_t faction = GetFactionIndex();

    // Each habitation met, by object ID: its open entry, or -1 once it is closed.
    constexpr int32_t kClosed = -1;
    std::vector<SearchEntry> entries;
    entries.reserve(64);
    std::vector<OpenItem> heap;
    heap.reserve(64);
    std::priority_queue<OpenItem, std::vector<OpenItem>, std::greater<>> open(std::greater<>(), std::move(heap));
    std::unordered_map<uint32_t, int32_t> met;
    met.reserve(128);
    uint32_t order = 0;
    const auto enter = [&](KVCmdObject* habitation, int32_t predecessor, float g) {
        const int32_t index = static_cast<int32_t>(entries.size());
        entries.push_back({habitation, predecessor, g, HomeDistance(*habitation, *home)});
        open.push({g + entries.back().h, order++, index});
        met[habitation->GetID()] = index;
    };

    const KVCmdObject* outer = GetOutermostContainer();
    if (outer != this && outer->IsKindOf(kTypeHabitation)) {
        enter(const_cast<KVCmdObject*>(outer), -1, 0.0f);
    } else {
        const auto seed = [&](KVWorldObject* placed) {
            auto* habitation = dynamic_cast<KVCmdObject*>(placed);
            if (habitation && habitation->BelongsToFaction(faction) && habitation->IsInReach(this))
                enter(habitation, -1, 0.0f);
        };
        for (const KVPathRegion* region : GetNearbyRegions()) {
            for (const KVPathRegion::ObjectRef& building : region->GetBuildings()) seed(KVWorldObject::Of(building.Get()));
            seed(KVWorldObject::Of(region->GetCity().Get()));
        }
    }
    SetFlags(entries.empty() ? GetFlags() & ~kFlagHabitationInReach : GetFlags() | kFlagHabitationInReach);

    KVTradeRoute* routes[kPathHomeRoutes] = {};
    while (!open.empty()) {
        const OpenItem item = open.top();
        open.pop();
        const SearchEntry current = entries[static_cast<size_t>(item.entry)];
        // A lowered entry leaves its earlier place in the queue behind.
        if (item.f != current.g + current.h) continue;
        const uint32_t id = current.habitation->GetID();
        int32_t& state = met[id];
        if (state == kClosed) continue;
        state = kClosed;
        if (id == home->GetID()) {
            m_homeRouteLength = current.g;
            for (int32_t at = item.entry; at >= 0; at = entries[static_cast<size_t>(at)].predecessor) {
                const SearchEntry& step = entries[static_cast<size_t>(at)];
                KVCmdObject::Ref habitation;
                step.habitation->GetTrackedSelf(habitation);
                m_homeRoute.push_front(habitation);
                if (step.predecessor < 0) continue;
                RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> route;
                step.habitation->GetRoute(
                    route, static_cast<int32_t>(entries[static_cast<size_t>(step.predecessor)].habitation->GetID()));
                if (!route.IsValid()) {
                    // A partial chain would count as a supply line.
                    m_homeRoute.clear();
                    m_homeRouteLength = -1.0f;
                    RV3_THROW(RV3Exception, std::string("Error creating path to home. Trade route not found."),
                              "KVBrigade");
                }
                m_homeRoute.push_front(KVCmdObject::Ref(route));
            }
            return;
        }
        const int32_t count = std::min(current.habitation->ListRoutes(routes, kPathHomeRoutes), kPathHomeRoutes);
        for (int32_t r = 0; r < count; ++r) {
            KVTradeRoute* route = routes[r];
            if (!route || !route->BelongsToFaction(faction)) continue;
            KVCmdObject* next = route->GetOtherEnd(id);
            if (!next || !(next->IsKindOf(kTypeCity) || next->GetMaxRoutes() > 1)) continue;
            const auto known = met.find(next->GetID());
            if (known != met.end() && known->second == kClosed) continue;
            const float g = current.g + route->GetLength();
            if (known == met.end()) {
                enter(next, item.entry, g);
            } else if (g < entries[static_cast<size_t>(known->second)].g) {
                SearchEntry& better = entries[static_cast<size_t>(known->second)];
                better.g = g;
                better.predecessor = item.entry;
                open.push({g + better.h, order++, known->second});
            }
        }
    }
}

void KVBrigade::SetTradeRoute(const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& route) {
    m_tradeRoute = route;
    m_home = route.IsValid() ? KVCmdObject::Ref(route) : KVCmdObject::Ref();
}
