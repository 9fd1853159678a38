// The task the defense manager's evaluation gives a target, and whether an own place needs a
// trade route, on the synthetic session.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../cities/PlainBuilding.h"
#include "DefenseManagerSession.h"
#include "game/ai/KVAIGoalDefend.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityMine.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/routes/KVTradeRoute.h"
#include "rv3/core/RV3PtrList.h"

namespace kvdefensetest {
namespace {

using DM = KVAIGoalDefenseManager;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;

// A building of one kind (mine, farm, outpost) standing on the land. Like a farm it answers to
// every faction's own test, so a foreign one reaches the kind's own rule.
struct ChoiceBuilding : kvsynth::Place<PlainBuilding> {
    ChoiceBuilding(RV3App* app, const RV3Vector& at, int kind)
        : KVWorldObject(app), kvsynth::Place<PlainBuilding>(app, at, 1), kind(kind) {}
    bool IsKindOf(int code) const override { return code == kind || KVEntityBuilding::IsKindOf(code); }
    bool BelongsToFaction(int32_t) const override { return true; }
    void StandIn(KVPathRegion* region) { m_region = region; }
    int kind;
};

// A mine of the plain mine type (room for 40).
struct ChoiceMine : kvworldtest::TestKind<PlainBuilding> {
    ChoiceMine(RV3App* app, KVEntityBuildingType* type, const RV3Vector& at)
        : KVWorldObject(app), kvworldtest::TestKind<PlainBuilding>(app, type), at(at) {}
    bool IsKindOf(int code) const override { return code == kTypeMine || KVEntityBuilding::IsKindOf(code); }
    RV3Vector GetPosition() const override { return at; }
    void StandIn(KVPathRegion* region) { m_region = region; }
    RV3Vector at;
};

// A city that tells of its fighting as a city does (the session's kind never fights).
struct ChoiceFightingCity : kvsynth::City {
    ChoiceFightingCity(RV3App* app, const RV3Vector& at) : KVWorldObject(app), kvsynth::City(app, at) {}
    bool IsInCombat(float within) const override { return KVCity::IsInCombat(within); }
};

// A troop that counts for a threat (the session's table gives class 0 none).
struct ChoiceThreatType : kvticktest::TickBrigadeType {
    ChoiceThreatType() { m_definition.threatclass = KVBrigadeType::ThreatClass::LightMelee; }
};
kvticktest::TickBrigadeType& ChoiceThreatTroops() {
    static ChoiceThreatType type;
    return type;
}

kvticktest::TickBrigadeType& ChoiceEscortType() {
    static kvticktest::TickBrigadeType type(Subclass::Escort);
    return type;
}
kvticktest::TickBrigadeType& ChoiceArmedWorkerType() {
    static kvticktest::TickBrigadeType type(Subclass::Worker);
    return type;
}
kvticktest::TickBrigadeType& ChoiceUnarmedWorkerType() {
    static kvticktest::TickBrigadeType type(Subclass::Worker, 0.0f);
    return type;
}
kvticktest::TickBrigadeType& ChoiceShipType() {
    static kvticktest::TickBrigadeType type;
    type.SetWater(true);
    return type;
}

// A building definition that declares a trade node of that kind.
struct NodeTypeDMT : KVEntityBuildingType {
    explicit NodeTypeDMT(TradeNode node) : KVEntityBuildingType(nullptr, nullptr) { m_tradenode = node; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A fort of the game's kind: it trades through the node buildings it is given.
struct NodedFortDMT : kvworldtest::KindAnswers<KVEntityFort> {
    NodedFortDMT(RV3App* app, const RV3Vector& at) : KVWorldObject(app), KindAnswers<KVEntityFort>(app), at(at) {}
    RV3Vector GetPosition() const override { return at; }
    void StandIn(KVPathRegion* region) { m_region = region; }
    RV3Vector at;
};

// A route node building of a place, standing in the game's lists so that a route can be made to it.
struct RouteNodeDMT : kvworldtest::KindAnswers<PlainBuilding> {
    RouteNodeDMT(RV3App* app, KVEntityBuildingType* type, const RV3Vector& at)
        : KVWorldObject(app), KindAnswers<PlainBuilding>(app, type), at(at) {
        m_entrancePoint = RV3Vector(at.x, at.y + 2.0f);  // its gate, outside its walls
    }
    RV3Vector GetPosition() const override { return at; }
    RV3Vector at;
};

class DefenseManagerTaskChoiceTest : public DefenseManagerSession {
protected:
    // A node of that kind for the place, its own part (a city's) or one of its two (a fort's).
    RouteNodeDMT& AddNode(KVCmdObject& place, KVEntityBuildingType::TradeNode kind) {
        KVEntityBuildingType* type = kind == KVEntityBuildingType::TradeNode::Water ? &waterNode : &landNode;
        const RV3Vector at(place.GetPosition().x + 1.0f, place.GetPosition().y);
        RouteNodeDMT& node = session.AddPlace(new RouteNodeDMT(&session.app, type, at), place.GetOwnFactionIndex());
        node.SetContainerRef(Tracked(place));
        if (auto* city = dynamic_cast<KVCity*>(&place)) city->AddBuildingPart(node, KVCity::BuildingRef(Tracked(node)));
        return node;
    }
    kvsynth::City& CityOf(int32_t faction, int skip = 0) {
        for (kvsynth::City* city : session.cities)
            if (city->GetOwnFactionIndex() == faction && skip-- == 0) return *city;
        ADD_FAILURE() << "no city of faction " << faction;
        return *session.cities.front();
    }
    ChoiceBuilding& AddBuilding(int kind, int32_t faction, float stage) {
        ChoiceBuilding& building = session.AddPlace(new ChoiceBuilding(&session.app, RV3Vector(10.0f, 10.0f), kind), faction);
        building.SetConstructionStage(stage);
        building.StandIn(session.RegionUnder(building.at));
        return building;
    }
    // A building part of the city, with no route.
    KVEntityBuilding& AddPart(kvsynth::City& city) {
        auto* part = new PlainBuilding(&session.app);
        part->SetID(nextPartId++);
        part->SetOwnFaction(city.GetFactionIndex());
        const KVCity::BuildingRef ref(RV3PtrList<KVEntityBuilding>::iterator(parts.PushBack(part)));
        city.AddBuildingPart(*part, ref);
        return *part;
    }
    // A trade route from the building to the place, the building's own.
    void Route(KVEntityBuilding& building, KVCmdObject& to) {
        auto* route = new kvsynth::Route(&session.app, building, to, false);
        building.SetTradeRoute(session.game.AddTradeRoute(route));
    }
    DM::ManagedTask TaskAfterEvaluation(DM& manager, KVCmdObject& object) {
        const KVAIGoal::POIRef poi = Target(manager, object);
        EXPECT_EQ(manager.EvaluateTarget(poi), 1);
        return static_cast<DM::ManagedTask>(poi->GetTargetData(false)->task);
    }

    KVEntityMineType             mineType{nullptr, nullptr};
    NodeTypeDMT                  landNode{KVEntityBuildingType::TradeNode::Land};
    NodeTypeDMT                  waterNode{KVEntityBuildingType::TradeNode::Water};
    RV3PtrList<KVEntityBuilding> parts;
    uint32_t nextPartId = 9500;
};

// Own places: a farm or mine wants a route of its own; a city wants one while a part of it has
// none and fewer than two of its parts' routes reach a city or a fort.
TEST_F(DefenseManagerTaskChoiceTest, AnOwnPlaceWithoutItsRoutesNeedsATradeRoute) {
    DM& manager = Manager(1);
    kvsynth::City& other = CityOf(1, 1);
    kvsynth::Fort& fort = *session.forts.front();
    ChoiceBuilding& elsewhere = AddBuilding(KVWorldObject::kTypeFarm, 1, 2.0f);
    struct Row {
        const char* what;
        int kind;             // of a building; 0 for a city of this many parts
        int32_t faction;
        int routeless;        // the city's parts without a route
        int toPlaces;         // parts with a route to a city or a fort
        int toOthers;         // parts with a route to a building that is neither
        bool needs;
    } rows[] = {
        {"an own farm without a route", KVWorldObject::kTypeFarm, 1, 1, 0, 0, true},
        {"an own farm with its route", KVWorldObject::kTypeFarm, 1, 0, 1, 0, false},
        {"an own mine without a route", KVWorldObject::kTypeMine, 1, 1, 0, 0, true},
        {"the player's farm without a route", KVWorldObject::kTypeFarm, 0, 1, 0, 0, false},
        {"an own outpost without a route", KVWorldObject::kTypeOutpost, 1, 1, 0, 0, false},
        {"an own city of no parts", 0, 1, 0, 0, 0, false},
        {"an own city, a part without a route, none to a place", 0, 1, 1, 0, 0, true},
        {"an own city, a part without a route, one to a place", 0, 1, 1, 1, 0, true},
        {"an own city, a part without a route, two to places", 0, 1, 1, 2, 0, false},
        {"an own city, a part without a route, one to a place, one to a farm", 0, 1, 1, 1, 1, true},
        {"an own city whose every part has a route", 0, 1, 0, 1, 1, false},
        {"the player's city, a part without a route", 0, 0, 1, 0, 0, false},
        // A fort's parts are its two node buildings; one route of them to a place is enough.
        {"an own fort of no nodes", KVWorldObject::kTypeFort, 1, 0, 0, 0, false},
        {"an own fort, a node without a route, none to a place", KVWorldObject::kTypeFort, 1, 1, 0, 0, true},
        {"an own fort, a node without a route, the other to a place", KVWorldObject::kTypeFort, 1, 1, 1, 0, false},
        {"an own fort, a node without a route, the other to a farm", KVWorldObject::kTypeFort, 1, 1, 0, 1, true},
        {"an own fort whose nodes both lead to farms", KVWorldObject::kTypeFort, 1, 0, 0, 2, false},
        {"the player's fort, a node without a route", KVWorldObject::kTypeFort, 0, 1, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KVCmdObject* object = nullptr;
        if (row.kind == KVWorldObject::kTypeFort) {
            auto& noded = session.AddPlace(new NodedFortDMT(&session.app, RV3Vector(20.0f, 20.0f)), row.faction);
            noded.StandIn(session.RegionUnder(noded.at));
            int32_t index = 0;
            const auto node = [&]() -> KVEntityBuilding& {
                auto* part = new PlainBuilding(&session.app);
                part->SetID(nextPartId++);
                part->SetOwnFaction(row.faction);
                const KVEntityFort::BuildingRef ref(RV3PtrList<KVEntityBuilding>::iterator(parts.PushBack(part)));
                noded.SetTradeNode(index++, ref, 0.0f, 0.0f, 0.0f, 0.0f);
                return *part;
            };
            for (int i = 0; i < row.routeless; ++i) node();
            for (int i = 0; i < row.toPlaces; ++i) Route(node(), other);
            for (int i = 0; i < row.toOthers; ++i) Route(node(), elsewhere);
            object = &noded;
        } else if (row.kind != 0) {
            ChoiceBuilding& building = AddBuilding(row.kind, row.faction, 2.0f);
            if (row.toPlaces > 0) Route(building, other);
            object = &building;
        } else {
            kvsynth::City& city = CityOf(row.faction);
            city.GetBuildings().clear();
            for (int i = 0; i < row.routeless; ++i) AddPart(city);
            for (int i = 0; i < row.toPlaces; ++i) Route(AddPart(city), i % 2 == 0 ? static_cast<KVCmdObject&>(other) : fort);
            for (int i = 0; i < row.toOthers; ++i) Route(AddPart(city), elsewhere);
            object = &city;
        }
        EXPECT_EQ(manager.NeedsTradeRoute(Target(manager, *object)), row.needs);
    }
    EXPECT_FALSE(manager.NeedsTradeRoute(KVAIGoal::POIRef()));
}

// A route as the game makes it from a city's market: the market is the route's start node, the
// city its start place, and the route answers for its two places only.
struct MarketRouteDMT : kvsynth::Route {
    MarketRouteDMT(RV3App* app, const KVTradeRoute::NodeRef& market, KVCmdObject& city, KVCmdObject& to)
        : KVWorldObject(app), kvsynth::Route(app, *market, to, false) {
        m_startNode = market;
        city.GetTrackedSelf(m_startObject);
        to.GetTrackedSelf(m_endObject);
    }
    KVCmdObject* GetOtherEnd(uint32_t id) override { return KVTradeRoute::GetOtherEnd(id); }
};

// Its markets' routes to other places satisfy a city, found from the city they run from.
TEST_F(DefenseManagerTaskChoiceTest, ACityMarketsRoutesAreFollowedFromTheCity) {
    DM& manager = Manager(1);
    kvsynth::City& other = CityOf(1, 1);
    kvsynth::Fort& fort = *session.forts.front();
    kvsynth::City& city = CityOf(1);
    city.GetBuildings().clear();
    AddPart(city);
    for (KVCmdObject* to : {static_cast<KVCmdObject*>(&other), static_cast<KVCmdObject*>(&fort)}) {
        AddPart(city);
        const KVCity::BuildingRef market = city.GetBuildings().back();
        market->SetTradeRoute(session.game.AddTradeRoute(new MarketRouteDMT(&session.app, market, city, *to)));
    }
    EXPECT_FALSE(manager.NeedsTradeRoute(Target(manager, city)));
}

// Foreign targets: the player's or unowned places and bands the manager manages, each by its
// kind's rule; everything else is left alone.
TEST_F(DefenseManagerTaskChoiceTest, AForeignTargetIsTakenKilledOrLeftByItsKind) {
    DM& manager = Manager(1);
    const RV3Vector field(30.0f, 30.0f);
    using Relation = KVEntityFaction::FactionRelation::Status;
    struct Row {
        const char* what;
        std::function<KVCmdObject&()> make;
        DM::ManagedTask task;
    };
    // An open city of the player's, captured by that faction (-1 for none).
    session.game.GetFactionRelation(1, 2).status = Relation::Alliance;
    const auto city = [this](int skip, int32_t captor) {
        return [=, this]() -> KVCmdObject& {
            kvsynth::City& c = CityOf(0, skip);
            c.SetWalls(0.0f);
            c.SetCaptorFaction(captor);
            return c;
        };
    };
    const auto building = [this](int kind, float stage) {
        return [=, this]() -> KVCmdObject& { return AddBuilding(kind, 0, stage); };
    };
    const auto band = [this, field](kvticktest::TickBrigadeType& type, Captive captive) {
        return [=, this, &type]() -> KVCmdObject& {
            kvticktest::TickBrigade& brigade = session.AddBrigade(type, field, 0);
            brigade.SetCaptive(captive);
            return brigade;
        };
    };
    const Row rows[] = {
        {"a mine built to stage 2", building(KVWorldObject::kTypeMine, 2.0f), DM::kTaskCapture},
        {"a mine short of stage 2", building(KVWorldObject::kTypeMine, 1.9f), DM::kTaskNone},
        {"an outpost built to stage 1", building(KVWorldObject::kTypeOutpost, 1.0f), DM::kTaskCapture},
        {"an outpost short of stage 1", building(KVWorldObject::kTypeOutpost, 0.9f), DM::kTaskNone},
        {"a farm", building(KVWorldObject::kTypeFarm, 0.0f), DM::kTaskCapture},
        {"an escort", band(ChoiceEscortType(), Captive::Normal), DM::kTaskKill},
        {"an armed band of workers", band(ChoiceArmedWorkerType(), Captive::Normal), DM::kTaskNone},
        {"an unarmed band of workers", band(ChoiceUnarmedWorkerType(), Captive::Normal), DM::kTaskCapture},
        {"a surrendered troop", band(session.troops, Captive::Surrendered), DM::kTaskCapture},
        {"a surrendered ship", band(ChoiceShipType(), Captive::Surrendered), DM::kTaskNone},
        {"a fighting troop", band(session.troops, Captive::Normal), DM::kTaskNone},
        // A city nobody captured is taken; a captured one is its captor's: the manager's own, or
        // an ally's it does not take.
        {"the player's city nobody captured", city(0, -1), DM::kTaskCapture},
        {"the player's city an ally captured", city(1, 2), DM::kTaskNone},
        {"the player's city the manager's faction captured: walled as its own", city(2, 1), DM::kTaskBuild},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(TaskAfterEvaluation(manager, row.make()), row.task);
    }

    // Nothing marked not to be taken, nothing of a faction at peace with the manager's, and
    // nothing before the game's last phase.
    ChoiceBuilding& farm = AddBuilding(KVWorldObject::kTypeFarm, 0, 0.0f);
    KVAITargetRecord& record = *Target(manager, farm)->GetTargetData(false);
    record.dontCapture = true;
    EXPECT_EQ(TaskAfterEvaluation(manager, farm), DM::kTaskNone);
    record.dontCapture = false;
    session.game.GetFactionRelation(0, 1).status = Relation::Truce;
    EXPECT_EQ(TaskAfterEvaluation(manager, farm), DM::kTaskNone);
    session.game.GetFactionRelation(0, 1).status = Relation::Hostile;
    session.game.SetGamePhase(KVWorldRules::GamePhase::Vidoduvi);
    EXPECT_EQ(TaskAfterEvaluation(manager, farm), DM::kTaskNone);
    session.game.SetGamePhase(KVWorldRules::GamePhase::Game);
    EXPECT_EQ(TaskAfterEvaluation(manager, farm), DM::kTaskCapture);
}

// Own places at peace: a working mine with room asks for miners, a city is walled and an
// outpost finished before anything else, and then their trade routes are looked to.
TEST_F(DefenseManagerTaskChoiceTest, AnOwnPlaceIsBuiltUpThenConnected) {
    DM& manager = Manager(1);
    struct Row {
        const char* what;
        float walls;
        bool dontBuild;
        bool routelessPart;
        DM::ManagedTask task;
    } rows[] = {
        {"an open city", 0.0f, false, true, DM::kTaskBuild},
        {"an open city not to be built", 0.0f, true, true, DM::kTaskTradeRoute},
        {"a walled city with a part without a route", 1.0f, false, true, DM::kTaskTradeRoute},
        {"a walled city of routed parts", 1.0f, false, false, DM::kTaskNone},
    };
    kvsynth::City& city = CityOf(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        city.GetBuildings().clear();
        city.SetWalls(row.walls);
        Route(AddPart(city), CityOf(1, 1));
        if (row.routelessPart) AddPart(city);
        Target(manager, city)->GetTargetData(false)->dontBuild = row.dontBuild;
        EXPECT_EQ(TaskAfterEvaluation(manager, city), row.task);
    }
    struct OutpostRow {
        float stage;
        bool dontBuild;
        DM::ManagedTask task;
    } outposts[] = {
        {0.5f, false, DM::kTaskBuild},
        {0.5f, true, DM::kTaskNone},
        {1.0f, false, DM::kTaskNone},
    };
    for (const OutpostRow& row : outposts) {
        SCOPED_TRACE("an outpost at stage " + std::to_string(row.stage) + (row.dontBuild ? ", not to be built" : ""));
        ChoiceBuilding& outpost = AddBuilding(KVWorldObject::kTypeOutpost, 1, row.stage);
        Target(manager, outpost)->GetTargetData(false)->dontBuild = row.dontBuild;
        EXPECT_EQ(TaskAfterEvaluation(manager, outpost), row.task);
    }
    // A working mine with its route asks for miners while 11 of its 40 places are free.
    struct MineRow {
        const char* what;
        float stage;
        bool routed;
        uint32_t inside;
        DM::ManagedTask task;
    } mines[] = {
        {"an empty working mine", 2.0f, true, 0, DM::kTaskMine},
        {"a working mine with 11 places free", 2.0f, true, 29, DM::kTaskMine},
        {"a working mine with 10 places free", 2.0f, true, 30, DM::kTaskNone},
        {"an unfinished mine", 1.9f, true, 0, DM::kTaskNone},
        {"a working mine without its route", 2.0f, false, 0, DM::kTaskTradeRoute},
    };
    for (const MineRow& row : mines) {
        SCOPED_TRACE(row.what);
        ChoiceMine& mine = session.AddPlace(new ChoiceMine(&session.app, &mineType, RV3Vector(12.0f, 12.0f)), 1);
        mine.SetConstructionStage(row.stage);
        mine.StandIn(session.RegionUnder(mine.at));
        if (row.routed) Route(mine, city);
        if (row.inside > 0) {
            kvticktest::TickBrigade& miners = session.AddBrigade(session.troops, mine.at, 1);
            miners.SetUnitCount(row.inside);
            mine.AddContained(Tracked(miners));
            miners.SetContainerRef(Tracked(mine));
        }
        EXPECT_EQ(TaskAfterEvaluation(manager, mine), row.task);
    }
}

// An own city with one of the player's troops near: defended at once when it is attacked;
// with a defend goal on it while the enemy is as near as the goal's idleness allows; else when
// the enemy is nearer than the time the manager has taken to respond.
TEST_F(DefenseManagerTaskChoiceTest, AnOwnCityIsDefendedByTheAttackTheGoalAndTheResponseTime) {
    DM& manager = Manager(1);
    struct Row {
        const char* what;
        float distance;       // of the player's troop
        bool attacked;        // the city fought within the day
        float goalMadeDay;    // of a defend goal assigned to it; < 0 for none
        float confirmedDaysAgo;
        bool defend;
    } rows[] = {
        {"attacked, the enemy 15 away", 15.0f, true, -1.0f, 0.0f, true},
        {"an idle defend goal, the enemy 2 away", 2.0f, false, 0.0f, 0.0f, true},
        {"an idle defend goal, the enemy 5 away", 5.0f, false, 0.0f, 0.0f, false},
        {"a defend goal made today, the enemy 15 away", 15.0f, false, 40.0f, 0.0f, true},
        {"no goal, confirmed 5 days ago, the enemy 3 away", 3.0f, false, -1.0f, 5.0f, true},
        {"no goal, confirmed 5 days ago, the enemy 8 away", 8.0f, false, -1.0f, 5.0f, false},
        {"no goal, confirmed long ago, the enemy 15 away", 15.0f, false, -1.0f, 100.0f, true},
        {"nobody near", 0.0f, false, -1.0f, 100.0f, false},
    };
    const RV3Vector west(8.0f, 30.0f);
    kvsynth::City& attackedCity = session.AddPlace(new ChoiceFightingCity(&session.app, west), 1);
    attackedCity.SetPathRegion(session.RegionUnder(west));
    int skip = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        kvsynth::City& city = row.attacked ? attackedCity : CityOf(1, skip++ % 3);
        city.SetWalls(1.0f);
        city.SetDamageAge(row.attacked ? 0.5f : 100.0f);
        const KVAIGoal::POIRef poi = Target(manager, city);
        KVAITargetRecord& record = *poi->GetTargetData(false);
        std::vector<KVAIGoal::POIRef> enemies;
        if (row.distance > 0.0f) {
            const RV3Vector at(city.GetPosition().x + row.distance, city.GetPosition().y);
            kvticktest::TickBrigade& enemy = session.AddBrigade(ChoiceThreatTroops(), at, 0);
            enemy.SetUnitCount(20);
            enemies.push_back(manager.AddObjectPOI(Tracked(enemy), false));
        }
        session.game.SetGameDay(row.goalMadeDay >= 0.0f ? row.goalMadeDay : 40.0f);
        KVAIGoal* goal = nullptr;
        if (row.goalMadeDay >= 0.0f) goal = new KVAIGoalDefend(Faction(1), manager.GetSelf(), Tracked(city));
        record.assignedGoal = goal ? goal->GetSelf() : KVAIGoal::GoalRef();
        session.game.SetGameDay(40.0f);
        record.responseTime = 0.0f;
        record.defendConfirmDay = 40.0f - row.confirmedDaysAgo;
        EXPECT_EQ(manager.EvaluateTarget(poi), 1);
        EXPECT_EQ(record.threat > 0.0f, row.distance > 0.0f);
        EXPECT_EQ(record.task, row.defend ? DM::kTaskDefend : DM::kTaskNone);
        if (goal) goal->Cancel();
        record.assignedGoal = KVAIGoal::GoalRef();
        for (const KVAIGoal::POIRef& enemy : enemies) enemy->object->SetOwnFaction(1);  // out of the next rows
    }
}

// A place is attacked while a capture of it was carried on in the last half day, or a city or
// fort fought within the day; a farm also while its crops are being burnt.
TEST_F(DefenseManagerTaskChoiceTest, APlaceIsUnderAttackByAFreshCaptureOrBurningOrItsFighting) {
    DM& manager = Manager(1);
    kvworldtest::TestCommandType capture{KVEntityCommandType::kCapture, "capture"};
    kvworldtest::TestCommandType burn{KVEntityCommandType::kBurnCrops, "burncrops"};
    kvworldtest::TestCommandType move{KVEntityCommandType::kMove, "move"};
    auto& city = session.AddPlace(new ChoiceFightingCity(&session.app, RV3Vector(8.0f, 30.0f)), 1);
    city.SetPathRegion(session.RegionUnder(city.at));
    auto& fort = session.AddPlace(new NodedFortDMT(&session.app, RV3Vector(20.0f, 20.0f)), 1);
    fort.StandIn(session.RegionUnder(fort.at));
    ChoiceBuilding& farm = AddBuilding(KVWorldObject::kTypeFarm, 1, 2.0f);
    ChoiceBuilding& mine = AddBuilding(KVWorldObject::kTypeMine, 1, 2.0f);
    struct Row {
        const char* what;
        KVCmdObject* place;
        kvworldtest::TestCommandType* order;  // carried on against the place; null for none
        float daysAgo;
        float foughtDaysAgo;                  // the city's last fighting
        bool attacked;
    } rows[] = {
        {"a city being captured", &city, &capture, 0.2f, 100.0f, true},
        {"a city whose capture stopped", &city, &capture, 0.6f, 100.0f, false},
        {"a city whose crops are burnt", &city, &burn, 0.2f, 100.0f, false},
        {"a city that fought within the day", &city, nullptr, 0.0f, 0.5f, true},
        {"a city that fought two days ago", &city, nullptr, 0.0f, 2.0f, false},
        {"a fort being captured", &fort, &capture, 0.2f, 100.0f, true},
        {"a fort walked at", &fort, &move, 0.2f, 100.0f, false},
        {"a farm whose crops are burnt", &farm, &burn, 0.2f, 100.0f, true},
        {"a farm whose burning stopped", &farm, &burn, 0.6f, 100.0f, false},
        {"a farm walked at", &farm, &move, 0.1f, 100.0f, false},
        {"a mine being captured", &mine, &capture, 0.2f, 100.0f, true},
        {"a mine whose crops are burnt", &mine, &burn, 0.2f, 100.0f, false},
        {"a quiet mine", &mine, nullptr, 0.0f, 100.0f, false},
    };
    session.game.SetGameDay(40.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        city.SetDamageAge(row.foughtDaysAgo);
        KVEntityCommand* order = nullptr;
        if (row.order) {
            order = new KVEntityCommand(row.order);
            order->SetLastProgressDay(40.0f - row.daysAgo);
        }
        row.place->SetRunningCommand(order);
        EXPECT_EQ(manager.IsTargetUnderAttack(Target(manager, *row.place)), row.attacked);
        row.place->SetRunningCommand(nullptr);
    }
}

// The "traderoute" task joins the target to the best own place that has a free node toward it:
// the target's node nearest that place to the place's nearest the target, land before water.
TEST_F(DefenseManagerTaskChoiceTest, ATradeRouteTaskJoinsTheTargetToAnOwnPlaceWithAFreeNode) {
    DM& manager = Manager(1);
    if (!session.game.GetPathRegionGraph()) session.game.MakePathRegionGraph();  // where the way is asked
    using Node = KVEntityBuildingType::TradeNode;
    struct Row {
        const char* what;
        Node targetNode;
        Node baseNode;       // None: the base has no node
        bool baseRouted;     // the base's node already has a route
        bool captured;       // the target is another faction's city the manager's faction captured
        int answer;
        bool made;
    } rows[] = {
        {"both with free land nodes", Node::Land, Node::Land, false, false, 1, true},
        {"both with free water nodes", Node::Water, Node::Water, false, false, 1, true},
        {"a base with a water node for a target with a land node", Node::Land, Node::Water, false, false, 1, false},
        {"a base without a node", Node::Land, Node::None, false, false, 2, false},
        {"a base whose node has its route", Node::Land, Node::Land, true, false, 2, false},
        // The route would join places of two own factions, which a route refuses.
        {"a captured target", Node::Land, Node::Land, false, true, 1, false},
    };
    kvsynth::City& base = CityOf(1, 1);
    kvsynth::City& otherBase = CityOf(1, 2);
    for (kvsynth::City* city : {&CityOf(1), &base, &otherBase})
        Faction(1)->GetCities().push_back(KVEntityFaction::CityRef(Tracked(*city)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        kvsynth::City& target = row.captured ? CityOf(2) : CityOf(1);
        for (kvsynth::City* city : {&target, &base, &otherBase}) city->GetBuildings().clear();
        if (row.captured) target.SetCaptorFaction(1);
        RouteNodeDMT& from = AddNode(target, row.targetNode);
        RouteNodeDMT* to = row.baseNode != Node::None ? &AddNode(base, row.baseNode) : nullptr;
        if (row.baseRouted) Route(*to, otherBase);
        const KVAIGoal::POIRef poi = Target(manager, target);
        KVAITargetRecord& record = *poi->GetTargetData(false);
        record.task = DM::kTaskTradeRoute;
        record.assignment = 2;
        EXPECT_EQ(manager.StepManagedTask(poi), row.answer);
        KVTradeRoute* route = from.GetTradeRoute().IsValid() ? from.GetTradeRoute().Get() : nullptr;
        EXPECT_EQ(route != nullptr, row.made);
        if (route) {
            EXPECT_TRUE(to->GetTradeRoute().IsValid() && to->GetTradeRoute().Get() == route);
            EXPECT_EQ(route->GetOtherEnd(target.GetID()), &base);
            EXPECT_EQ(route->GetOwnFactionIndex(), 1);
            EXPECT_EQ(route->IsWaterRoute(), row.targetNode == Node::Water);
            // The way is asked from gate to gate: a node's own place stands inside its walls,
            // where no path starts, and the route would give up on a way never found.
            ASSERT_EQ(route->GetPathRequests().size(), 1u);
            const KVPathSearch* way = route->GetPathRequests().front();
            ASSERT_NE(way, nullptr);
            EXPECT_FLOAT_EQ(way->start.x, from.GetExit().x);
            EXPECT_FLOAT_EQ(way->start.y, from.GetExit().y);
            EXPECT_FLOAT_EQ(way->goal.x, to->GetExit().x);
            EXPECT_FLOAT_EQ(way->goal.y, to->GetExit().y);
            EXPECT_EQ(record.task, DM::kTaskNone);
            EXPECT_EQ(record.assignment, 2);
        } else {
            EXPECT_EQ(record.task, DM::kTaskTradeRoute);
        }
        target.SetCaptorFaction(-1);
    }
}

// A land wide enough that most of it lies out of a place's reach.
class DefenseManagerThreatTest : public DefenseManagerSession {
protected:
    DefenseManagerThreatTest()
        : DefenseManagerSession({.patches = 12, .cityRows = 3, .factions = 3, .playerFaction = 0, .realFactions = true}) {}

    KVAIGoal::POIRef TroopAt(DM& manager, const RV3Vector& at) {
        EXPECT_NE(session.RegionUnder(at), nullptr) << at.x << ", " << at.y;
        kvticktest::TickBrigade& troop = session.AddBrigade(ChoiceThreatTroops(), at, 0);
        troop.SetUnitCount(20);
        return manager.AddObjectPOI(Tracked(troop), false);
    }
};

// The threat round a place is the player's troops within 20 of it, however the manager finds
// them: at the edge of the range and across it, one that walked in from afar since the last
// count, one added since, one whose point is gone and one killed while its point stays; and its
// defence counts those in its own region.
TEST_F(DefenseManagerThreatTest, APlacesThreatCountsThePlayersTroopsWithinTwentyAsTheyComeAndGo) {
    DM& manager = Manager(1);
    kvsynth::City& city = *session.cities.at(4);  // the middle of the lattice, faction 1's
    ASSERT_EQ(city.GetOwnFactionIndex(), 1);
    const KVAIGoal::POIRef place = Target(manager, city);
    const RV3Vector centre = place->position;
    const auto threat = [&] {
        EXPECT_EQ(manager.EvaluateTarget(place), 1);
        return place->GetTargetData(false)->threat;
    };
    const auto near = [&](float dx, float dy) { return TroopAt(manager, RV3Vector(centre.x + dx, centre.y + dy)); };

    const KVAIGoal::POIRef first = near(5.0f, 0.0f);
    const float one = threat();
    ASSERT_GT(one, 0.0f);
    // Far troops along the south of the land, out of reach.
    for (float x = 10.0f; x < 120.0f; x += 7.0f) TroopAt(manager, RV3Vector(x, centre.y - 50.0f));
    // Three more within 20, two just beyond.
    const std::pair<float, float> offsets[] = {{19.5f, 0.0f}, {-13.5f, -13.5f}, {0.0f, -19.5f}, {20.5f, 0.0f}, {15.0f, 15.0f}};
    for (const auto& [dx, dy] : offsets) near(dx, dy);
    const KVAIGoal::POIRef walker = near(-40.0f, 0.0f);
    EXPECT_FLOAT_EQ(threat(), 4.0f * one) << "four within 20";

    auto& troop = dynamic_cast<kvticktest::TickBrigade&>(*walker->object);
    const RV3Vector in(centre.x - 10.0f, centre.y);
    troop.Stand(in, RV3Vector(0.0f, 1.0f));
    troop.region = session.RegionUnder(in);
    manager.RefreshPOIPositions();
    EXPECT_FLOAT_EQ(threat(), 5.0f * one) << "the one that walked in";
    const KVAIGoal::POIRef added = near(0.0f, 10.0f);
    EXPECT_FLOAT_EQ(threat(), 6.0f * one) << "one added";
    first->RemoveFromIndex(manager);
    manager.GetPOIs().Erase(first);
    EXPECT_FLOAT_EQ(threat(), 5.0f * one) << "one gone";
    // A troop killed keeps its point (nothing about the points changed) but counts no more.
    const uint32_t killedSlot = dynamic_cast<KVBrigade&>(*added->object).GetFactSlot();
    session.game.GetBrigades().Erase(dynamic_cast<KVBrigade&>(*added->object).GetSelfRef());
    ASSERT_TRUE(added.IsValid());
    ASSERT_FALSE(added->HasObject());
    EXPECT_FLOAT_EQ(threat(), 4.0f * one) << "one killed";
    // A troop made since takes the killed one's place in the world's brigade facts, far off and
    // with no point: the file still names the place, and counts nothing through it.
    ASSERT_EQ(session.AddBrigade(ChoiceThreatTroops(), RV3Vector(centre.x, centre.y - 50.0f), 0).GetFactSlot(), killedSlot);
    EXPECT_FLOAT_EQ(threat(), 4.0f * one) << "the killed one's place taken by another";
    // Moves alone, the points neither joining nor leaving: the one that walks out and back is
    // found where it stands each time, and the killed one's point, still in the list, stays out.
    const RV3Vector out(centre.x - 40.0f, centre.y);
    for (const auto& [at, count] : {std::pair{out, 3.0f}, std::pair{in, 4.0f}}) {
        troop.Stand(at, RV3Vector(0.0f, 1.0f));
        troop.region = session.RegionUnder(at);
        manager.RefreshPOIPositions();
        EXPECT_FLOAT_EQ(threat(), count * one) << "walked to " << at.x;
    }

    // What the count reads of a troop follows it as the game changes it, the points untouched.
    troop.SetCaptiveState(KVBrigade::BrigadeCaptiveState::Surrendered);
    EXPECT_FLOAT_EQ(threat(), 3.0f * one) << "one surrendered";
    troop.SetCaptiveState(KVBrigade::BrigadeCaptiveState::Normal);
    city.AddContained(Tracked(troop));
    EXPECT_FLOAT_EQ(threat(), 3.0f * one) << "one inside the city";
    city.RemoveContained(troop.GetID());
    troop.SetOwnFaction(1);
    EXPECT_FLOAT_EQ(threat(), 3.0f * one) << "one gone over to the place's faction";
    troop.SetOwnFaction(0);
    EXPECT_FLOAT_EQ(threat(), 4.0f * one) << "all four back";

    // A fighter that walks into the place's own region adds to the place's defence.
    float value = 0.0f, before = 0.0f, after = 0.0f;
    manager.EvaluateTargetValue(value, before, place, DM::kTaskCapture, true);
    troop.Stand(centre, RV3Vector(0.0f, 1.0f));
    troop.region = place->region;
    manager.RefreshPOIPositions();
    ASSERT_EQ(walker->region, place->region);
    manager.EvaluateTargetValue(value, after, place, DM::kTaskCapture, true);
    EXPECT_FLOAT_EQ(after - before, one);
}

}  // namespace
}  // namespace kvdefensetest

namespace kvdefensetest {
namespace {

// A brigade kind the city recruits: full strength, daily cost and threat class as asked, one
// recruit a man.
struct RecruitKindDMT : kvticktest::TickBrigadeType {
    RecruitKindDMT(RV3App* app, uint32_t units, float cost, KVBrigadeType::ThreatClass threat,
                   Subclass subclass = Subclass::None)
        : TickBrigadeType(subclass, 1.0f), app(app) {
        SetBaseUnits(units);
        SetConstant(kRecruitsPerMan, 1.0f);
        m_definition.threatclass = threat;
        m_definition.maxreinforcements = 0;
        m_dailyCost = cost;
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<kvticktest::TickBrigade>(app, this); }
    RV3App* app;
};

class DefenseManagerGarrisonActionTest : public DefenseManagerSession {
protected:
    using Threat = KVBrigadeType::ThreatClass;
    kvsynth::City& OwnCity() {
        for (kvsynth::City* city : session.cities)
            if (city->GetOwnFactionIndex() == 1) return *city;
        return *session.cities.front();
    }
    // The types of the brigades the city holds now.
    std::vector<const KVBrigadeType*> Held(kvsynth::City& city) {
        std::vector<const KVBrigadeType*> out;
        for (const KVCmdObject::Ref& ref : city.GetContents())
            if (const auto* brigade = ref.IsValid() ? dynamic_cast<const KVBrigade*>(ref.Get()) : nullptr)
                out.push_back(brigade->GetBrigadeType());
        return out;
    }
    // Before the session: its brigades refer to these.
    RecruitKindDMT few{&session.app, 20, 5.0f, Threat::LightMelee};
    RecruitKindDMT thirty{&session.app, 30, 5.0f, Threat::LightMelee};
    RecruitKindDMT many{&session.app, 40, 5.0f, Threat::LightMelee};
    RecruitKindDMT dear{&session.app, 40, 50.0f, Threat::LightMelee};
    RecruitKindDMT phalanx{&session.app, 40, 5.0f, Threat::Phalangite};
    RecruitKindDMT engines{&session.app, 40, 5.0f, Threat::LightMelee, Subclass::Catapult};
    RecruitKindDMT workers{&session.app, 40, 5.0f, Threat::LightMelee, Subclass::Worker};
};

// The city raises the kind that best makes up the threat its garrison lacks, among those the
// faction can pay for, the city can man and its stores can feed until the harvest.
TEST_F(DefenseManagerGarrisonActionTest, ACityRecruitsTheKindThatBestMakesUpItsGarrison) {
    DM& manager = Manager(1);
    kvsynth::City& city = OwnCity();
    KVAITargetRecord& record = *Target(manager, city)->GetTargetData(false);
    KVWorldRules::AIDifficulty difficulty;
    difficulty.minDefensiveThreatRatio = 1.0f;
    for (uint32_t level = 0; level < 3; ++level) session.game.SetAIDifficulty(level, difficulty);
    struct Row {
        const char* what;
        std::vector<KVBrigadeType*> types;
        float threat;        // near the city; its garrison has none
        int32_t income;
        float recruits, supplies, supplyPerMan;
        bool phalangites;
        const KVBrigadeType* made;  // null for none
    } rows[] = {
        {"40 of threat missing: the kind of 40", {&few, &many}, 40.0f, 100, 100.0f, 1000.0f, 0.0f, false, &many},
        {"nothing missing: the first of equals", {&few, &many}, 0.0f, 100, 100.0f, 1000.0f, 0.0f, false, &few},
        {"catapults and workers are not raised", {&engines, &workers, &few}, 40.0f, 100, 100.0f, 1000.0f, 0.0f, false, &few},
        {"phalangites while locked", {&phalanx, &few}, 40.0f, 100, 100.0f, 1000.0f, 0.0f, false, &few},
        {"phalangites once unlocked", {&phalanx, &few}, 40.0f, 100, 100.0f, 1000.0f, 0.0f, true, &phalanx},
        {"a kind past the budget", {&dear, &few}, 40.0f, 10, 100.0f, 1000.0f, 0.0f, false, &few},
        {"nothing within the budget", {&few, &many}, 40.0f, 4, 100.0f, 1000.0f, 0.0f, false, nullptr},
        {"recruits for half of 20, not of 40", {&many, &few}, 40.0f, 100, 15.0f, 1000.0f, 0.0f, false, &few},
        // From day 0 the harvest (270) is more than the rear's 180 days away: 180 days x the men.
        {"stores for 180 days of 20, not of 40", {&many, &few}, 40.0f, 100, 100.0f, 3600.0f, 1.0f, false, &few},
        {"stores for nobody", {&many, &few}, 40.0f, 100, 100.0f, 3599.0f, 1.0f, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const KVCmdObject::Ref& ref : std::vector<KVCmdObject::Ref>(city.GetContents().begin(), city.GetContents().end()))
            if (auto* brigade = ref.IsValid() ? dynamic_cast<KVBrigade*>(ref.Get()) : nullptr) brigade->Disband();
        Faction(1)->GetBrigadeTypes() = row.types;
        Faction(1)->SetBaseIncome(row.income);
        Faction(1)->RecalculateHoldings();
        ASSERT_EQ(Faction(1)->GetIncome() - Faction(1)->GetExpenses(), row.income);
        KVTuning tuning = session.game.GetTuning();
        tuning.unitSupplyConsumption = row.supplyPerMan;
        session.game.SetTuning(tuning);
        session.game.SetCanBuild(KVWorldRules::kUnlockPhalangites, row.phalangites);
        city.SetAvailableRecruits(row.recruits);
        city.SetSupplies(row.supplies);
        record.exposure = 2;
        record.threat = row.threat;
        record.garrisonThreat = 0.0f;
        record.garrisonUnits = 0;
        record.garrisonSupplyUse = 0.0f;
        record.garrisonActionDay = -10.0f;
        manager.RecruitForTarget(record);
        EXPECT_FLOAT_EQ(record.garrisonActionDay, 0.0f) << "the day it acted";
        const std::vector<const KVBrigadeType*> held = Held(city);
        if (row.made) {
            ASSERT_EQ(held.size(), 1u);
            EXPECT_EQ(held.front(), row.made);
        } else {
            EXPECT_TRUE(held.empty());
        }
    }
}

// The threat a city's garrison is raised against is the chosen difficulty's share of the threat
// near it: the same 40 of threat calls for 20 men on casual, 30 on normal and 40 on expert.
TEST_F(DefenseManagerGarrisonActionTest, TheGarrisonRaisedAgainstAThreatIsTheChosenDifficultys) {
    DM& manager = Manager(1);
    kvsynth::City& city = OwnCity();
    KVAITargetRecord& record = *Target(manager, city)->GetTargetData(false);
    const struct {
        KVGame::Difficulty level;
        float              ratio;
        const KVBrigadeType* made;
    } levels[] = {
        {KVGame::Difficulty::Casual, 0.5f, &few},
        {KVGame::Difficulty::Normal, 0.75f, &thirty},
        {KVGame::Difficulty::Expert, 1.0f, &many},
    };
    for (const auto& level : levels) {
        KVWorldRules::AIDifficulty row;
        row.minDefensiveThreatRatio = level.ratio;
        session.game.SetAIDifficulty(static_cast<uint32_t>(level.level), row);
    }
    Faction(1)->GetBrigadeTypes() = {&few, &thirty, &many};
    Faction(1)->SetBaseIncome(100);
    Faction(1)->RecalculateHoldings();
    for (const auto& level : levels) {
        SCOPED_TRACE(static_cast<int>(level.level));
        for (const KVCmdObject::Ref& ref : std::vector<KVCmdObject::Ref>(city.GetContents().begin(), city.GetContents().end()))
            if (auto* brigade = ref.IsValid() ? dynamic_cast<KVBrigade*>(ref.Get()) : nullptr) brigade->Disband();
        session.game.SetDifficulty(level.level);
        city.SetAvailableRecruits(100.0f);
        city.SetSupplies(1000.0f);
        record.exposure = 2;
        record.threat = 40.0f;
        record.garrisonThreat = 0.0f;
        record.garrisonUnits = 0;
        record.garrisonSupplyUse = 0.0f;
        manager.RecruitForTarget(record);
        const std::vector<const KVBrigadeType*> held = Held(city);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held.front(), level.made);
    }
}

}  // namespace
}  // namespace kvdefensetest

namespace kvdefensetest {
namespace {

// Of the brigades a garrison can spare, the one whose men eat the most is sent home.
TEST_F(DefenseManagerGarrisonActionTest, AGarrisonReleasesTheBrigadeThatEatsTheMost) {
    DM& manager = Manager(1);
    kvsynth::City& city = OwnCity();
    KVAITargetRecord& record = *Target(manager, city)->GetTargetData(false);
    struct Member {
        RecruitKindDMT* kind;
        int32_t logistics;  // the brigade's level
    };
    struct Row {
        const char* what;
        std::vector<Member> members;
        float supplyPerMan;
        int released;  // the index of the member sent home, -1 for none
    } rows[] = {
        {"40 men before 20", {{&few, 0}, {&many, 0}}, 1.0f, 1},
        {"30 plain men before 40 of the best logistics (40 / 2)", {{&many, 4}, {&thirty, 0}}, 1.0f, 1},
        {"the first of equals", {{&many, 0}, {&many, 0}}, 1.0f, 0},
        {"men who eat nothing are kept", {{&few, 0}, {&many, 0}}, 0.0f, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KVTuning tuning = session.game.GetTuning();
        tuning.unitSupplyConsumption = row.supplyPerMan;
        session.game.SetTuning(tuning);
        std::vector<KVBrigade*> members;
        for (const Member& member : row.members) {
            kvticktest::TickBrigade& brigade = session.AddBrigade(*member.kind, city.GetPosition(), 1);
            brigade.SetUnitCount(member.kind->GetBaseUnitCount());
            brigade.SetSkillLevel(1, member.logistics);
            city.AddContained(Tracked(brigade));
            brigade.SetContainerRef(Tracked(city));
            members.push_back(&brigade);
        }
        record.garrisonUnits = 1000;  // every brigade can be spared
        manager.ReleaseGarrisonBrigade(record);
        const auto inside = [&city](const KVBrigade* brigade) {
            for (const KVCmdObject::Ref& ref : city.GetContents())
                if (ref.IsValid() && ref.Get() == brigade) return true;
            return false;
        };
        for (std::size_t i = 0; i < members.size(); ++i)
            EXPECT_EQ(inside(members[i]), static_cast<int>(i) != row.released) << "member " << i;
        for (KVBrigade* brigade : members)
            if (inside(brigade)) brigade->Disband();
    }
}

}  // namespace
}  // namespace kvdefensetest
