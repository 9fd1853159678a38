// One think of a brigade: stamina, camp progress, the rout rules, pausing, and a group head that
// finds a follower of another faction.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "BrigadeTickTestSupport.h"
#include "FormationTestSupport.h"
#include "../cities/HeardSounds.h"
#include "../session/WorldRun.h"
#include "../world/SilentWorldEvents.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/hud/KVAlertManager.h"
#include "game/nav/KVPathRegion.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTarget.h"
#include "game/world/KVTuning.h"
#include "rv3/sound/RV3SoundManager.h"

#include <cmath>
#include "platform/DebugOutput.h"

namespace {

using kvticktest::TickBrigade;
using kvticktest::TickBrigadeType;
using Subclass = KVBrigadeType::Subclass;
using State = KVBrigade::BrigadeCaptiveState;

// The commands the think makes by name: the rout among them.
struct ThinkRegistry : kvworldtest::CommandRegistry {
    // The choice is made on typeName alone: "rout" is built from this registry's own type,
    // whatever the class name, and other names fall through to the base registry.
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& className, const std::string& typeName,
                                                uint32_t classId) override {
        if (typeName == "rout") {
            rout.AddInstance();
            return rout.CreateInstance();
        }
        return CommandRegistry::CreateEntity(className, typeName, classId);
    }
    kvworldtest::TestCommandType rout{KVEntityCommandType::kRout, "rout"};
};

// The two speeds fix the scale of the stamina cases: 6 is the point where running starts to cost
// and 12 is the full cost, so 9 lies half way, (9 - 6) / (12 - 6) = 0.5.
struct ThinkType : TickBrigadeType {
    explicit ThinkType(Subclass subclass = Subclass::None) : TickBrigadeType(subclass) {
        SetConstant(kWalkSpeed, 6.0f);
        SetConstant(kRunSpeed, 12.0f);
    }
    // Keeps a bare pointer. A test that passes a formation type of its own must put null back
    // before that type goes, since the brigade type is a fixture member and outlives the test
    // body.
    void GiveCampFormation(KVEntityFormationType* type) { m_formations[static_cast<size_t>(FormationKind::Camp)] = type; }
};

// The setters write the brigade's record directly, so a test can start a think from an exact state
// without playing through the commands and fights that would lead to it.
struct ThinkBrigade : TickBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to construct it; the call
    // TickBrigade makes for it is ignored here.
    ThinkBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TickBrigade(app, type) {}
    // The brigade's own answers from its record, not the test kind's.
    bool IsInCombat(float within) const override { return KVBrigade::IsInCombat(within); }
    float GetCombatTimer(int32_t index) const override { return KVBrigade::GetCombatTimer(index); }
    void SetRunningAt(bool running, float speed) {
        m_running = running;
        SetCurrentSpeed(speed);
    }
    void SetStamina(float stamina) { m_stamina = stamina; }
    void SetCachedDay(float day) { m_cachedDay = day; }
    // Sets the number apart from the unit entities: Make gives ten men with no entity behind them,
    // and a test that adds entities has to set the matching count itself.
    void SetUnitCount(uint32_t count) { m_unitCount = count; this->SyncFacts(); }
    float Stamina() const { return m_stamina; }
    bool Running() const { return m_running; }
    void SetCamped(bool camped) { m_orders.camped = camped; }
    void SetCampProgress(float progress) { m_orders.campProgress = progress; }
    float CampProgress() const { return m_orders.campProgress; }
    // The timer tells how long ago the last contact was: 0 is this instant, 0.01 is still contact
    // for the rout rule, 0.05 no longer is, and 10 stands for long past.
    void SetMeleeTimer(float timer) { m_combat.meleeTimer = timer; }
    void SetHitTimer(float timer) { m_combat.brigadeHitTimer = timer; }
    float StatusDay() const { return m_statusDay; }
    float Radius() const { return m_radius; }
    RV3Vector Centre() const { return m_centre; }
    // Records the defeat in place of the inherited handling, so the brigade stays in being and the
    // test can count the calls afterwards.
    void OnDefeated(int32_t kind, const KVCmdObject::Ref&) override { defeats.push_back(kind); }
    std::vector<int32_t> defeats;
};

