/*
 * Drives buildings through their life in a small game: rising and falling by work, capture,
 * burning, letting a brigade out, and the sound of work in progress. One number, the stage, holds
 * how far a building stands: 0 is ruins, a value between 0 and 1 a site, and the type's stage
 * count a whole building. The fixture sets up three factions, with the player at index 1, and a
 * scene whose log some tests read. Its Add places a RecordingBuilding at a given stage and
 * faction; the tests then call it directly and compare its state, notices and tips.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "BuildingTestCommands.h"
#include "HeardSounds.h"
#include "PlainBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/world/KVTuning.h"
#include "platform/CrtRand.h"

namespace {

using namespace kvworldtest;

// A building type of that many stages and construction man-days.
struct StagedType : KVEntityBuildingType {
    // The man-days are the price of one stage, not of the whole building: with 10, work of 5
    // raises a building by 0.5. The number of entries in m_stages is the highest stage a building
    // of this type can reach.
    StagedType(int32_t stages, float mandays) : KVEntityBuildingType(nullptr, nullptr) {
        for (int32_t k = 0; k < stages; ++k) m_stages.push_back(std::make_unique<KVBuildingStage>());
        m_constants[kConstructManDays] = mandays;
    }
    // The tests construct their buildings themselves and pass this type in, so nothing is made
    // through it.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    void SetCaptureDays(float days) { m_constants[kCaptureDays] = days; }
};

// Records the notices it makes (kind and agent) and the tips it asks for.
struct RecordingBuilding : PlainBuilding {
    // KVWorldObject is a virtual base, which C++ leaves to the most derived class to initialise;
    // whatever PlainBuilding passes to it is ignored here, so app has to be given again.
    RecordingBuilding(RV3App* app, KVEntityBuildingType* type, int kind = -1)
        : KVWorldObject(app), PlainBuilding(app, type), kind(kind) {}
    // The extra kind comes on top of the kinds KVEntityBuilding answers to, so one class can pass
    // for a mine, a fort or an outpost.
    bool IsKindOf(int code) const override { return code == kind || KVEntityBuilding::IsKindOf(code); }
    // Hands the output tree back as it came and keeps the message number, so a test can compare
    // the notices as a plain list in the order they were made.
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t message, KVCmdObject* agent) override {
        messages.push_back(message);
        return output;
    }
    // Const like the method it overrides, which is why tips has to be mutable.
    void ShowTip(int32_t topic) const override { tips.push_back(topic); }
    int                          kind;
    std::vector<int>             messages;
    mutable std::vector<int32_t> tips;
};

// A brigade that a test sends out of a container and lets finish leaving it.
struct LeavingBrigade : TestBrigade {
    using TestBrigade::TestBrigade;
    // Gives the brigade a fresh exit record naming the container it leaves. A second call replaces
    // the first record, so a test can turn the same brigade from one building to another.
    void Leave(const KVCmdObject::Ref& from) {
        m_orders.containerExit = std::make_unique<ContainerExit>();
        m_orders.containerExit->container = from;
    }
    void FinishLeaving() { m_orders.containerExit.reset(); }
};

// The order of the members matters: C++ destroys them in reverse, so the types and buffs at the
// top outlive the game and the world that use them. game and app refer into host and must be
// declared after it.
class BuildingTest : public ::testing::Test {
protected:
    // Factions are numbered in the order they are added, so "neutral" is 0, "athens" 1 and
    // "sparta" 2. The tests pass these numbers as owners, and 1 is the player's.
    BuildingTest() {
        for (const char* name : {"neutral", "athens", "sparta"}) {
            types.push_back(std::make_unique<TestFactionType>(name));
            factions.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        game.SetGameScene(&scene);
        // The tuning is changed in a local copy, so the factor takes effect only when the copy is
        // set back. With 2, each man-day of destruction counts double.
        KVTuning tuning = game.GetTuning();
        tuning.destructMult = 2.0f;
        game.SetTuning(tuning);
    }
    // The scene is declared after host and so is destroyed before the game; clearing the pointer
    // first keeps the game from holding a scene that is gone.
    ~BuildingTest() override { game.SetGameScene(nullptr); }

    // A new building starts whole, so its stage has to be set here even for ruins. The ids count
    // up from 10 and must stay below 90 and 91, which one test gives to its brigades.
    RecordingBuilding& Add(float stage, int32_t faction, int kind = -1) {
        auto& building = world.Add(new RecordingBuilding(app, &type, kind), nextId++);
        building.SetConstructionStage(stage);
        building.SetOwnFaction(faction);
        return building;
    }

    std::vector<std::unique_ptr<TestFactionType>> types;  // outlive the game's factions
    StagedType                                    type{4, 10.0f};  // outlives the buildings
    // The building's own buffs, which its tick gives (they outlive the buildings too).
    TestBuffType ruined{KVEntityBuff::kRuined, 0.0f};
    TestBuffType truce{KVEntityBuff::kTruce, 0.0f};
    TestBuffType aiControl{KVEntityBuff::kAIControl, 0.0f};
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 0.0f);
    TestApp                                       host;
    KVGame&                                       game = host.game;
    RV3App*                                       app = &host.app;
    std::vector<TestFaction*>                     factions;  // owned by the game
    TestWorld                                     world{game};
    TestGameScene                                 scene;
    uint32_t                                      nextId = 10;
};

TEST_F(BuildingTest, ANewBuildingIsWholeAndDrawsThreeNumbersInOrder) {
    StagedType none(0, 10.0f);
    EXPECT_FLOAT_EQ(RecordingBuilding(app, &none).GetConstructionStage(), 1.0f) << "no stage records";
    // Seeding twice with 7 repeats one sequence: the test draws from it first, then the building
    // does. The seed must come after the unnamed building above, whose constructor draws numbers
    // too.
    plat::crt::srand(7);
    const float phase = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
    const float timer = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f * 2000.0f;
    // The comma operator drops the third number and keeps the fourth, which is the next one due
    // once the building has taken its three.
    const int   after = (plat::crt::rand(), plat::crt::rand());
    plat::crt::srand(7);
    RecordingBuilding building(app, &type);
    EXPECT_FLOAT_EQ(building.GetRandomPhase(), phase);
    EXPECT_FLOAT_EQ(building.GetEffectTimer(), timer);
    EXPECT_EQ(plat::crt::rand(), after) << "the third draw is taken too";
    EXPECT_FLOAT_EQ(building.GetConstructionStage(), 4.0f);
    EXPECT_FLOAT_EQ(building.GetEntranceDir().x, 1.0f);
}

// Ruins, the site, each stage, the whole building: the notices go to the
// involved player only, and the log gets them.
TEST_F(BuildingTest, ConstructionRisesFromRuinsThroughEachStage) {
    RecordingBuilding& own = Add(0.0f, 1);
    // Work of 5 at 10 man-days a stage lifts the ruins to 0.5. Leaving 0 is what brings the start
    // notice and makes the owner's faction recount.
    own.ApplyProgress(5.0f, true, nullptr);
    EXPECT_FLOAT_EQ(own.GetConstructionStage(), 0.5f);
    EXPECT_TRUE(own.IsUnderConstruction());
    EXPECT_EQ(own.messages, std::vector<int>{KVEntityBuilding::kMsgConstructionStarted});
    EXPECT_EQ(factions[1]->recounts, 1);
    // Each further 10 man-days add exactly one stage. Only a stage below 1 counts as under
    // construction, so 1.5 no longer does.
    for (float expected : {1.5f, 2.5f, 3.5f}) {
        own.ApplyProgress(10.0f, true, nullptr);
        EXPECT_FLOAT_EQ(own.GetConstructionStage(), expected);
        EXPECT_FALSE(own.IsUnderConstruction());
    }
    // 3.5 plus a full stage would be 4.5, but the stage stops at the type's count of 4, and
    // reaching it brings the completion notice.
    own.ApplyProgress(10.0f, true, nullptr);
    EXPECT_FLOAT_EQ(own.GetConstructionStage(), 4.0f);
    EXPECT_EQ(own.messages.back(), KVEntityBuilding::kMsgConstructionCompleted);
    const std::size_t notices = own.messages.size();
    own.ApplyProgress(10.0f, true, nullptr);
    EXPECT_EQ(own.messages.size(), notices) << "a whole building takes no more work";
    // One entry for the start and one for the completion. The count is taken before the second
    // building can add its own.
    EXPECT_EQ(scene.log.size(), 2u);

    RecordingBuilding& foreign = Add(0.0f, 2);
    foreign.ApplyProgress(5.0f, true, nullptr);
    EXPECT_TRUE(foreign.messages.empty()) << "not the player's";
    // The owner is still 2; only the captor is now the player. The stage goes back to 0 because
    // the start notice comes only when work lifts a building out of ruins.
    foreign.SetCaptorFaction(1);
    foreign.SetConstructionStage(0.0f);
    foreign.ApplyProgress(5.0f, true, nullptr);
    EXPECT_EQ(foreign.messages, std::vector<int>{KVEntityBuilding::kMsgConstructionStarted}) << "the captor is involved";
}

TEST_F(BuildingTest, CompletingAMineOrAFortShowsItsTip) {
    // From 3.5, one stage's worth of work completes each of these buildings in a single call. The
    // kind picks the tip and the owner decides whether there is one: a fort of faction 2 completes
    // without it.
    RecordingBuilding& mine = Add(3.5f, 1, KVWorldObject::kTypeMine);
    mine.ApplyProgress(10.0f, true, nullptr);
    EXPECT_EQ(mine.tips, std::vector<int32_t>{KVEntityBuilding::kTipMines});
    RecordingBuilding& fort = Add(3.5f, 1, KVWorldObject::kTypeFort);
    fort.ApplyProgress(10.0f, true, nullptr);
    EXPECT_EQ(fort.tips, std::vector<int32_t>{KVEntityBuilding::kTipForts});
    RecordingBuilding& enemyFort = Add(3.5f, 2, KVWorldObject::kTypeFort);
    enemyFort.ApplyProgress(10.0f, true, nullptr);
    EXPECT_TRUE(enemyFort.tips.empty());
}

TEST_F(BuildingTest, DestructionByTheOwnSideDismantlesAndByAnotherDestroys) {
    // These two serve as the agents that do the work. They differ in their faction, and whether
    // that matches the target's decides between dismantling and destroying.
    RecordingBuilding& agentOwn = Add(1.0f, 1);
    RecordingBuilding& agentOther = Add(1.0f, 2);
    RecordingBuilding& first = Add(1.0f, 1);
    // 2.5 man-days doubled are 5, half of the 10 that a stage costs, so 1.0 falls to 0.5. No
    // notice is due until the stage reaches 0.
    first.ApplyProgress(2.5f, false, &agentOwn);
    EXPECT_FLOAT_EQ(first.GetConstructionStage(), 0.5f) << "the globals' destruct factor of 2";
    EXPECT_TRUE(first.messages.empty());
    // 5 man-days doubled are worth a whole stage, more than the 0.5 left, and the stage stops at
    // 0.
    first.ApplyProgress(5.0f, false, &agentOwn);
    EXPECT_FLOAT_EQ(first.GetConstructionStage(), 0.0f);
    EXPECT_EQ(first.messages, std::vector<int>{KVEntityBuilding::kMsgDismantled});

    RecordingBuilding& second = Add(1.0f, 1);
    // This is worth ten stages against the one that stands, so a single call brings the building
    // down to ruins, with one notice.
    second.ApplyProgress(50.0f, false, &agentOther);
    EXPECT_EQ(second.messages, std::vector<int>{KVEntityBuilding::kMsgDestroyed});
    ASSERT_FALSE(scene.log.empty());
    EXPECT_EQ(scene.log.back().sound, KVEntityBuilding::kLogLoss);
    second.ApplyProgress(5.0f, false, &agentOther);
    EXPECT_EQ(second.messages.size(), 1u) << "ruins take no destruct work";
}

TEST_F(BuildingTest, CaptureModesAndTheirNotices) {
    // Each row gives the owner before, the owner after, the capture mode, and the notices and
    // stage expected. Modes 0 and 2 lift a ruin to 0.01; mode 3 leaves it at 0 and makes no
    // notice.
    struct Case {
        int32_t from, to, mode;
        std::vector<int> messages;
        float stage;
    } cases[] = {
        {2, 1, 0, {KVEntityBuilding::kMsgCaptured}, 0.01f},
        {1, 2, 0, {KVEntityBuilding::kMsgLost}, 0.01f},
        {1, 0, 2, {KVEntityBuilding::kMsgAbandoned}, 0.01f},
        {2, 1, 3, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordingBuilding& ruin = Add(0.0f, c.from);
        // Fire and fresh damage are put on first so that their reset can be seen. The age jumps to
        // 100, far above the 0.2 days under which the fire would rise again.
        ruin.SetBurnLevels(0.5f, 0.5f);
        ruin.SetDamageAge(0.1f);
        ruin.Capture(c.to, c.mode);
        EXPECT_EQ(ruin.GetFactionIndex(), c.to);
        EXPECT_EQ(ruin.messages, c.messages);
        EXPECT_FLOAT_EQ(ruin.GetConstructionStage(), c.stage) << "a captured ruin is no longer ruins";
        EXPECT_FLOAT_EQ(ruin.GetActiveBurnLevel(), 0.0f);
        EXPECT_FLOAT_EQ(ruin.GetDamageAge(), 100.0f);
    }
    // The step of 0.01 is not kept for ruins: a mine standing at 1.0 comes out at 1.01.
    RecordingBuilding& mine = Add(1.0f, 2, KVWorldObject::kTypeMine);
    mine.Capture(1, 0);
    EXPECT_FLOAT_EQ(mine.GetConstructionStage(), 1.01f);

    RecordingBuilding& own = Add(2.0f, 1);
    // Capturing for the faction that already owns the building throws, and it must do so before
    // anything changes: the owner stays and no notice is made.
    EXPECT_EQ(ThrownMessage([&] { own.Capture(1, 0); }),
              "Cannot capture a building that is already controlled. " + std::to_string(own.GetID()) + ", 1");
    EXPECT_EQ(own.GetOwnFactionIndex(), 1);
    EXPECT_TRUE(own.messages.empty());
}

TEST_F(BuildingTest, ACapturedBuildingHandsItsContentsOver) {
    RecordingBuilding& fort = Add(1.0f, 2);
    // Both brigades go into the fort; one is marked as siege leader, the other as dummy, and these
    // marks decide what becomes of them when the fort passes to faction 0.
    TestBrigade& line = world.Add(new TestBrigade(app, brigadeType.get()), 90);
    line.MakeSiegeLeader();
    TestBrigade& stray = world.Add(new TestBrigade(app, brigadeType.get()), 91);
    stray.SetDummy(true);
    for (uint32_t id : {90u, 91u}) fort.AddContained(world.Ref(id));
    fort.Capture(0, 0);
    // The siege line stays with the place; a dummy without one leaves play.
    ASSERT_EQ(fort.GetContents().size(), 1u);
    EXPECT_EQ(fort.GetContents().front().Get(), &line);
    EXPECT_TRUE(stray.IsPendingRemoval());
}

// The fire rises while the damage is under 0.2 days old and falls once it is
// more than 1.5 days old; between, both levels stay.
TEST_F(BuildingTest, BurningRisesAfterDamageAndFallsLater) {
    RecordingBuilding& building = Add(1.0f, 1);
    building.SetDamageAge(0.0f);
    building.UpdateBurning(0.15f);
    EXPECT_FLOAT_EQ(building.GetActiveBurnLevel(), 0.01f);
    EXPECT_FLOAT_EQ(building.GetBurnLevel(), 0.01f);
    // An age of 1.0 lies between the two limits, so the step that has just brought both levels to
    // 0.01 now changes neither.
    building.SetDamageAge(1.0f);
    building.UpdateBurning(0.15f);
    EXPECT_FLOAT_EQ(building.GetActiveBurnLevel(), 0.01f);
    // Different starting values keep the two levels apart, and one step does not lower them by the
    // same amount.
    building.SetBurnLevels(0.5f, 0.6f);
    building.SetDamageAge(1.6f);
    building.UpdateBurning(0.3f);
    EXPECT_FLOAT_EQ(building.GetActiveBurnLevel(), 0.5f);
    EXPECT_FLOAT_EQ(building.GetBurnLevel(), 0.47f);
    // A step this long would carry both levels below zero, so they have to stop there.
    building.UpdateBurning(30.0f);
    EXPECT_FLOAT_EQ(building.GetActiveBurnLevel(), 0.0f);
    EXPECT_FLOAT_EQ(building.GetBurnLevel(), 0.0f);
}

TEST_F(BuildingTest, TheDefaultEntranceLiesOneUnitAlongMinusX) {
    RecordingBuilding& building = Add(1.0f, 1);
    // From a building at (5, 6) the entrance comes to (4, 6), facing (-1, 0). It is worked out
    // only in RecomputeEntrance; a new building's direction starts with x at 1.
    building.SetPlacement(5.0f, 6.0f, 0.0f, 0.0f);
    building.RecomputeEntrance();
    EXPECT_NEAR(building.GetEntrancePoint().x, 4.0f, 1e-5f);
    EXPECT_NEAR(building.GetEntrancePoint().y, 6.0f, 1e-5f);
    EXPECT_NEAR(building.GetEntranceDir().x, -1.0f, 1e-5f);
    EXPECT_NEAR(building.GetEntranceDir().y, 0.0f, 1e-5f);
    EXPECT_EQ(building.GetPathRegion(), nullptr) << "this session has no regions";
}

TEST_F(BuildingTest, AnExitIsInUseOnlyWhileItsBrigadeIsLeavingThisBuilding) {
    RecordingBuilding& building = Add(1.0f, 1);
    RecordingBuilding& other = Add(1.0f, 1);
    EXPECT_FALSE(building.IsExitInUse()) << "no exit brigade";
    auto* brigade = new LeavingBrigade(app, brigadeType.get());
    const KVEntityBuilding::BrigadeRef tracked = game.AddBrigade(brigade);
    // Two things must agree for the exit to be in use: the building tracks the brigade, and the
    // brigade's exit record names this building.
    building.SetExit(tracked);
    brigade->Leave(world.Ref(building.GetID()));
    EXPECT_TRUE(building.IsExitInUse());
    brigade->Leave(world.Ref(other.GetID()));
    EXPECT_FALSE(building.IsExitInUse()) << "leaving another container";
    // The question asked just before has a side effect: finding the brigade on its way out of
    // another container, the building dropped it. Coming back to this building therefore no longer
    // counts.
    brigade->Leave(world.Ref(building.GetID()));
    EXPECT_FALSE(building.IsExitInUse()) << "the building forgot the brigade that had left it";

    RV3Vector at, direction;
    // offset and index start at values the call has to replace, so 0.75 and 0 show that both were
    // written.
    float offset = 0.0f;
    int32_t index = -1;
    building.SetPlacement(2.0f, 3.0f, 0.0f, 0.0f);
    building.RecomputeEntrance();
    EXPECT_EQ(building.GetExitPosition(at, direction, offset, index), 1);
    EXPECT_EQ(at, building.GetEntrancePoint());
    EXPECT_EQ(direction, building.GetEntranceDir());
    EXPECT_FLOAT_EQ(offset, 0.75f);
    EXPECT_EQ(index, 0);
}

TEST_F(BuildingTest, AStageOutsideTheTypesStagesIsRefusedOnTheTick) {
    // Setting a stage of -1 goes through without complaint; the range is checked in Think, whose
    // message gives the stage with two decimals and the type's stage count.
    RecordingBuilding& building = Add(-1.0f, 1);
    EXPECT_EQ(ThrownMessage([&] { building.Think(); }),
              "Building (ID:" + std::to_string(building.GetID()) +
                  ") stage (-1.00) is outside of range of defined stages (4).");
}

// Construction work on a building within hearing starts its construction sound, with an outpost's
// layers or a building's; a building out of hearing or without work in hand is silent.
TEST_F(BuildingTest, WorkOnABuildingInHearingPlaysTheConstructionSound) {
    kvcitytest::HeardSounds sounds;
    kvbuildingtest::CommandType construct(app, KVEntityCommandType::kConstruct);
    // Draw states 1 and 2 both count as within hearing and 0 does not. The kind picks the flags:
    // 0x1000 for an outpost, 0x800 for the plain building.
    const struct {
        int      kind;
        int      drawState;
        bool     working;
        uint32_t flags;  // 0: no sound
    } cases[] = {{-1, 2, true, 0x800}, {KVWorldObject::kTypeOutpost, 1, true, 0x1000}, {-1, 0, true, 0},
                 {-1, 2, false, 0}};
    for (const auto& c : cases) {
        RecordingBuilding& building = Add(2.5f, 1, c.kind);
        building.SetDrawState(c.drawState);
        auto* work = new KVEntityCommand(&construct);
        // Whether work is in hand is judged by the day of its last progress: the current game day
        // counts, one day earlier does not.
        work->SetLastProgressDay(c.working ? game.GetGameDay() : game.GetGameDay() - 1.0f);
        building.SetRunningCommand(work);
        // The list is shared by all rows, so it is emptied right before the tick and then holds
        // only what this Think started.
        sounds.played.clear();
        building.Think();
        if (c.flags == 0) {
            EXPECT_TRUE(sounds.played.empty()) << "kind " << c.kind << ", draw state " << c.drawState;
        } else {
            ASSERT_EQ(sounds.played.size(), 1u) << "kind " << c.kind;
            EXPECT_EQ(sounds.played[0].soundClass, 49);
            EXPECT_EQ(sounds.played[0].object, &building);
            EXPECT_EQ(sounds.played[0].flags, c.flags);
        }
        // The building lives on in the fixture's world, while construct ends with this test, so
        // the command that points to it is taken off first.
        building.SetRunningCommand(nullptr);
    }
}

}  // namespace

// The capture command's work: a ruin is taken at once, a building under
// construction or standing takes its type's capture days.
TEST_F(BuildingTest, RuinsAreTakenAtOnceAndOtherStagesTakeTheTypesCaptureDays) {
    StagedType capturable(4, 10.0f);
    capturable.SetCaptureDays(1.5f);
    // The height of the building makes no difference once it is out of ruins: 0.5, 1.0 and 3.0 all
    // cost the full 1.5, while a ruin costs 0.01 whatever the type says.
    const struct {
        float stage;
        float work;
    } cases[] = {{0.0f, 0.01f}, {0.5f, 1.5f}, {1.0f, 1.5f}, {3.0f, 1.5f}};
    for (const auto& c : cases) {
        KVEntityBuilding building(app, &capturable);
        building.SetConstructionStage(c.stage);
        EXPECT_FLOAT_EQ(building.GetCaptureWork(), c.work) << "stage " << c.stage;
    }
}
