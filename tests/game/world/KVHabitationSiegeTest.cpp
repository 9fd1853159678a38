/*
 * Tests how a besieged place takes damage, loses men, falls, rebuilds its defence and shoots back.
 * The fixture puts one place with id 1 into a game with round tuning numbers. Tests fill it
 * through Brigade, Supply and LaySiege, then call TakeSiegeDamage for a single hit or UpdateSiege
 * for a stretch of days, and read the outcome from the place, its brigades and the recorded
 * events. Tests that need a garrison call RecountGarrison after the brigades are in and before the
 * damage. UpdateSiege takes the day of the last turret shot by reference and moves it on when the
 * turret fires.
 */
#include <gtest/gtest.h>

#include <array>

#include "SilentWorldEvents.h"
#include "CmdObjectTestKinds.h"
#include "game/cities/KVEntityTurret.h"
#include "game/nav/KVPathRegion.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldEvents.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvworldtest;

namespace {

// Commands named as the siege names them.
struct SiegeRegistry : CommandRegistry {
    // The lower-case name "siege" is looked up as "Siege", the spelling the registry is asked for
    // directly further down. Other type names pass through unchanged.
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& cls, const std::string& type,
                                                uint32_t id) override {
        return CommandRegistry::CreateEntity(cls, type == "siege" ? "Siege" : type, id);
    }
};

// Keeps the ids of attacked objects and, for floating tags, the string index and velocity, which
// stay in step because both are pushed in the same call. The tag's position is dropped, and log
// messages and tips are swallowed.
struct RecordingEvents : kvtest::SilentWorldEvents {
    void UnitAttacked(KVCmdObject& object) override { attacked.push_back(object.GetID()); }
    void AddFloatingTag(const RV3MacroString& text, const RV3Vector3D&, const RV3Vector3D& velocity) override {
        floatingTexts.push_back(text.StringIndex());
        velocities.push_back({velocity.x, velocity.y, velocity.z});
    }
    void AddLogMessage(std::unique_ptr<RV3XMLTree>, int32_t) override {}
    void ShowTip(int32_t) override {}
    std::vector<uint32_t> attacked;
    std::vector<int32_t>  floatingTexts;
    std::vector<std::array<float, 3>> velocities;
};

// A capture step with a record and a damage goal far off, as the quests link one: it collects
// the damage its target reports.
struct CaptureWatch {
    // The goal of 1000 stays out of reach of the 70 points reported in the test that uses it. The
    // capture points at the record beside it, so a copy of the watch would still point at the
    // first one's record.
    CaptureWatch() {
        capture.hitpoints = 1000.0f;
        capture.data = &record;
    }
    float Damage() const { return record.damage; }
    KVQuestSubTaskCaptureData record;
    KVQuestSubTaskCapture     capture;
};

// A type whose brigades fight: on foot, or on water when asked.
std::unique_ptr<KVBrigadeType> FighterType(bool water = false) {
    return BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f, 0, water ? "<waterunit>true</waterunit>" : "");
}

// A place whose limits, firing rate, turret and nearby regions are plain fields, so a test sets
// them directly instead of building a type. KVWorldObject is a virtual base, which is why this
// most derived class has to construct it by name.
struct SiegePlace : TestHabitation {
    explicit SiegePlace(RV3App* app) : KVWorldObject(app), TestHabitation(app) {}
    uint32_t GetMaxGarrison() const override { return maxGarrison; }
    float GetMaxHitPoints() const override { return maxDefence; }
    float GetFiringRate() const override { return firingRate; }
    const std::vector<KVPathRegion*>& GetNearbyRegions() const override { return regions; }
    KVEntityTurret* GetTurret() const override { return turret; }
    // Writes the hit points straight in, without resetting the damage age or telling the capture
    // watchers as TakeSiegeDamage does.
    void SetDefence(float defence) { m_hitPoints = defence; }
    uint32_t        maxGarrison = 20;
    float           maxDefence  = 100.0f;
    float           firingRate  = 0.0f;
    // Not owned: the turret test lends the address of a local turret.
    KVEntityTurret* turret      = nullptr;
    std::vector<KVPathRegion*> regions;
};

// The missile range of 10 matters to the incoming damage test, where a catapult at distance 12
// still reaches the place and one at 13.5 does not.
std::unique_ptr<KVBrigadeType> CatapultType() {
    return BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f, 0, {}, "<constmissilerange>10</constmissilerange>");
}