// Holds one game with the brigade types the cases pick from. Make puts a brigade into the game and
// ThinkAlone steps it. The types have to outlive the brigades that point at them, which is why a
// test with a type local to its body clears the brigade list itself at the end.
class BrigadeThink : public ::testing::Test {
protected:
    BrigadeThink() {
        host.app.SetEntityManager(&registry);
        host.game.DefineSchedulerBins();
        host.game.MakePathRegionGraph();
    }
    // A destructor's body runs before the members are destroyed, so the brigades go while their
    // types and formationType still exist.
    ~BrigadeThink() override { host.game.GetBrigades().Clear(); }

    // Gives a brigade that is ready to think: on the ground region, of faction 1 (the player's in
    // the alert cases), ten men by count and a formation of 4 by 2. The reference holds until the
    // game's brigade list is cleared.
    ThinkBrigade& Make(ThinkType& type) {
        auto& brigade = *new ThinkBrigade(&host.app, &type);  // the game's brigade list owns it
        brigade.region = &ground;
        brigade.SetOwnFaction(1);
        brigade.SetUnitCount(10);
        brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                             std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 4.0f, 2.0f));
        return brigade;
    }
    // One frame of the game's clock over dt days of the calendar, the rest of the world held
    // still: the brigade, stamped before the clock moves, thinks where the scheduler's bins would.
    void ThinkAlone(ThinkBrigade& brigade, float dt) {
        // The hooks capture the one brigade, so brigades left in the list by earlier cases do not
        // think in this frame. Stamping before the clock moves makes the elapsed time dt, even
        // when the test has just jumped the calendar with SetGameDay.
        kvtest::StepHooks hooks;
        hooks.beforeClock = [&] { brigade.StampTime(); };
        hooks.atBrigades = [&] { brigade.Think(); };
        // The frame's length is wanted in milliseconds, so a dt of 0.25 is a quarter of msecInDay.
        // A dt of 0 still runs the think, with no time passed.
        kvtest::Run(host.game, 1, dt * host.game.GetTuning().msecInDay, &hooks, KVFrameStep::kClock);
    }

    // Outlives the brigades' formations.
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvworldtest::TestApp host;
    ThinkRegistry        registry;
    KVPathRegion         ground{nullptr, 1};
    ThinkType            plain;
    ThinkType            trireme{Subclass::Trireme};
    ThinkType            sheep{Subclass::Sheep};
    ThinkType            workers{Subclass::Worker};
    ThinkType            ships;  // on water, given by the test that needs them
};

