#pragma once
// The world the subtask kinds look at, made in the session's own lists so
// that the game's lookups find it: brigades, cities with their building
// parts, buildings, trade routes between them, map regions and the plates
// of the plate manager. The player's faction is athens (1); neutral is 0
// and sparta 2.

#include <memory>
#include <string>
#include <type_traits>

#include "../session/SessionTestKinds.h"
#include "QuestTestSupport.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTuning.h"

namespace questtest {

// A trade route between two objects whose state, build progress, level and
// disruption a test sets.
struct QuestRoute : kvworldtest::KindAnswers<KVTradeRoute> {
    QuestRoute(RV3App* app, const KVCmdObject::Ref& from, const KVCmdObject::Ref& to)
        : KVWorldObject(app), KindAnswers<KVTradeRoute>(app) {
        m_startObject = from;
        m_endObject = to;
        m_state = RouteState::Active;
        m_build = 1.0f;
        m_upgradeLevel = 1;
    }
    void Building(float build) {
        m_state = RouteState::Building;
        m_build = build;
    }
    void SetLevel(uint32_t level) { m_upgradeLevel = level; }
    void SetLastInterrupt(float day) { m_lastInterrupt = day; }
    void Activate() { m_state = RouteState::Active; }
    bool IsWinterBlocked() const override { return winterBlocked; }
    void MarkForDeletion() override {}
    bool winterBlocked = false;
};

// A fort stand-in: a building of the fort kind whose route slots list its one route.
struct QuestFort : kvworldtest::TestBuilding {
    explicit QuestFort(RV3App* app) : KVWorldObject(app), TestBuilding(app, 1.0f, false) {}
    bool IsKindOf(int code) const override { return code == kTypeFort || TestBuilding::IsKindOf(code); }
    int32_t GetMaxRoutes() const override { return 2; }
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override {
        if (!GetTradeRoute().IsValid() || max < 1) return 0;
        out[0] = GetTradeRoute().Get();
        return 1;
    }
};

class QuestWorld : public QuestTest {
protected:
    QuestWorld() {
        game.GetFactionTable().SetPlayerFactionIndex(kPlayer);
        KVTuning tuning = game.GetTuning();
        tuning.tradeRouteBlockDays = 4.5f;
        game.SetTuning(tuning);
        hoplites->SetKey("brigade", "Hoplites");
        archers->SetKey("brigade", "Archers");
        porters->SetKey("brigade", "Porters");
    }
    // The world goes before the brigade types it refers to; the subtasks of the tests went first.
    ~QuestWorld() override {
        game.GetTradeRoutes().Clear();
        game.GetBrigades().Clear();
        game.GetBuildings().Clear();
        game.GetCities().Clear();
    }

    // A brigade of the game's list; its reference stays valid until it is removed.
    kvworldtest::TestBrigade& Brigade(const std::string& tag, int32_t faction = kPlayer, uint32_t units = 10,
                                      KVBrigadeType* type = nullptr) {
        auto* brigade = new kvworldtest::TestBrigade(&session, type ? type : hoplites.get(), units);
        brigade->SetID(nextId++);
        brigade->SetScriptTag(tag);
        brigade->SetOwnFaction(faction);
        game.AddBrigade(brigade);
        return *brigade;
    }
    sessiontest::TestCity& City(const std::string& tag, int32_t faction = kPlayer) {
        auto* city = new sessiontest::TestCity(&session);
        city->SetID(nextId++);
        city->SetScriptTag(tag);
        city->name = tag;
        city->SetOwnFaction(faction);
        game.GetCities().Insert(city);
        return *city;
    }
    template <class B = kvworldtest::TestBuilding>
    B& Building(const std::string& tag, int32_t faction = kPlayer) {
        B* building = nullptr;
        if constexpr (std::is_same_v<B, kvworldtest::TestBuilding>)
            building = new B(&session, 1.0f, false);
        else
            building = new B(&session);
        building->SetID(nextId++);
        building->SetScriptTag(tag);
        building->SetOwnFaction(faction);
        game.GetBuildings().Insert(building);
        return *building;
    }
    // A route from the object to another, held by a part of a city or by the building itself.
    QuestRoute& Route(KVCmdObject& from, KVCmdObject& to) {
        auto* route = new QuestRoute(&session, Ref(from), Ref(to));
        const auto ref = game.AddTradeRoute(route);
        if (auto* city = dynamic_cast<KVCity*>(&from)) {
            auto& part = Building("", from.GetOwnFactionIndex());
            part.SetTradeRoute(ref);
            city->GetBuildings().push_back(game.GetBuildings().FindById(part.GetID()));
        } else if (auto* building = dynamic_cast<KVEntityBuilding*>(&from)) {
            building->SetTradeRoute(ref);
        }
        return *route;
    }
    KVMapRegion& Region(const std::string& regionName, bool discovered = false) {
        auto region = std::make_unique<KVMapRegion>();
        region->m_name = regionName;
        region->m_discovered = discovered;
        return game.GetRegionIndex().AddMapRegion(std::move(region));
    }
    KVCmdObject::Ref Ref(const KVCmdObject& object) { return game.FindCmdObject(object.GetID()); }
    void RemoveBrigade(KVBrigade& brigade) {
        for (auto it = game.GetBrigades().Begin(); it.IsValid(); ++it)
            if (&*it == &brigade) {
                game.GetBrigades().Erase(it);
                return;
            }
    }
    void RemoveBuilding(KVEntityBuilding& building) { game.GetBuildings().Erase(game.GetBuildings().FindById(building.GetID())); }
    void RemoveCity(KVCity& city) { game.GetCities().Erase(game.GetCities().FindById(city.GetID())); }

    // The subtask made part of the task and started, as the quest manager links it.
    template <class S>
    S& Started(S& subtask, const std::wstring& subtaskName = L"s") {
        Link(subtask, subtaskName);
        subtask.Start();
        return subtask;
    }
    static uint32_t Count(const KVQuestSubTask& subtask) {
        return static_cast<const KVQuestSubTaskCountedData*>(subtask.data)->numcompleted;
    }
    static bool Flag(const KVQuestSubTask& subtask) {
        return static_cast<const KVQuestSubTaskSimpleData*>(subtask.data)->accomplished;
    }

    static constexpr int32_t kPlayer = 1;
    static constexpr int32_t kSparta = 2;

    KVGame&                      game = *session.game;
    std::unique_ptr<KVBrigadeType> hoplites = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::unique_ptr<KVBrigadeType> archers = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::unique_ptr<KVBrigadeType> porters = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 0.0f);
    uint32_t                     nextId = 100;
};

}  // namespace questtest