class HabitationSiege : public ::testing::Test {
protected:
    // The game takes over the events object, so a raw pointer is kept for the tests to read; the
    // local variable hides the member of the same name, hence the this->. With this tuning a
    // garrison man costs 20 damage, a besieger deals 10 a day and a quiet place regains 5 a day.
    HabitationSiege() {
        host.app.SetEntityManager(&registry);
        auto events = std::make_unique<RecordingEvents>();
        this->events = events.get();
        game.SetWorldEvents(std::move(events));
        KVTuning tuning = game.GetTuning();
        tuning.garrisonUnitHitPoints = 20.0f;
        tuning.siegeDamagePerDay = 10.0f;
        tuning.siegeHealPerDay = 5.0f;
        game.SetTuning(tuning);
        game.SetGamePhase(KVGame::GamePhase::Game);
        place.SetOwnFaction(1);
        plat::crt::srand(1);
    }

    // A brigade of the faction with that many units, in the place when asked.
    TestBrigade& Brigade(uint32_t id, uint32_t units, KVBrigadeType* type, bool inside = true, int32_t faction = 1) {
        TestBrigade& brigade = world.Add(new TestBrigade(app, type, 0), id);
        // The brigade starts with no units, and its men are added one by one as entries without a
        // unit object.
        for (uint32_t i = 0; i < units; ++i) brigade.AddUnitEntry(nullptr, false);
        brigade.SetOwnFaction(faction);
        if (inside) place.AddContained(world.Ref(id));
        return brigade;
    }
    // Sets the stock rather than adding to it, by adding the difference to what is held. Going
    // from 1.0 to 0.45 adds -0.55, so a loop over cases can call it again and again.
    void Supply(float amount) { place.AddCargo(KVCmdObject::kCargoSupplies, amount - place.GetCargo(0)); }

    // A siege line held by dummy 50 with the besiegers in its row, each in position.
    void LaySiege(std::initializer_list<uint32_t> ids, int32_t faction = 2) {
        // The leader has no units and is the one brigade put inside the place. The besiegers stay
        // outside its contents and are reached through the links of the row.
        TestBrigade& leader = world.Add(new TestBrigade(app, dummyType.get(), 0), 50);
        leader.MakeSiegeLeader();
        leader.groupSieging = true;
        leader.SetArrived(true);
        place.AddContained(world.Ref(50));
        KVBrigade* previous = &leader;
        // The first besieger hangs on the leader in direction 2 and later ones on the brigade
        // before them in direction 3, so {10, 11} gives 50 to 10 by 2, then 10 to 11 by 3.
        int32_t dir = 2;
        for (uint32_t id : ids) {
            TestBrigade& b = Brigade(id, 10, fighter.get(), false, faction);
            b.SetArrived(true);
            LinkBrigades(*previous, dir, b);
            previous = &b;
            dir = 3;
        }
    }

    // Declared before the host so that it is destroyed after the app, which holds a pointer to it.
    SiegeRegistry    registry;
    std::unique_ptr<KVBrigadeType> catapults = CatapultType();  // outlives the game's brigades
    TestApp          host;
    KVGame&          game = host.game;
    RV3App*          app = &host.app;
    RecordingEvents* events = nullptr;
    TestWorld        world{game};
    // Built after the world it is added to. Its id of 1 turns up in the error text and in the list
    // of attacked objects.
    SiegePlace&      place = world.Add(new SiegePlace(app), 1);
    std::unique_ptr<KVBrigadeType> fighter = FighterType();
    std::unique_ptr<KVBrigadeType> dummyType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 0.0f);
    std::unique_ptr<KVBrigadeType> generalType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::General, 1.0f);
};