// Spending grows with the speed above a walk: at 9 it is half of dt, so 0.2 day takes 0.1 and
// leaves 0.5 - 0.1 = 0.4. Rest gives back 0.5 a day, or 0.1 a day while moving or fighting, so the
// same 0.2 day adds 0.1 or only 0.02. The trireme drains even at speed 0, where the walking rule
// would cost nothing.
TEST_F(BrigadeThink, StaminaRunsDownWithSpeedAndComesBackFasterAtRest) {
    struct Case {
        const char* what;
        ThinkType*  type;
        bool        running, moving, fighting;
        float       speed, stamina, dt;
        // Held within 0 and 1: at full run 0.1 - 0.2 stops at 0 and ends the run, and 0.95 + 0.1
        // stops at 1.
        float       staminaAfter;
        bool        runningAfter;
    };
    // The test type has no skills: initiative 0, so a full run costs dt a day.
    const Case cases[] = {
        {"a trireme rows its stamina away", &trireme, true, false, false, 0.0f, 0.5f, 0.375f, 0.0f, false},
        {"at walking speed nothing is spent", &plain, true, false, false, 6.0f, 0.5f, 0.2f, 0.5f, true},
        {"half way to running speed", &plain, true, false, false, 9.0f, 0.5f, 0.2f, 0.4f, true},
        {"running out stops the run", &plain, true, false, false, 12.0f, 0.1f, 0.2f, 0.0f, false},
        {"resting in place", &plain, false, false, false, 0.0f, 0.5f, 0.2f, 0.6f, false},
        {"resting never passes 1", &plain, false, false, false, 0.0f, 0.95f, 0.2f, 1.0f, false},
        {"walking rests slowly", &plain, false, true, false, 0.0f, 0.5f, 0.2f, 0.52f, false},
        {"fighting rests slowly", &plain, false, false, true, 0.0f, 0.5f, 0.2f, 0.52f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThinkBrigade& brigade = Make(*c.type);
        brigade.SetRunningAt(c.running, c.speed);
        brigade.SetStamina(c.stamina);
        brigade.moving = c.moving;
        // A contact this instant puts the brigade in combat, which is what selects the slow rate
        // of rest although it is not moving.
        if (c.fighting) brigade.SetMeleeTimer(0.0f);
        ThinkAlone(brigade, c.dt);
        EXPECT_NEAR(brigade.Stamina(), c.staminaAfter, 1e-5f);
        EXPECT_EQ(brigade.Running(), c.runningAfter);
    }
}

// The progress rises by 5 a day, so 0.1 day adds 0.5, and falls by 0.5 a day, so it takes two
// whole days to reach 0 again.
TEST_F(BrigadeThink, CampProgressFillsInAFifthOfADayAndDrainsInTwo) {
    auto campType = kvformationtest::MakeType<KVEntityFormationType>();
    plain.GiveCampFormation(campType.get());
    ThinkBrigade& brigade = Make(plain);
    brigade.SetCamped(true);
    auto* camp = new KVEntityCommand(&host.registry.Type("Camp"));
    // The target is the brigade's own place, so there is no march to finish first and the progress
    // starts with the first think.
    camp->SetTarget(KVTarget(RV3Vector(0.0f, 0.0f)));  // where it stands
    brigade.SetPendingCommand(camp);
    ThinkAlone(brigade, 0.1f);
    EXPECT_NEAR(brigade.CampProgress(), 0.5f, 1e-5f);
    ThinkAlone(brigade, 0.1f);
    EXPECT_NEAR(brigade.CampProgress(), 1.0f, 1e-5f);
    // One step more than is needed, to show that the progress stops at 1 and does not store up
    // extra time that the draining would have to work off.
    ThinkAlone(brigade, 0.1f);
    EXPECT_NEAR(brigade.CampProgress(), 1.0f, 1e-5f);

    // Only the pending command is taken away; the test leaves the camped flag alone. Losing the
    // command is enough to turn filling into draining.
    brigade.SetPendingCommand(nullptr);
    ThinkAlone(brigade, 1.0f);
    EXPECT_NEAR(brigade.CampProgress(), 0.5f, 1e-5f);
    ThinkAlone(brigade, 1.0f);
    EXPECT_NEAR(brigade.CampProgress(), 0.0f, 1e-5f);
    // campType ends with this test while plain lives on in the fixture, so the pointer must not
    // stay behind.
    plain.GiveCampFormation(nullptr);
}

// A rout needs a recent contact and either broken morale or a brigade that will not stand at all:
// slaves and workers run at full morale. Sheep, rebels, brigades already routing and those inside
// a container are left out even when both conditions hold.
TEST_F(BrigadeThink, ABrokenBrigadeInContactRoutsUnlessItCannot) {
    ships.SetWater(true);
    ThinkBrigade& holder = Make(ships);  // a container for the carried case
    struct Case {
        const char* what;
        ThinkType*  type;
        State       state;
        // The limit for contact lies between the two timers used: 0.01 counts and 0.05 does not.
        // The second case differs from the first in nothing else.
        float       morale, meleeTimer;
        bool        carried, routs;
    };
    const Case cases[] = {
        {"no morale, in contact", &plain, State::Normal, 0.0f, 0.01f, false, true},
        {"no morale, out of contact", &plain, State::Normal, 0.0f, 0.05f, false, false},
        {"morale left", &plain, State::Normal, 0.5f, 0.01f, false, false},
        {"a slave in contact, morale full", &plain, State::Slave, 1.0f, 0.01f, false, true},
        {"workers in contact", &workers, State::Normal, 1.0f, 0.01f, false, true},
        {"sheep never rout", &sheep, State::Normal, 0.0f, 0.01f, false, false},
        {"rebels never rout", &plain, State::Rebel, 0.0f, 0.01f, false, false},
        {"routing already", &plain, State::Routing, 0.0f, 0.01f, false, false},
        {"inside a container", &plain, State::Normal, 0.0f, 0.01f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThinkBrigade& brigade = Make(*c.type);
        brigade.SetCaptive(c.state);
        brigade.SetMorale(c.morale);
        brigade.SetMeleeTimer(c.meleeTimer);
        if (c.carried) holder.AddContained(KVCmdObject::Ref(brigade.Self()));
        // The think's clock: the contact is measured as the think finds it.
        brigade.StampTime();
        // Called directly and not through ThinkAlone, so no frame runs and the timer is judged at
        // the value the case gave it.
        brigade.Think();
        // The whole list is compared, so a second rout or any other command given by the same
        // think fails the case too.
        EXPECT_EQ(brigade.executed, c.routs ? std::vector<std::string>{"rout"} : std::vector<std::string>{});
    }
}

TEST_F(BrigadeThink, WhilePausedOnlyStatusAndBuffsMoveOn) {
    ThinkBrigade& brigade = Make(plain);
    brigade.SetMorale(0.0f);
    brigade.SetMeleeTimer(0.01f);
    brigade.SetRunningAt(true, 12.0f);
    brigade.SetStamina(0.5f);
    host.game.SetGameDay(3.0f);
    host.game.SetPaused(true);
    // The half day asked for must not count: at full running speed it would cost 0.5 and empty the
    // stamina. The status day checked below is exactly 3, so the calendar has not moved either.
    ThinkAlone(brigade, 0.5f);
    EXPECT_TRUE(brigade.executed.empty()) << "no rout while paused";
    EXPECT_FLOAT_EQ(brigade.Stamina(), 0.5f);
    EXPECT_FLOAT_EQ(brigade.StatusDay(), 3.0f) << "the status is brought up to date";

    host.game.SetPaused(false);
    // With no time passed the contact at 0.01 is still fresh. The rout coming now shows that the
    // pause alone held it back and that the paused frame did not wear the contact out.
    ThinkAlone(brigade, 0.0f);
    EXPECT_EQ(brigade.executed, std::vector<std::string>{"rout"});
}

// The in-game menu sets the system pause alone: the world must stand as still under it.
TEST_F(BrigadeThink, TheSystemPauseHoldsTheBrigadeAsTheUserPauseDoes) {
    ThinkBrigade& brigade = Make(plain);
    brigade.SetMorale(0.0f);
    brigade.SetMeleeTimer(0.01f);
    brigade.SetStamina(0.5f);
    host.game.SetPauseLock(true);
    // The user pause is never set in this test, so the lock is all that can stop the rout; morale
    // 0 with a contact at 0.01 would otherwise bring it, as the last step confirms.
    ThinkAlone(brigade, 0.5f);
    EXPECT_TRUE(brigade.executed.empty()) << "no rout under the system pause";

    host.game.SetPauseLock(false);
    ThinkAlone(brigade, 0.0f);
    EXPECT_EQ(brigade.executed, std::vector<std::string>{"rout"});
}

TEST_F(BrigadeThink, AGroupHeadLetsAFollowerOfAnotherFactionGo) {
    ThinkBrigade& head = Make(plain);
    // The head is a dummy that stands for the group, so its own local formation is taken away
    // below and its followers get one in the group slot instead.
    head.SetDummy(true);
    head.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, nullptr);
    ThinkBrigade& own = Make(plain);
    ThinkBrigade& taken = Make(plain);
    // The chain runs head, own, taken: the first follower hangs behind the head and the second
    // beside the first. The one to be let go is therefore not linked to the head directly, and own
    // has to keep its place when its neighbour leaves.
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, own);
    kvworldtest::LinkBrigades(own, KVBrigade::GroupLinkNext, taken);
    for (ThinkBrigade* member : {&own, &taken})
        member->GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget,
                                             std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 4.0f, 2.0f));
    // Lowered once the chain is complete, so the think starts from a settled group and what
    // follows comes from the change of faction alone.
    head.GetGroupLinks().SetLinksChanged(false);
    taken.SetOwnFaction(2);  // changed hands silently, as a capture of kind 3 does

    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    // The first think finds the foreign follower, reports it and lets it go. The second finds
    // nobody to report, which is why exactly one message is expected below.
    ThinkAlone(head, 0.01f);
    ThinkAlone(head, 0.01f);
    const std::vector<std::string> said = plat::CapturedDebugOutput();
    plat::CaptureDebugOutput(false);

    EXPECT_FALSE(taken.IsGrouped(0));
    EXPECT_TRUE(own.IsGrouped(0));
    EXPECT_EQ(own.GetGroupLeader(0), &head);
    ASSERT_EQ(said.size(), 1u) << "said once, at the think that found it";
    // Each pair of brackets opens with the brigade's ID and the faction it has at the time of the
    // think: 2 for the follower, already changed, and 1 for the head.
    EXPECT_EQ(said[0], "Group member (" + std::to_string(taken.GetID()) + ", 2, helpertest) is not controlled by the "
                       "same faction as leader (" + std::to_string(head.GetID()) + ", 1).\n");
    for (ThinkBrigade* member : {&own, &taken}) member->GetGroupLinks().Reset();
}

