#pragma once
// A synthetic session whose factions are the game's own, with what the faction tests lay out:
// cities with routes that start where a test says, shrines and outposts, brigades whose captive
// state and captor a test sets, and the interface's news recorded as a scene would show them.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../world/SilentWorldEvents.h"
#include "../brigades/BrigadeTickTestSupport.h"
#include "../session/SyntheticSession.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvfactiontest {

// The interface's side while a game scene shows the world: the tips, captions, log lines,
// dialog refreshes and relation news it is handed.
struct SceneEvents : kvtest::SilentWorldEvents {
    void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category) override {
        logs.push_back(Text(*markup));
        logCategories.push_back(category);
    }
    void ShowTip(int32_t topic) override { tips.push_back(topic); }
    bool HasGameScene() const override { return scene; }
    void QueueCaption(const RV3XMLTree& text, float seconds) override {
        captions.push_back(Text(text));
        captionSeconds.push_back(seconds);
    }
    void RefreshOpenDialog() override { ++refreshes; }
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddTruceViolationNews(int32_t faction) override {
        violationNews.push_back(faction);
        return Keep();
    }
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddTruceCostNews(int32_t faction) override {
        costNews.push_back(faction);
        return Keep();
    }

    static std::string Text(const RV3XMLElement& element) {
        std::ostringstream out;
        element.WriteText(*out.rdbuf());
        return out.str();
    }
    // A tag of the news, which the scene keeps.
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> Keep() {
        return RV3PtrListIterTypes::tracked_iterator<KVTagBase>(tags.PushBack(new KVTagBase(1, nullptr)));
    }

    bool                     scene = true;
    std::vector<int32_t>     tips;
    std::vector<std::string> captions;
    std::vector<float>       captionSeconds;
    std::vector<std::string> logs;
    std::vector<int32_t>     logCategories;
    std::vector<int32_t>     violationNews;
    std::vector<int32_t>     costNews;
    int                      refreshes = 0;
    RV3PtrList<KVTagBase>    tags;
};

// A brigade type of a daily cost.
struct CostedType : kvticktest::TickBrigadeType {
    explicit CostedType(float cost, Subclass subclass = Subclass::None) : TickBrigadeType(subclass) {
        m_dailyCost = cost;
    }
    void SetThreatClass(ThreatClass threat) { m_definition.threatclass = threat; }
};

// A route between two places whose start, unit cost and upgrade level a test gives.
struct LedgerRoute : kvsynth::Route {
    LedgerRoute(RV3App* app, KVCmdObject& from, KVCmdObject& to, int32_t unitCost, uint32_t level)
        : KVWorldObject(app), Route(app, from, to, false) {
        from.GetTrackedSelf(m_startObject);
        to.GetTrackedSelf(m_endObject);
        m_unitCost = unitCost;
        m_upgradeLevel = level;
    }
};

// A building of one kind, of a construction stage.
struct KindBuilding : kvsynth::Place<PlainBuilding> {
    KindBuilding(RV3App* app, const RV3Vector& at, int kind, float stage)
        : KVWorldObject(app), Place<PlainBuilding>(app, at, 1), kind(kind) {
        m_constructionStage = stage;
    }
    bool IsKindOf(int code) const override { return code == kind || KVEntityBuilding::IsKindOf(code); }
    int kind;
};

// Routes and brigades join the game's lists, which the session empties as it ends.
class FactionWorld {
public:
    explicit FactionWorld(uint32_t factions = 3, int32_t player = 0)
        : session({.patches = 2, .cityRows = 1, .factions = factions, .playerFaction = player,
                   .realFactions = true}) {
        auto owned = std::make_unique<SceneEvents>();
        events = owned.get();
        game.SetWorldEvents(std::move(owned));
        // The one city the session lays out belongs to faction 0; the tests lay out their own.
        Faction(0).GetCities().clear();
        session.cities.front()->SetOwnFaction(-1);
    }

    KVEntityFaction& Faction(int32_t index) { return *game.GetFaction(index); }

    kvsynth::City& AddCity(int32_t faction, float population, float walls = 0.0f, int32_t owner = -2) {
        const float x = 2.0f + static_cast<float>(session.cities.size() % 8) * 2.5f;
        kvsynth::City& city = session.AddPlace(new kvsynth::City(&session.app, RV3Vector(x, 4.0f)),
                                               owner == -2 ? faction : owner);
        if (owner != -2) city.SetCaptorFaction(faction);
        city.SetNativePopulation(population);
        city.SetWalls(walls);
        session.cities.push_back(&city);
        Join(faction, city);
        return city;
    }
    KindBuilding& AddBuilding(int32_t faction, int kind, float stage = 1.0f) {
        KindBuilding& building =
            session.AddPlace(new KindBuilding(&session.app, RV3Vector(6.0f, 8.0f), kind, stage), faction);
        Join(faction, building);
        return building;
    }
    LedgerRoute& AddRoute(kvsynth::City& from, kvsynth::City& to, int32_t unitCost, uint32_t level) {
        auto* route = new LedgerRoute(&session.app, from, to, unitCost, level);
        route->SetOwnFaction(from.GetOwnFactionIndex());
        const auto ref = game.AddTradeRoute(route);
        from.routes.push_back(ref);
        to.routes.push_back(ref);
        return *route;
    }
    kvticktest::TickBrigade& AddBrigade(KVBrigadeType& type, int32_t faction, int32_t captor = -1) {
        auto* brigade = new kvticktest::TickBrigade(&session.app, &type);
        brigade->SetOwnFaction(faction);
        brigade->SetCaptorFaction(captor);
        brigade->Stand(RV3Vector(5.0f, 5.0f), RV3Vector(0.0f, 1.0f));
        Join(captor != -1 ? captor : faction, *brigade);
        return *brigade;
    }
    void Join(int32_t faction, KVCmdObject& object) {
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        Faction(faction).AddObject(ref);
    }

    kvsynth::SyntheticSession session;
    KVGame&                   game = session.game;
    SceneEvents*              events = nullptr;  // the game's
};

}  // namespace kvfactiontest