TEST_F(HabitationSiege, DefenceFactorFollowsGarrisonStrengthWhileSupplied) {
    struct Case {
        uint32_t garrison;
        float    supplies, factor;
    };
    // With room for 20, a full garrison gives 0.9 and 30 men give no more. Ten men give 0.675,
    // three quarters of the full value rather than half, so the factor is not linear. Supplies
    // must be above 0.45: exactly 0.45 gives nothing, 0.46 the whole factor.
    for (const Case& c : {Case{10, 1.0f, 0.675f}, Case{20, 1.0f, 0.9f}, Case{30, 1.0f, 0.9f},
                          Case{20, 0.45f, 0.0f}, Case{20, 0.46f, 0.9f}, Case{0, 1.0f, 0.0f}}) {
        SiegePlace other(app);
        world.Add(new TestBrigade(app, fighter.get(), c.garrison), 100);
        other.AddContained(world.Ref(100));
        other.AddCargo(KVCmdObject::kCargoSupplies, c.supplies);
        other.RecountGarrison();
        EXPECT_EQ(other.GetGarrison(), c.garrison);
        EXPECT_NEAR(other.GetDefenceFactor(), c.factor, 1e-5f) << c.garrison << " " << c.supplies;
        // Frees id 100 for the brigade of the next case.
        world.Destroy(100);
    }
}

TEST_F(HabitationSiege, GarrisonCountsFightersOnLandAndWhatTheyCarryLessTheirGenerals) {
    // Of all the men set up here 11 count: the 12 in this brigade less the one general. The 8
    // captives and the 6 on water add nothing.
    TestBrigade& foot = Brigade(2, 11, fighter.get());
    Brigade(3, 1, generalType.get(), false);
    foot.AddContained(world.Ref(3));  // his man joins the 11 ranks
    ASSERT_EQ(foot.GetUnits().size(), 12u);
    Brigade(4, 8, fighter.get()).SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    const auto ships = FighterType(true);
    Brigade(5, 6, ships.get()).onWater = true;
    place.RecountGarrison();
    EXPECT_EQ(place.GetGarrison(), 11u);
}

TEST_F(HabitationSiege, TheGarrisonTurnsDamageAwayFromTheDefenceButNotFromItsLosses) {
    KVTuning tuning = game.GetTuning();
    // At 1000 points a man, the 160 points of damage dealt below kill nobody, so the defence
    // factor stays at 0.9 throughout.
    tuning.garrisonUnitHitPoints = 1000.0f;
    game.SetTuning(tuning);
    Brigade(2, 20, fighter.get());
    Supply(1.0f);
    place.RecountGarrison();
    CaptureWatch watch;
    place.CaptureWatchers().push_back(&watch.capture);
    place.SetDefence(50.0f);
    place.SetDamageAge(7.0f);

    // A full, supplied garrison turns 90 of the 100 points away, so the defence drops from 50 to
    // 40. The siege damage that counts towards killing men still takes the full 100, and the
    // damage age of 7 goes back to 0.
    place.TakeSiegeDamage(100.0f, false);
    EXPECT_NEAR(place.GetHitPoints(), 40.0f, 1e-4f);
    EXPECT_FLOAT_EQ(place.GetSiegeDamage(), 100.0f);
    EXPECT_FLOAT_EQ(place.GetDamageAge(), 0.0f);
    EXPECT_NEAR(watch.Damage(), 10.0f, 1e-4f) << "the damage the defence let through";
    // With true as the second argument the garrison turns nothing away: all 30 points come off the
    // defence, and the watch goes from 10 to 40.
    place.TakeSiegeDamage(30.0f, true);
    EXPECT_NEAR(place.GetHitPoints(), 10.0f, 1e-4f);
    EXPECT_NEAR(watch.Damage(), 40.0f, 1e-4f);
    // Only 10 points of defence are left, so it stops at 0, yet the watcher is told of the full 30
    // and its total reaches 70.
    place.TakeSiegeDamage(30.0f, true);
    EXPECT_FLOAT_EQ(place.GetHitPoints(), 0.0f);
    EXPECT_NEAR(watch.Damage(), 70.0f, 1e-4f);
}

TEST_F(HabitationSiege, EveryUnitOfRawDamageKillsAManOfTheGarrison) {
    TestBrigade& foot = Brigade(2, 5, fighter.get());
    place.RecountGarrison();
    // Marks the place as seen close up, the condition for the floating texts expected below.
    place.MarkDrawn(1);
    // At 20 points a man, 50 points kill two of the five, and the 10 left over stay in the siege
    // damage towards the next man.
    place.TakeSiegeDamage(50.0f, false);
    EXPECT_EQ(foot.GetUnitCount(), 3u);
    EXPECT_EQ(place.GetGarrison(), 3u);
    EXPECT_FLOAT_EQ(place.GetSiegeDamage(), 10.0f);
    EXPECT_TRUE(foot.defeats.empty());
    // A place in close view shows each man lost.
    EXPECT_EQ(events->floatingTexts, (std::vector<int32_t>{896, 896}));
    // Each drifts along the second map axis (the scene's x) and upwards.
    for (const auto& velocity : events->velocities) EXPECT_EQ(velocity, (std::array<float, 3>{0.707f, 0.707f, 0.0f}));
}