// Three men standing idle near the listener are heard as the brigade's idle sound; a brigade the
// fog hides from the player is not heard at all, so no sound betrays it.
TEST_F(BrigadeThink, TheUnitPassSoundsItsIdleMenUnlessTheBrigadeIsHidden) {
    host.app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
    kvcitytest::HeardSounds heard;
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "seen");
        // One recorder serves both rounds, so the sound of the seen brigade has to be dropped
        // before the hidden one is tried.
        heard.played.clear();
        ThinkBrigade& brigade = Make(plain);
        brigade.Stand(RV3Vector(3.0f, 4.0f), RV3Vector(0.0f, 1.0f));
        brigade.Units().clear();
        for (int i = 0; i < 3; ++i) brigade.AddCachedUnit(std::make_unique<KVEntityUnit>(&host.app)).position = RV3Vector(3.0f, 4.0f);
        // Replaces the ten men of Make, so that the count agrees with the three entities just
        // added.
        brigade.SetUnitCount(3);
        brigade.SetFogFlags(hidden, true);
        brigade.UpdateUnits();
        // The level is the number of men heard idling, so three men give 3. They share a single
        // sound played for the brigade, not one for each man.
        EXPECT_EQ(hidden ? 0.0f : 3.0f, brigade.GetSoundLevel(0));
        EXPECT_EQ(hidden ? 0u : 1u, heard.played.size());
        for (const kvcitytest::HeardSounds::Played& played : heard.played) {
            EXPECT_EQ(0, played.soundClass);
            EXPECT_EQ(&brigade, played.object);
        }
    }
    // The brigades go before the units, and both while the recorder of this test still exists.
    host.game.GetBrigades().Clear();
    host.game.GetUnits().Clear();
}

