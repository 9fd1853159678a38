// The defense manager's tables on the synthetic session: which points it watches, keeps and
// manages, and how it scores a base for a task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DefenseManagerSession.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAIGoalDefend.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/routes/KVRaidNode.h"

namespace kvdefensetest {
namespace {

using DM = KVAIGoalDefenseManager;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;

// Types outlive every session's brigades.
kvticktest::TickBrigadeType& TablesSheepType() {
    static kvticktest::TickBrigadeType type(Subclass::Sheep, 0.0f);
    return type;
}
kvticktest::TickBrigadeType& TablesEscortType() {
    static kvticktest::TickBrigadeType type(Subclass::Escort);
    return type;
}
kvticktest::TickBrigadeType& TablesShipType() {
    static kvticktest::TickBrigadeType type;
    type.SetWater(true);
    return type;
}

// A raid node the test places, listed with the game's.
struct TablesRaidNode : KVRaidNode {
    void Target(const Ref& target) { m_targets.push_back(target); }
    void LandAt(const RV3Vector& point, KVPathRegion* shore) {
        m_landingPoint = point;
        m_landingRegion = shore;
    }
    TablesRaidNode(RV3App* app, RV3Vector at, KVPathRegion* region) : KVWorldObject(app), KVRaidNode(app) {
        m_position = at;
        m_region = region;
    }
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 0.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_position; }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
};

class DefenseManagerTablesTest : public DefenseManagerSession {
protected:
    kvsynth::City& CityOf(int32_t faction, int skip = 0) {
        for (kvsynth::City* city : session.cities)
            if (city->GetFactionIndex() == faction && skip-- == 0) return *city;
        ADD_FAILURE() << "no city of faction " << faction;
        return *session.cities.front();
    }
    // A node at the point, filed in the region (off the land where the test needs a long way).
    KVCmdObject::Ref AddRaidNode(const RV3Vector& at, KVPathRegion* region) {
        auto* node = new TablesRaidNode(&session.app, at, region);
        node->SetID(nextNodeId++);
        return KVCmdObject::Ref(RV3PtrList<KVRaidNode>::iterator(session.game.GetRaidNodes().PushBack(node)));
    }
    uint32_t nextNodeId = 9000;
};

// Manager of faction 1; faction 0 is the player's.
TEST_F(DefenseManagerTablesTest, WhichPointsTheManagerWatchesKeepsAndManages) {
    DM& manager = Manager(1);
    kvsynth::City& container = CityOf(1);
    const auto at = [&](float dx) { return RV3Vector(20.0f + dx, 20.0f); };
    struct Row {
        const char* what;
        KVCmdObject* object;
        bool valid, kept, managed;
    };
    kvticktest::TickBrigade& players = session.AddBrigade(session.troops, at(0), 0);
    kvticktest::TickBrigade& own = session.AddBrigade(session.troops, at(1), 1);
    kvticktest::TickBrigade& others = session.AddBrigade(session.troops, at(2), 2);
    kvticktest::TickBrigade& sheep = session.AddBrigade(TablesSheepType(), at(3), 2);
    kvticktest::TickBrigade& escort = session.AddBrigade(TablesEscortType(), at(4), 2);
    kvticktest::TickBrigade& inside = session.AddBrigade(session.troops, at(5), 0);
    inside.SetContainerRef(Tracked(container));
    kvticktest::TickBrigade& ship = session.AddBrigade(TablesShipType(), at(6), 0);
    kvticktest::TickBrigade& surrendered = session.AddBrigade(session.troops, at(7), 0);
    surrendered.SetCaptive(Captive::Surrendered);
    kvticktest::TickBrigade& dummy = session.AddBrigade(session.troops, at(8), 0);
    dummy.SetDummy(true);
    const Row rows[] = {
        {"the player's troop", &players, true, true, false},
        {"an own troop", &own, false, false, false},
        {"another computer's troop", &others, false, false, false},
        {"a sheep of anyone", &sheep, true, true, true},
        {"another computer's escort", &escort, false, false, true},
        {"the player's troop in a city", &inside, false, false, false},
        {"the player's ship, no triremes", &ship, false, true, false},
        {"the player's surrendered troop", &surrendered, true, true, true},
        {"the player's dummy", &dummy, false, true, false},
        {"an own city", &CityOf(1), true, true, true},
        {"the player's city", &CityOf(0), true, true, true},
        {"another computer's city", &CityOf(2), true, true, true},
    };
    ASSERT_FALSE(Faction(1)->GetType() && Faction(1)->GetType()->CanBuildTriremes());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(manager.IsValidTarget(row.object), row.valid);
        const KVAIGoal::POIRef poi = manager.AddObjectPOI(Tracked(*row.object), false);
        EXPECT_EQ(manager.KeepPOI(poi), row.kept);
        EXPECT_EQ(manager.IsManagedTarget(poi), row.managed);
    }
    EXPECT_FALSE(manager.IsValidTarget(nullptr));