TEST_F(HabitationSiege, ABrigadeThatLosesItsLastManIsDefeatedInThePlace) {
    TestBrigade& foot = Brigade(2, 1, fighter.get());
    place.RecountGarrison();
    // The 25 points cover the one man and leave 5. The brigade then has no units, which is what
    // records its defeat.
    place.TakeSiegeDamage(25.0f, false);
    EXPECT_EQ(foot.GetUnitCount(), 0u);
    EXPECT_EQ(foot.defeats, (std::vector<std::pair<int32_t, uint32_t>>{{1, 1}}));
    EXPECT_FLOAT_EQ(place.GetSiegeDamage(), 5.0f);
    EXPECT_TRUE(events->floatingTexts.empty()) << "out of view";
}

TEST_F(HabitationSiege, AGarrisonWithNoBrigadeThatCanLoseAManRaises) {
    // Fighters two deep (aboard a ship a ship carries) count towards the garrison, yet only the
    // place's contents and what they carry are looked at for a man to lose.
    const auto ships = FighterType(true);
    TestBrigade& outer = Brigade(2, 1, ships.get());
    TestBrigade& inner = Brigade(3, 1, ships.get(), false);
    outer.onWater = inner.onWater = true;
    Brigade(4, 4, fighter.get(), false);
    outer.AddContained(world.Ref(3));
    inner.AddContained(world.Ref(4));
    place.RecountGarrison();
    ASSERT_EQ(place.GetGarrison(), 4u);
    // The 30 points are enough for one man, and the count of 4 says there are men to lose, but
    // neither the outer ship nor the inner one has a fighter to give up. The mismatch raises an
    // error instead of being passed over.
    EXPECT_EQ(ThrownMessage([&] { place.TakeSiegeDamage(30.0f, true); }),
              "Error trying to kill garrison unit. Brigade list is empty. (ID: 1, Num Contents: 1, Num Garrison: 4");
}

TEST_F(HabitationSiege, BesiegersInPositionRunTheSiegeAndWearTheDefenceDown) {
    place.SetDefence(100.0f);
    LaySiege({10, 11});
    float lastShot = 0.0f;
    place.UpdateSiege(0.5f, lastShot);
    // Two brigades of 10 at 10 a man and day for half a day, no garrison to turn any away.
    EXPECT_NEAR(place.GetHitPoints(), 0.0f, 1e-4f);
    ASSERT_NE(place.GetRunningCommand(), nullptr);
    EXPECT_EQ(place.GetRunningCommand()->GetCommandKind(), KVEntityCommandType::kSiege);
    KVEntityCommand::VariableData units{}, engineering{};
    ASSERT_TRUE(place.GetRunningCommand()->GetVariable(KVEntityCommandType::kWorkRate, units));
    // The running command carries the number of men at work, two brigades of 10.
    EXPECT_EQ(units.i, 20);
    ASSERT_TRUE(place.GetRunningCommand()->GetVariable(KVEntityCommandType::kWorkBonus, engineering));
    EXPECT_EQ(engineering.i, 0);
    // The hit came half a day ago: too long for the besiegers to take the place.
    EXPECT_TRUE(place.captures.empty());
    // The besiegers' damage set the age to 0 within the same update, and the half day was added
    // after it.
    EXPECT_FLOAT_EQ(place.GetDamageAge(), 0.5f);
}