TEST_F(BrigadeThink, TheUnitPassOfABrigadeWithoutUnitEntities) {
    // Not cached: the centre is where it stands and the radius is its formation's half diagonal.
    ThinkBrigade& uncached = Make(plain);
    uncached.Stand(RV3Vector(3.0f, 4.0f), RV3Vector(0.0f, 1.0f));
    uncached.UpdateUnits();
    // The formation from Make is 4 by 2, so half its sides are 2 and 1 and the half diagonal is
    // the root of 5, about 2.236.
    EXPECT_FLOAT_EQ(uncached.Radius(), std::sqrt(2.0f * 2.0f + 1.0f * 1.0f));
    EXPECT_FLOAT_EQ(uncached.Centre().x, 3.0f);
    EXPECT_FLOAT_EQ(uncached.Centre().y, 4.0f);

    // With no units left: defeated, but a caravan only once a unit was lost in the pass.
    struct Case {
        ThinkType* type;
        int        defeats;
    };
    ThinkType caravan{Subclass::Caravan};
    for (const Case& c : {Case{&plain, 1}, Case{&caravan, 0}}) {
        ThinkBrigade& empty = Make(*c.type);
        empty.SetUnitCount(0);
        // Both brigades come into the pass with no men, so none is lost during it. That defeats
        // the plain one once and leaves the caravan alone.
        empty.UpdateUnits();
        EXPECT_EQ(static_cast<int>(empty.defeats.size()), c.defeats);
    }
    // The caravan type is local to this test, so its brigade has to go before it does.
    host.game.GetBrigades().Clear();
}

}  // namespace