    // A point whose object is gone stays while something uses it, and is managed no more.
    const KVAIGoal::POIRef gone = manager.AddPositionPOI(at(9), session.RegionUnder(at(9)), false);
    EXPECT_FALSE(manager.KeepPOI(gone));
    gone->useCount = 1;
    EXPECT_TRUE(manager.KeepPOI(gone));
    EXPECT_FALSE(manager.IsManagedTarget(gone));
}

// A city nobody captured is the manager's to watch (it may take it); one held by a captor is
// when the captor is the manager's faction or an ally.
TEST_F(DefenseManagerTablesTest, ACityIsManagedUncapturedOrByItsCaptorAndItsAllies) {
    DM& manager = Manager(1);
    kvsynth::City& city = CityOf(0);
    const KVAIGoal::POIRef poi = manager.AddObjectPOI(Tracked(city), false);
    using Status = KVEntityFaction::FactionRelation::Status;
    struct Row {
        int32_t captor;
        KVEntityFaction::FactionRelation::Status relation;  // of factions 1 and 2
        bool managed;
    } rows[] = {
        {-1, Status::Hostile, true},
        {1, Status::Hostile, true},
        {2, Status::Hostile, false},
        {2, Status::Truce, false},
        {2, Status::Alliance, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("captor " + std::to_string(row.captor) + ", relation " +
                     std::to_string(static_cast<int>(row.relation)));
        city.SetCaptorFaction(row.captor);
        session.game.GetFactionRelation(1, 2).status = row.relation;
        EXPECT_EQ(manager.IsManagedTarget(poi), row.managed);
    }
}

TEST_F(DefenseManagerTablesTest, ABaseIsScoredForTheTaskItWouldServe) {
    DM& manager = Manager(1);
    kvsynth::City& base = CityOf(1);
    const KVAIGoal::POIRef basePOI = Target(manager, base);
    const RV3Vector from = base.GetPosition();
    const KVAIGoal::POIRef own = Target(manager, CityOf(1, 1));
    const KVAIGoal::POIRef players = Target(manager, CityOf(0));
    const float toOwn = std::sqrt(own->position.DistanceSquared(basePOI->position));
    const float toPlayers = std::sqrt(players->position.DistanceSquared(basePOI->position));

    KVCmdObject::Ref far = AddRaidNode(RV3Vector(from.x + 100.0f, from.y), base.GetPathRegion());
    KVCmdObject::Ref near = AddRaidNode(RV3Vector(from.x + 50.0f, from.y), base.GetPathRegion());
    manager.GetTargetData(far);
    manager.GetTargetData(near);
    const KVAIGoal::POIRef farNode = manager.FindPOI(far->GetID());
    const KVAIGoal::POIRef nearNode = manager.FindPOI(near->GetID());
    ASSERT_TRUE(farNode.IsValid() && nearNode.IsValid());

    struct Row {
        const char* what;
        KVAIGoal::POIRef target;
        DM::ManagedTask task;
        float supplies;
        float expected;
    } rows[] = {
        {"defend: the nearer the better", own, DM::kTaskDefend, 0.0f, 1000.0f - toOwn},
        {"capture without supplies", players, DM::kTaskCapture, 0.0f, -1.0f},
        // need = 10 + the hit points / 20; no brigade gathered counts as 1.
        {"capture with supplies", players, DM::kTaskCapture, 500.0f, 500.0f / 5.0f + 1.0f},
        {"land raid 100 away", farNode, DM::kTaskRaid, 500.0f, 0.0f},
        // Neither food nor force is needed (the tuning's consumption and the difficulty's raid
        // ratio are 0): full shares, 1 x 100 + 1.5 x 50, and (100 - 50) / 100 x 50 for the way.
        {"land raid 50 away needing nothing", nearNode, DM::kTaskRaid, 0.0f, 100.0f + 75.0f + 25.0f},
        {"another task: the nearer the better", players, DM::kTaskKill, 0.0f, 1000.0f - toPlayers},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        base.SetSupplies(row.supplies);
        KVAITargetRecord& record = *row.target->GetTargetData(false);
        record.task = row.task;
        const float score = manager.ScoreTaskBase(record, basePOI);
        EXPECT_TRUE(std::isfinite(score)) << score;
        EXPECT_NEAR(score, row.expected, 1e-3f);
    }

    // A base that defends itself serves no capture, and no raid.
    Target(manager, base);
    basePOI->GetTargetData(false)->task = DM::kTaskDefend;
    players->GetTargetData(false)->task = DM::kTaskCapture;
    EXPECT_FLOAT_EQ(manager.ScoreTaskBase(*players->GetTargetData(false), basePOI), -1.0f);
    nearNode->GetTargetData(false)->task = DM::kTaskRaid;
    EXPECT_FLOAT_EQ(manager.ScoreTaskBase(*nearNode->GetTargetData(false), basePOI), 0.0f);
}

// The bases weighed for a task: for a troop the faction's cities and forts in and beside the
// regions it stands in that the manager knows; for a place every city and fort of the faction.
TEST_F(DefenseManagerTablesTest, TheBasesWeighedForATroopAreTheKnownPlacesAroundItAndForAPlaceEveryOne) {
    DM& manager = Manager(1);
    // Faction 1 holds the middle column of the lattice and the forts east of and below its
    // cities; faction 0 the western column and its forts.
    kvsynth::City& north = CityOf(1);
    kvsynth::City& middle = CityOf(1, 1);
    kvsynth::City& south = CityOf(1, 2);
    for (kvsynth::Fort* fort : session.forts) fort->SetPathRegion(session.RegionUnder(fort->at));
    const auto fortAt = [&](float dx, float dy) -> kvsynth::Fort& {
        const RV3Vector at(north.GetPosition().x + dx, north.GetPosition().y + dy);
        for (kvsynth::Fort* fort : session.forts)
            if (fort->GetPosition().DistanceSquared(at) < 1.0f) return *fort;
        ADD_FAILURE() << "no fort at " << at.x << ", " << at.y;
        return *session.forts.front();
    };
    // Half the lattice's spacing across the land and down it.
    const float across = north.GetPosition().x / 3.0f, down = north.GetPosition().y;
    kvsynth::Fort& east = fortAt(across, 0.0f);
    kvsynth::Fort& below = fortAt(0.0f, down);
    kvsynth::Fort& west = fortAt(-across, 0.0f);
    ASSERT_EQ(east.GetFactionIndex(), 1);
    ASSERT_EQ(below.GetFactionIndex(), 1);
    ASSERT_EQ(west.GetFactionIndex(), 0);
    for (KVCmdObject* place : {static_cast<KVCmdObject*>(&north), static_cast<KVCmdObject*>(&middle),
                               static_cast<KVCmdObject*>(&south), static_cast<KVCmdObject*>(&below),
                               static_cast<KVCmdObject*>(&west)})
        Target(manager, *place);
    for (kvsynth::City* city : {&north, &middle, &south})
        Faction(1)->GetCities().push_back(KVEntityFaction::CityRef(Tracked(*city)));
    Faction(1)->GetBuildings().clear();
    for (kvsynth::Fort* fort : session.forts)
        if (fort->GetFactionIndex() == 1) Faction(1)->GetBuildings().push_back(KVEntityFaction::BuildingRef(Tracked(*fort)));

    const auto weighed = [&](KVCmdObject& target, DM::ManagedTask task) {
        KVAITargetRecord& record = *Target(manager, target)->GetTargetData(false);
        record.task = task;
        std::vector<KVAIGoal::POIRef> candidates;
        manager.CollectTaskBaseCandidates(record, candidates);
        std::vector<uint32_t> ids;
        for (const KVAIGoal::POIRef& poi : candidates) ids.push_back(poi->object->GetID());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto ids = [](std::initializer_list<const KVCmdObject*> places) {
        std::vector<uint32_t> out;
        for (const KVCmdObject* place : places) out.push_back(place->GetID());
        std::sort(out.begin(), out.end());
        return out;
    };

    // A troop at the northern city: that city and the fort below it, which the manager knows; not
    // the fort east of it, which it does not, the other faction's fort west of it, or the cities
    // farther south.
    kvticktest::TickBrigade& atNorth = session.AddBrigade(session.troops, north.GetPosition(), 0);
    EXPECT_EQ(weighed(atNorth, DM::kTaskKill), ids({&north, &below}));
    EXPECT_EQ(manager.FindTaskBase(*Target(manager, atNorth)->GetTargetData(false))->object.Get(), &north);
    // A troop by the other faction's city, none of the faction's places around it: no base, and
    // the task waits for the troop to come near.
    kvsynth::City& away = CityOf(0);
    kvticktest::TickBrigade& farOff = session.AddBrigade(session.troops, away.GetPosition(), 0);
    farOff.nearbyRegions = session.RegionsNear(away.GetPosition(), 3.0f);  // the lattice is close-knit
    EXPECT_EQ(weighed(farOff, DM::kTaskKill), ids({}));
    const KVAIGoal::POIRef farPOI = Target(manager, farOff);
    farPOI->GetTargetData(false)->assignment = 2;
    EXPECT_FALSE(manager.FindTaskBase(*farPOI->GetTargetData(false)).IsValid());
    session.game.SetGameDay(30.0f);  // past the wait between offense goals
    EXPECT_EQ(manager.StepManagedTask(farPOI), 2);

    // A place: every city and fort of the faction, the one the manager did not know given a point.
    EXPECT_FALSE(manager.FindPOI(east.GetID()).IsValid());
    std::vector<const KVCmdObject*> every = {&north, &middle, &south};
    for (kvsynth::Fort* fort : session.forts)
        if (fort->GetFactionIndex() == 1) every.push_back(fort);
    std::vector<uint32_t> everyId;
    for (const KVCmdObject* place : every) everyId.push_back(place->GetID());
    std::sort(everyId.begin(), everyId.end());
    EXPECT_EQ(weighed(away, DM::kTaskCapture), everyId);
    EXPECT_TRUE(manager.FindPOI(east.GetID()).IsValid());
}

// A raid from a coastal city of a faction that builds triremes goes by sea when the node has a
// landing: only from the second quarter of the year to the middle of the last, from a base the
// faction holds, with recruits for the raiders and the ships' crews and money for the ships.
TEST_F(DefenseManagerTablesTest, ARaidBySeaIsScoredByTheSeasonTheBaseItsRecruitsAndTheMoneyForShips) {
    DM& manager = Manager(1);
    kvsynth::City& base = CityOf(1);
    base.SetCoastal(true);
    base.SetSupplies(100.0f);
    const KVAIGoal::POIRef basePOI = Target(manager, base);
    KVCmdObject::Ref node = AddRaidNode(RV3Vector(base.GetPosition().x + 50.0f, base.GetPosition().y),
                                        base.GetPathRegion());
    auto& raidNode = dynamic_cast<TablesRaidNode&>(*node);
    raidNode.LandAt(node->GetPosition(), base.GetPathRegion());
    manager.GetTargetData(node);
    KVAITargetRecord& record = *manager.FindPOI(node->GetID())->GetTargetData(false);
    record.task = DM::kTaskRaid;
    ASSERT_EQ(raidNode.GetFactionIndex(), 0) << "a raid node is no faction's";
    auto& type = static_cast<kvsynth::PlainFactionType&>(*session.factionTypes.at(1));
    KVEntityFaction& faction = *Faction(1);
    // The faction's money a day, over what it spends.
    const auto spare = [&](int32_t money) {
        faction.SetBaseIncome(0);
        faction.RecalculateHoldings();
        faction.SetBaseIncome(money - (faction.GetIncome() - faction.GetExpenses()));
        faction.RecalculateHoldings();
        ASSERT_EQ(faction.GetIncome() - faction.GetExpenses(), money);
    };
    // No force or food is needed (the tuning's consumption and the difficulty's raid ratio are 0),
    // so the strength of 10 is to be bought, in one ship, with 7.5 recruits for the raiders and 10
    // for the crew; full shares, 1 x 100 + 1.5 x 50, and (400 - 50) / 400 x 50 for the way.
    const float bySea = 100.0f + 75.0f + 350.0f / 400.0f * 50.0f;
    struct Row {
        const char* what;
        bool triremes;
        float day;
        int32_t captor;
        float recruits;
        int32_t money;
        float expected;
    } rows[] = {
        {"in the second quarter", true, 100.0f, -1, 10.0f, 75, bySea},
        {"at the middle of the last quarter", true, 315.0f, -1, 10.0f, 75, bySea},
        {"in the first quarter", true, 80.0f, -1, 10.0f, 75, -1.0f},
        {"in the last eighth", true, 320.0f, -1, 10.0f, 75, -1.0f},
        {"from a base another faction holds", true, 100.0f, 2, 10.0f, 75, -1.0f},
        {"recruits for the raiders, not the crew", true, 100.0f, -1, 9.0f, 75, -1.0f},
        {"no recruits for the raiders", true, 100.0f, -1, 7.0f, 75, -1.0f},
        {"short of a ship's money", true, 100.0f, -1, 10.0f, 74, -1.0f},
        // Without triremes the same base raids by land, 50 away: (100 - 50) / 100 x 50.
        {"a faction without triremes", false, 100.0f, -1, 10.0f, 0, 100.0f + 75.0f + 25.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        type.SetBuildsTriremes(row.triremes);
        session.game.SetGameDay(row.day);
        base.SetCaptorFaction(row.captor);
        base.SetAvailableRecruits(row.recruits);
        ASSERT_NO_FATAL_FAILURE(spare(row.money));
        EXPECT_NEAR(manager.ScoreTaskBase(record, basePOI), row.expected, 1e-3f);
    }
    base.SetCaptorFaction(-1);
    type.SetBuildsTriremes(false);
}

// The garrison pass over an own city: slaves the city's people can take in and weak remnants
// waiting for recruits are disbanded, the rest counted.
TEST_F(DefenseManagerTablesTest, TheGarrisonPassDisbandsSlavesAndRemnantsAndCountsTheRest) {
    DM& manager = Manager(1);
    kvsynth::City& city = CityOf(1);
    city.SetAvailableRecruits(10.0f);
    city.SetNativePopulation(5.0f);
    city.SetSupplies(1000.0f);
    const RV3Vector at = city.GetPosition();
    const int64_t full = session.troops.GetFullUnitCount();
    ASSERT_GE(full, 13) << "a remnant missing more men than the city has recruits";
    struct Row {
        const char* what;
        Captive captive;
        bool waitingForRecruits;
        int64_t units;
        bool disbanded;
    } rows[] = {
        {"a slave the people take in", Captive::Slave, false, 4, true},
        {"a remnant waiting for recruits", Captive::Normal, true, full / 10, true},
        {"a remnant with its recruits coming", Captive::Normal, false, full / 10, false},
        {"a whole brigade waiting for recruits", Captive::Normal, true, full, false},
        {"a whole troop", Captive::Normal, false, full, false},
    };
    std::vector<kvticktest::TickBrigade*> inside;
    for (const Row& row : rows) {
        kvticktest::TickBrigade& brigade = session.AddBrigade(session.troops, at, 1);
        brigade.SetUnitCount(static_cast<uint32_t>(row.units));
        brigade.SetCaptive(row.captive);
        brigade.SetFlag(KVBrigade::kFlagRecruitsPending, row.waitingForRecruits);
        city.AddContained(Tracked(brigade));
        brigade.SetContainerRef(Tracked(city));
        inside.push_back(&brigade);
    }
    const auto held = [&city](const KVBrigade& brigade) {
        for (const KVCmdObject::Ref& ref : city.GetContents())
            if (ref.IsValid() && ref->GetID() == brigade.GetID()) return true;
        return false;
    };
    KVAITargetRecord& record = *Target(manager, city)->GetTargetData(false);
    manager.UpdateGarrisonStatus(record);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(held(*inside[i]), !rows[i].disbanded);
    }
    // The three kept, and the remnant's missing men as far as the city's recruits go: its 10 and
    // the disbanded slaves' quarter of a man each.
    EXPECT_EQ(record.garrisonUnits, full / 10 + 2 * full + std::min<int64_t>(full - full / 10, 11));

    // A slave stays while the city's people are too few to take it in.
    kvticktest::TickBrigade& slave = session.AddBrigade(session.troops, at, 1);
    slave.SetUnitCount(4);
    slave.SetCaptive(Captive::Slave);
    city.AddContained(Tracked(slave));
    slave.SetContainerRef(Tracked(city));
    city.SetNativePopulation(0.5f);
    manager.UpdateGarrisonStatus(record);
    EXPECT_TRUE(held(slave));
}

// Sheep brought into an own city are its food, not its garrison: each pass has them drop what they carry.
TEST_F(DefenseManagerTablesTest, SheepInAnOwnCityDropTheirLoadAndAreNotCountedAsGarrison) {
    DM& manager = Manager(1);
    kvsynth::City& city = CityOf(1);
    city.SetSupplies(1000.0f);
    kvticktest::TickBrigade& flock = session.AddBrigade(TablesSheepType(), city.GetPosition(), 1);
    flock.SetUnitCount(6);
    city.AddContained(Tracked(flock));
    flock.SetContainerRef(Tracked(city));
    KVAITargetRecord& record = *Target(manager, city)->GetTargetData(false);
    manager.UpdateGarrisonStatus(record);
    ASSERT_EQ(flock.executed, std::vector<std::string>{"dropcargo"});
    EXPECT_EQ(flock.executedTargets[0].GetObject().Get(), &flock) << "dropped where it stands, into its container";
    EXPECT_EQ(record.garrisonUnits, 0);
    EXPECT_EQ(record.garrisonCombatants, 0);
    manager.UpdateGarrisonStatus(record);
    EXPECT_EQ(flock.executed.size(), 2u) << "every pass drops again";
}

// What a city is worth to raid or to take, and what defends it.
TEST_F(DefenseManagerTablesTest, ACitysWorthAndDefenceForARaidAndACapture) {
    DM& manager = Manager(1);
    kvsynth::City& city = CityOf(0);
    const KVAIGoal::POIRef poi = Target(manager, city);
    struct Row {
        const char* what;
        DM::ManagedTask task;
        float walls, supplies, hitPoints;
        int32_t captor;
        float value, defense;
    } rows[] = {
        {"raid on an open city", DM::kTaskRaid, 0.0f, 50.0f, 0.0f, -1, 10.0f, 0.0f},
        {"raid on an open city short of food", DM::kTaskRaid, 0.0f, 5.0f, 0.0f, -1, 15.0f, 0.0f},
        {"raid on a walled city half standing", DM::kTaskRaid, 1.0f, 50.0f, 300.0f, -1, 2.5f, 0.0f},
        {"raid on a city of 600 hit points", DM::kTaskRaid, 1.0f, 50.0f, 600.0f, -1, 0.0f, 0.0f},
        // Capture: the walls' hit points / 5 and the recruits (50) defend it.
        {"capture of an open city", DM::kTaskCapture, 0.0f, 50.0f, 100.0f, -1, 10.0f, 70.0f},
        {"capture of a city the manager's faction holds", DM::kTaskCapture, 0.0f, 50.0f, 100.0f, 1, 20.0f, 70.0f},
        {"capture of a walled city short of food", DM::kTaskCapture, 1.0f, 5.0f, 0.0f, -1, 10.0f, 50.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        city.SetWalls(row.walls);
        city.SetSupplies(row.supplies);
        city.SetHitPoints(row.hitPoints);
        city.SetCaptorFaction(row.captor);
        city.SetAvailableRecruits(50.0f);
        float value = -1.0f, defense = -1.0f;
        manager.EvaluateTargetValue(value, defense, poi, row.task, false);
        EXPECT_FLOAT_EQ(value, row.value);
        EXPECT_FLOAT_EQ(defense, row.defense);
    }
}

// A raid node is raided from phase 5 (faction 2 from phase 4), 30 days after its last raid, when
// the player is hostile and the node's places are worth more than 1.
TEST_F(DefenseManagerTablesTest, ARaidNodeIsRaidedByThePhaseTheDaysAndTheWorth) {
    kvsynth::City& target = CityOf(0);
    target.SetWalls(0.0f);
    target.SetSupplies(50.0f);
    target.SetHitPoints(0.0f);  // worth 10 to a raid
    KVCmdObject::Ref node = AddRaidNode(target.GetPosition(), target.GetPathRegion());
    auto& raidNode = dynamic_cast<TablesRaidNode&>(*node);
    raidNode.Target(Tracked(target));
    using Phase = KVWorldRules::GamePhase;
    using Status = KVEntityFaction::FactionRelation::Status;
    struct Row {
        const char* what;
        int32_t faction;
        Phase phase;
        float lastRaid;
        Status relation;
        bool raid;
    } rows[] = {
        {"in the game, never raided", 1, Phase::Game, -100.0f, Status::Hostile, true},
        {"raided 29 days ago", 1, Phase::Game, 71.0f, Status::Hostile, false},
        {"raided 30 days ago", 1, Phase::Game, 70.0f, Status::Hostile, true},
        {"the player at truce: nothing is worth a raid", 1, Phase::Game, -100.0f, Status::Truce, false},
        {"phase 4", 1, Phase::Vidoduvi, -100.0f, Status::Hostile, false},
        {"phase 4, faction 2", 2, Phase::Vidoduvi, -100.0f, Status::Hostile, true},
        {"phase 3, faction 2", 2, Phase::Rurevuz, -100.0f, Status::Hostile, false},
    };
    session.game.SetGameDay(100.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DM& manager = Manager(row.faction);
        manager.GetTargetData(node);
        const KVAIGoal::POIRef poi = manager.FindPOI(node->GetID());
        session.game.SetGamePhase(row.phase);
        session.game.GetFactionRelation(0, static_cast<uint32_t>(row.faction)).status = row.relation;
        raidNode.SetLastRaid(row.lastRaid);
        EXPECT_EQ(manager.EvaluateRaidNode(poi), 1);
        const KVAITargetRecord& record = *poi->GetTargetData(false);
        EXPECT_EQ(record.task, row.raid ? DM::kTaskRaid : DM::kTaskNone);
        EXPECT_FLOAT_EQ(record.value, row.relation == Status::Hostile ? 10.0f : 0.0f);
        EXPECT_EQ(record.playerOwned, row.relation == Status::Hostile);
        session.game.GetFactionRelation(0, static_cast<uint32_t>(row.faction)).status = Status::Hostile;
    }
    // A point that is no raid node raises.
    DM& manager = Manager(1);
    const KVAIGoal::POIRef city = Target(manager, target);
    EXPECT_THROW(manager.EvaluateRaidNode(city), RV3Exception);
}

// A goal at work on a target is kept while it fits the task, its day confirmed; a misfit is
// let go: a defend goal is told to drop the target, any other goal is cancelled.
TEST_F(DefenseManagerTablesTest, AGoalThatFitsItsTaskIsKeptAndAMisfitLetGo) {
    DM& manager = Manager(1);
    kvsynth::City& own = CityOf(1);
    const KVAIGoal::POIRef poi = Target(manager, own);
    KVAITargetRecord& record = *poi->GetTargetData(false);
    session.game.SetGameDay(40.0f);
    enum class Kind { Defend, Raid, HoldGround };
    struct Row {
        const char* what;
        Kind kind;
        DM::ManagedTask task;
        bool kept;
        int32_t madeInstead;  // the kind of the goal made for the task instead, -1 for none
    } rows[] = {
        {"a defend goal defending", Kind::Defend, DM::kTaskDefend, true, -1},
        {"a raid goal raiding", Kind::Raid, DM::kTaskRaid, true, -1},
        {"a defend goal when nothing is to be done", Kind::Defend, DM::kTaskNone, false, -1},
        {"a hold-ground goal when nothing is to be done", Kind::HoldGround, DM::kTaskNone, false, -1},
        {"a raid goal for a kill: an offense from the city itself", Kind::Raid, DM::kTaskKill, false,
         KVAIGoal::kGoalOffense},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KVAIGoal* goal = nullptr;
        KVAIGoalDefend* defend = nullptr;
        if (row.kind == Kind::Defend) {
            goal = defend = new KVAIGoalDefend(Faction(1), manager.GetSelf(), Tracked(own));
            defend->AddTarget(Tracked(own));
        } else
            goal = new kvaitest::KindGoal(Faction(1), row.kind == Kind::Raid ? KVAIGoal::kGoalRaid
                                                                              : KVAIGoal::kGoalHoldGround);
        record.task = row.task;
        record.assignedGoal = goal->GetSelf();
        record.assignment = 0;
        record.defendConfirmDay = 0.0f;
        record.offenseConfirmDay = 0.0f;
        EXPECT_EQ(manager.StepManagedTask(poi), 1);
        const KVAIGoal* now = record.assignedGoal.IsValid() ? record.assignedGoal.Get() : nullptr;
        if (row.kept) {
            EXPECT_EQ(now, goal);
            EXPECT_EQ(record.assignment, 0);
        } else if (row.madeInstead < 0) {
            EXPECT_EQ(now, nullptr);
            EXPECT_EQ(record.assignment, 2);
        } else {
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now, goal);
            EXPECT_EQ(now->GetGoalType(), row.madeInstead);
            EXPECT_FLOAT_EQ(record.offenseConfirmDay, 40.0f);
            EXPECT_EQ(manager.GetManagedGoals().count(static_cast<uint32_t>(now->GetId())), 1u);
        }
        if (defend) {
            EXPECT_FALSE(goal->IsFinished()) << "a defend goal goes on with its other targets";
            const bool defended = std::any_of(defend->GetTargets().begin(), defend->GetTargets().end(),
                                              [&](const KVAIGoal::POIRef& t) { return t.IsValid() && t->object.Get() == &own; });
            EXPECT_EQ(defended, row.kept) << "a misfit's target is dropped, a fit's kept";
            EXPECT_FLOAT_EQ(record.defendConfirmDay, row.kept ? 40.0f : 0.0f);
        } else {
            EXPECT_EQ(goal->IsFinished(), !row.kept);
        }
    }
}

}  // namespace
}  // namespace kvdefensetest