TEST_F(HabitationSiege, APlaceFallsOnlyJustAfterAHitWithABesiegerFound) {
    struct Case {
        float dt;
        bool  besiegers;
        bool  captured;
    };
    // The age of the hit must be below 0.01 days: 0.005 lets the place fall and 0.01 does not.
    // Without a besieger even a fresh hit on a place with no defence captures nothing.
    for (const Case& c : {Case{0.005f, true, true}, Case{0.01f, true, false}, Case{0.005f, false, false}}) {
        SCOPED_TRACE(c.dt);
        SiegePlace& other = world.Add(new SiegePlace(app), 2);
        other.SetOwnFaction(1);
        other.SetDefence(0.0f);
        if (c.besiegers) {
            TestBrigade& leader = world.Add(new TestBrigade(app, dummyType.get(), 0), 60);
            leader.MakeSiegeLeader();
            leader.groupSieging = true;
            other.AddContained(world.Ref(60));
            TestBrigade& b = world.Add(new TestBrigade(app, fighter.get(), 10), 61);
            b.SetOwnFaction(3);
            b.SetArrived(true);
            LinkBrigades(leader, 2, b);
        }
        // Sets the damage age to 0, so that after UpdateSiege the age equals the dt of the case.
        other.TakeSiegeDamage(1.0f, true);
        float lastShot = 0.0f;
        other.UpdateSiege(c.dt, lastShot);
        EXPECT_EQ(other.captures.size(), c.captured ? 1u : 0u);
        if (c.captured) {
            // The first number is the faction of the besieging brigade, not that of the leader,
            // which was given none here.
            EXPECT_EQ(other.captures.front(), (std::pair<int, int>{3, 0}));
        }
        if (c.besiegers) {
            world.Destroy(61);
            world.Destroy(60);
        }
        world.Destroy(2);
    }
}

TEST_F(HabitationSiege, BeforeRurevuzBesiegersHoldTheirLineWithoutDamage) {
    // Overrides the phase set by the fixture. In the Game phase these 10 men would take 10 points
    // off in a tenth of a day, leaving 90; here the defence stays whole while the siege command
    // still runs.
    game.SetGamePhase(KVGame::GamePhase::Prelude);
    place.SetDefence(100.0f);
    LaySiege({10});
    float lastShot = 0.0f;
    place.UpdateSiege(0.1f, lastShot);
    EXPECT_FLOAT_EQ(place.GetHitPoints(), 100.0f);
    ASSERT_NE(place.GetRunningCommand(), nullptr);
    EXPECT_EQ(place.GetRunningCommand()->GetCommandKind(), KVEntityCommandType::kSiege);
}

TEST_F(HabitationSiege, ARowWithNoOneAbleToFightGivesUpTheSiege) {
    // The row is the leader alone, a brigade without units, so nobody in it can fight. UpdateSiege
    // then has to clear the leader's pending order.
    LaySiege({});
    auto* order = new KVEntityCommand(&registry.Type("Siege"));
    KVBrigade& leader = static_cast<KVBrigade&>(*world.Ref(50));
    leader.SetPendingCommand(order);
    float lastShot = 0.0f;
    place.UpdateSiege(0.1f, lastShot);
    EXPECT_EQ(leader.GetPendingCommand(), nullptr);
}

TEST_F(HabitationSiege, TheDefenceIsRebuiltAfterThreeQuietDaysWithSupplies) {
    struct Case {
        float age, supplies, defence;
    };
    // The age is before this update's 0.5 days are added.
    for (const Case& c : {Case{2.6f, 1.0f, 52.5f}, Case{2.4f, 1.0f, 50.0f}, Case{2.6f, 0.45f, 50.0f}}) {
        place.SetDefence(50.0f);
        place.SetDamageAge(c.age);
        Supply(c.supplies);
        float lastShot = 0.0f;
        place.UpdateSiege(0.5f, lastShot);
        EXPECT_NEAR(place.GetHitPoints(), c.defence, 1e-4f) << c.age << " " << c.supplies;
    }
    // A whole day would add 5 and reach 104, but the defence stops at its maximum of 100.
    place.SetDefence(99.0f);
    place.SetDamageAge(10.0f);
    Supply(1.0f);
    float lastShot = 0.0f;
    place.UpdateSiege(1.0f, lastShot);
    EXPECT_FLOAT_EQ(place.GetHitPoints(), 100.0f);
}

TEST_F(HabitationSiege, TimeSinceDamageStopsAtThirtyDays) {
    // 29.5 plus 2 would be 31.5, which is cut to 30.
    place.SetDamageAge(29.5f);
    float lastShot = 0.0f;
    place.UpdateSiege(2.0f, lastShot);
    EXPECT_FLOAT_EQ(place.GetDamageAge(), 30.0f);
}