namespace {

TEST_F(BrigadeThink, TheChecksRunTheUpkeepTheSupplySharingAndTheFlankingButNotWhilePaused) {
    ThinkBrigade& brigade = Make(plain);
    host.game.SetGamePhase(KVGame::GamePhase::Game);
    // The tuning is copied, changed and set back whole, so the other values stay as the game had
    // them.
    KVTuning tuning = host.game.GetTuning();
    tuning.unitSupplyConsumption = 2.0f;
    host.game.SetTuning(tuning);
    brigade.AddCargo(KVCmdObject::kCargoSupplies, 50.0f);
    host.game.SetGameDay(2.0f);
    host.game.SetPaused(true);
    ThinkAlone(brigade, 0.25f);
    EXPECT_TRUE(brigade.upkeepDays.empty());
    EXPECT_FLOAT_EQ(50.0f, brigade.GetCargo(KVCmdObject::kCargoSupplies));

    host.game.SetPaused(false);
    ThinkAlone(brigade, 0.25f);
    // A single entry of 0.25 shows that the paused quarter day is not charged later; had it been
    // carried over, the list would show 0.5 or a second entry.
    EXPECT_EQ(std::vector<float>{0.25f}, brigade.upkeepDays);
    const float upkeep = brigade.GetUpkeep() * 0.25f;
    // Without this the next check would also pass with an upkeep of 0, when nothing is paid at
    // all.
    EXPECT_GT(upkeep, 0.0f);
    EXPECT_NEAR(50.0f - upkeep, brigade.GetCargo(KVCmdObject::kCargoSupplies), 1e-4f) << "the upkeep is paid";
    EXPECT_FLOAT_EQ(host.game.GetGameDay(), brigade.GetFlankDay()) << "the flanking was worked out";
}

}  // namespace