TEST_F(HabitationSiege, ThePlayersPlaceUnderFireRaisesTheAlertAndRefreshesItsPanel) {
    place.SetOwnFaction(game.GetPlayerFactionIndex());
    place.Select();
    place.SetDamageAge(0.0f);
    // Cleared after Select, so the bit checked below can come only from UpdateSiege. The check
    // masks out the other bits, which may be set as well.
    host.game.GetSelectionRefresh().SetMask(0);
    float lastShot = 0.0f;
    place.UpdateSiege(0.1f, lastShot);
    EXPECT_EQ(events->attacked, (std::vector<uint32_t>{1}));
    EXPECT_EQ(host.game.GetSelectionRefresh().GetMask() & KVSelectionRefresh::kRefreshStatusIcons,
              KVSelectionRefresh::kRefreshStatusIcons);
}

TEST_F(HabitationSiege, TheTurretShootsAtItsRateFromPreludeOn) {
    // A turret with a target in range; its shot does no damage (the tuning's is 0).
    KVEntityTurret turret(app);
    turret.target = game.AddUnit(std::make_unique<KVEntityUnit>(app));
    place.turret = &turret;
    // Two shots a day means half a day between shots: 0.6 days since the last is enough and 0.4 is
    // not. In ReadyCompanions even 5 days bring no shot.
    place.firingRate = 2.0f;
    SetFrameAge(place, 10.0f);
    const float day = game.GetGameDay();
    struct Case {
        KVGame::GamePhase phase;
        float             since;  // days since the last shot
        bool              shoots;
    };
    for (const Case& c : {Case{KVGame::GamePhase::Game, 0.6f, true}, Case{KVGame::GamePhase::Prelude, 0.6f, true},
                          Case{KVGame::GamePhase::Game, 0.4f, false},
                          Case{KVGame::GamePhase::ReadyCompanions, 5.0f, false}}) {
        game.SetGamePhase(c.phase);
        float lastShot = day - c.since;
        // A step of 0 days leaves the time since the last shot as the case gives it. When the
        // turret fires, lastShot becomes the current day, otherwise it keeps its value.
        place.UpdateSiege(0.0f, lastShot);
        EXPECT_FLOAT_EQ(lastShot, c.shoots ? day : day - c.since) << c.since;
    }
    // A turret that does not shoot (no target) leaves the day of the last shot.
    game.SetGamePhase(KVGame::GamePhase::Game);
    turret.target.Reset();
    float lastShot = day - 1.0f;
    place.UpdateSiege(0.0f, lastShot);
    EXPECT_FLOAT_EQ(lastShot, day - 1.0f);
}

TEST_F(HabitationSiege, IncomingDamageIsWhatTheRowsInPositionAndTheCatapultsInRangeWouldDoADay) {
    LaySiege({10, 11});
    // Brigade 11 is linked but not in position, so only the 10 men of brigade 10 count, at 10 a
    // day each.
    static_cast<TestBrigade&>(*world.Ref(11)).SetArrived(false);
    EXPECT_FLOAT_EQ(place.GetIncomingSiegeDamage(), 100.0f);

    KVTuning tuning = game.GetTuning();
    tuning.catapultSiegeDamage = 0.5f;
    game.SetTuning(tuning);
    KVPathRegion near(nullptr, 1);
    place.regions.push_back(&near);
    // In range (12 of 13), out of range, the place's own, and one carried by another object.
    struct Case {
        uint32_t id;
        float    distance;
        int32_t  faction;
    };
    TestObject& wagon = world.Add(new TestObject(app), 30);
    for (const Case& c : {Case{20, 12.0f, 2}, Case{21, 13.5f, 2}, Case{22, 5.0f, 1}, Case{23, 5.0f, 2}}) {
        // Made as the game makes brigades: the regions list the game's own.
        auto* b = new TestBrigade(app, catapults.get(), TestBrigade::FromType{});
        b->SetID(c.id);
        for (int i = 0; i < 4; ++i) b->AddUnitEntry(nullptr, false);
        b->SetOwnFaction(c.faction);
        b->at = RV3Vector(c.distance, 0.0f);
        // The id is set before the game takes the brigade over, and the wagon then finds number 23
        // by that id.
        near.AddBrigade(game.TrackWorldObject(b));
        if (c.id == 23) wagon.AddContained(game.FindCmdObject(23));
    }
    // Catapult 20 alone adds to the row's 100, and it adds 10. The other three are left out for
    // distance, for their faction and for being carried.
    EXPECT_FLOAT_EQ(place.GetIncomingSiegeDamage(), 110.0f);
}

}  // namespace