namespace {

// The lights the think raises, by object ID.
struct ThinkAlerts : KVAlertManager {
    void AlertUnitAttacked(KVCmdObject& object) override { attacked.push_back(object.GetID()); }
    void AlertUnitVisible(KVCmdObject& object) override { sighted.push_back(object.GetID()); }
    std::vector<uint32_t> attacked, sighted;
};

// Sight is tested on brigades of faction 2 and contact on the player's own, so no case expects
// both lights. An enemy is seen when fog of war is off; with it on and nothing explored, the same
// brigade raises nothing.
TEST_F(BrigadeThink, AnEnemyInSightRaisesTheEnemyLightAndThePlayersBrigadeInContactTheAttackLight) {
    ThinkAlerts alerts;
    host.game.SetAlertManager(&alerts);
    struct Case {
        const char* what;
        int32_t     faction;
        bool        fogOfWar, fighting;
        bool        sighted, attacked;
    };
    const Case cases[] = {
        {"an enemy in sight (no fog of war)", 2, false, false, true, false},
        {"an enemy under the fog (no patch explored)", 2, true, false, false, false},
        {"the player's brigade in contact", 1, true, true, false, true},
        {"the player's brigade at rest", 1, true, false, false, false},
    };
    uint32_t id = 700;
    for (const Case& c : cases) {
        alerts.attacked.clear();
        alerts.sighted.clear();
        ThinkBrigade& brigade = Make(plain);
        brigade.SetID(id++);
        brigade.SetOwnFaction(c.faction);
        // The faction and the fog setting change after the brigade is made, so what is known of
        // its visibility has to be worked out again by the think.
        brigade.MarkVisibilityDirty();
        brigade.SetMeleeTimer(c.fighting ? 0.01f : 10.0f);
        host.game.EditTuning().fogOfWar = c.fogOfWar;
        ThinkAlone(brigade, 0.0f);
        EXPECT_EQ(alerts.sighted.size(), c.sighted ? 1u : 0u) << c.what;
        EXPECT_EQ(alerts.attacked.size(), c.attacked ? 1u : 0u) << c.what;
    }
    // The manager is local to the test and the game holds only its address, so it is taken out
    // before it goes.
    host.game.SetAlertManager(nullptr);
}

// The think's looks round the brigade come at their intervals, and the highlight under the
// pointer rises with the frames' real time.
TEST_F(BrigadeThink, TheThinkTakesItsLooksAtTheirIntervalsAndTheHighlightFollowsThePointer) {
    ThinkBrigade& brigade = Make(plain);
    host.game.SetGameDay(150.0f);
    brigade.SetHover();
    ThinkAlone(brigade, 0.05f);
    EXPECT_FLOAT_EQ(host.game.GetGameDay(), brigade.GetThreatScanDay()) << "the first scan is due at once";
    EXPECT_GT(brigade.GetHoverFade(), 0.0f);
    const float scanned = brigade.GetThreatScanDay();
    // Only 0.05 day has passed since the scan. The next step brings it to 0.05 + 0.06 = 0.11, past
    // the interval of 0.1, and the scan day moves on to the current day.
    ThinkAlone(brigade, 0.05f);
    EXPECT_FLOAT_EQ(scanned, brigade.GetThreatScanDay()) << "not again within 0.1 day";
    ThinkAlone(brigade, 0.06f);
    EXPECT_FLOAT_EQ(host.game.GetGameDay(), brigade.GetThreatScanDay());
    host.game.GetBrigades().Clear();
}

// Men on the map that nothing has needed for 3 days are given up by the think.
TEST_F(BrigadeThink, TheThinkGivesUpMenUnneededForThreeDays) {
    ThinkBrigade& brigade = Make(plain);
    host.game.SetGameDay(150.0f);
    // The flag and the day are set by hand, with no unit entities made, because the rule looks at
    // how long ago the men were last needed.
    brigade.SetFlags(brigade.GetFlags() | KVBrigade::kFlagUnitsCached);
    brigade.SetCachedDay(150.0f);
    ThinkAlone(brigade, 0.05f);
    EXPECT_TRUE(brigade.AreUnitsCached()) << "just cached";
    // Four days after the cached day, so the limit of three is passed; the earlier think, at 0.05
    // day, was well inside it.
    host.game.SetGameDay(154.0f);
    ThinkAlone(brigade, 0.05f);
    EXPECT_FALSE(brigade.AreUnitsCached());
    host.game.GetBrigades().Clear();
}

// A type whose brigades fight, so the unit pass decides their stance.
struct ArmedType : ThinkType {
    // The damage is also what makes a brigade count as a fighter in the marker test further down.
    ArmedType() { SetConstant(kMeleeDamagePerDay, 5.0f); }
};

// Puts the process-wide override back whatever the test's outcome.
struct StanceOverride {
    explicit StanceOverride(int32_t mode) { KVBrigade::SetStanceOverride(mode); }
    ~StanceOverride() { KVBrigade::SetStanceOverride(0); }
};

TEST_F(BrigadeThink, TheStanceOverrideDecidesTheStanceAtTheNextUnitPass) {
    ArmedType armed;
    struct Case {
        const char* what;
        // 0 leaves the choice to the contact, 1 forces the combat stance and 2 forbids it, even
        // for a brigade just hit.
        int32_t     mode;
        bool        inContact;  // hit just now
        bool        combatStance;
    };
    const Case cases[] = {
        {"none, no enemy", 0, false, false},   {"none, in contact", 0, true, true},
        {"combat, no enemy", 1, false, true},  {"combat, in contact", 1, true, true},
        {"never, in contact", 2, true, false}, {"never, no enemy", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThinkBrigade& brigade = Make(armed);
        brigade.SetHitTimer(c.inContact ? 0.0f : 10.0f);
        // Has to be in place before the unit pass, which is where the stance is decided. It lives
        // for one round of the loop, so the mode is back at 0 before the next brigade is made.
        StanceOverride mode(c.mode);
        brigade.UpdateUnits();
        // Naming the class calls KVBrigade's own answer and goes past any override in the test
        // kinds.
        EXPECT_EQ(brigade.KVBrigade::HasCombatStance(), c.combatStance);
    }
    host.game.GetBrigades().Clear();  // before their type goes
}

}  // namespace

namespace {

// A game with its interface open, so that what the player sees of the map is kept up.
struct SceneEvents : kvtest::SilentWorldEvents {
    bool HasGameScene() const override { return true; }
};

// The markers over a brigade on the map tell a fighter from a slave; the think brings them up to
// date while the player sees them, and leaves them be while he does not.
TEST_F(BrigadeThink, TheMarkersOverABrigadeInViewFollowWhatItHasBecome) {
    host.game.SetWorldEvents(std::make_unique<SceneEvents>());
    ArmedType armed;
    struct Case {
        const char* what;
        int         detail;  // 0: not drawn
        bool        discovered;
        bool        follows;
    };
    const Case cases[] = {
        {"close up", 1, true, true},
        {"on the strategy map", 2, true, true},
        {"out of view", 0, true, false},
        {"undiscovered", 1, false, false},
    };
    // The second slot counts the brigade as a fighter and the third as a slave. Becoming a slave
    // must move the 1 from one to the other.
    const std::array<uint32_t, 3> fighter{0, 1, 0}, other{0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThinkBrigade& brigade = Make(armed);
        brigade.CountContents();
        // Fixes the starting point: the cases that expect no change would prove nothing if the
        // counts did not begin as a fighter's.
        ASSERT_EQ(fighter, brigade.GetContentCounts());
        // Another's brigade under the fog of war, with no patch explored, stays undiscovered.
        brigade.SetOwnFaction(2);
        host.game.EditTuning().fogOfWar = !c.discovered;
        brigade.MarkVisibilityDirty();
        if (c.detail) brigade.MarkDrawn(c.detail);
        // Done after the first count, so the markers are out of date when the think starts, and
        // only a recount in the think can bring them up to date.
        brigade.SetCaptiveState(State::Slave);
        ThinkAlone(brigade, 0.01f);
        EXPECT_EQ(c.follows ? other : fighter, brigade.GetContentCounts());
    }
    host.game.GetBrigades().Clear();
}

}  // namespace
