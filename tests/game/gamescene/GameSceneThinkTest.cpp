// The game scene's frame: its profiler sections in order, the news let into
// the log one a second, the world work that ends in the frame it is done
// (dying units, old blood, removed routes), the particle rule, the pause
// light, and the work that moved here from the game's think running once a frame.

#include <gtest/gtest.h>

#include "GameSceneDataFixture.h"
#include "game/routes/KVTradeRoute.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityMissileType.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVBloodDecal.h"
#include "game/world/KVEntityParticleBaseType.h"
#include "game/present/KVNewsTag.h"
#include "rv3/core/RV3Profiler.h"

namespace gamescenetest {
namespace {

// Differs from other news only in using the plain tooltip; the tests need its log state, row and
// dismissal.
struct PlainNews : KVNewsTag {
    explicit PlainNews(RV3EntityGUIWindow* parent) : KVNewsTag(false, false, parent) {}
    KVTagTooltip& GetTooltip() override { return Tooltip(); }
};

// A route whose state the test sets and whose trade it counts.
struct CountingRoute : KVTradeRoute {
    // KVWorldObject is a virtual base and is initialised here, by the most derived class, with the
    // same app as the route.
    explicit CountingRoute(RV3App* app) : KVWorldObject(app), KVTradeRoute(app) {}
    RouteState GetState() const override { return state; }
    bool IsWinterBlocked() const override { return winter; }
    bool IsRecentlyInterrupted() const override { return false; }
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 1.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = RV3Vector(); }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
    void Think() override { ++thinks; }
    // Keeps the days passed in rather than a sum, so a test can tell a call with zero days from no
    // call at all.
    void UpdateFlow(float days) override { rates.push_back(days); }
    void TransferGoods(float days) override { transfers.push_back(days); }
    RouteState         state = RouteState::Active;
    bool               winter = false;
    int                thinks = 0;
    std::vector<float> rates;
    std::vector<float> transfers;
};

struct CountingMissile : KVEntityMissile {
    using KVEntityMissile::KVEntityMissile;
    void Think(float) override { ++(*ticks); }
    // Points at a counter outside the missile, because the game owns the missile once it is added.
    // It must be set before the first Think, which follows it without a null check.
    int* ticks = nullptr;
};

class GameSceneThink : public GameSceneTest {
protected:
    GameSceneThink() {
        // The loader answers with an error text, and an empty one means the data loaded.
        EXPECT_EQ(LoadGameSceneData(), "");
        // No title menu over the scene: its tests are the Init tests'.
        app.arguments = {L"kestrion", L"saved.KestrionSaveGame"};
    }
    // The profiler is one instance for the whole process, so sections recorded by one test would
    // otherwise still be there for the next.
    ~GameSceneThink() override { RV3Profiler::Instance().Reset(); }
};

// Walks depth first and lists a section before its children, leaving out the root's own name: a
// root holding A (with child B) and then C gives A, B, C.
void Flatten(const RV3Profiler::Section& section, std::vector<std::string>& out) {
    for (const RV3Profiler::Section& child : section.children) {
        out.push_back(child.name);
        Flatten(child, out);
    }
}

TEST_F(GameSceneThink, OpensItsSectionsInOrder) {
    KVEntityGameScene& made = AddScene();
    // Dropping what building the scene recorded leaves just the sections of the single Think
    // below.
    RV3Profiler::Instance().Reset();
    RV3Profiler::Instance().SetRecording(true);
    RV3Profiler::Instance().NewFrame();
    made.Think(16.0f);
    std::vector<std::string> names;
    Flatten(RV3Profiler::Instance().Root(), names);
    std::vector<std::string> ours;
    // Other sections are skipped, but order and repeats are kept, so a wanted section opened twice
    // would fail the comparison as surely as one opened out of order.
    for (const std::string& name : names)
        for (const char* wanted : {"KVEntityGameScene::Think", "KVEntityWorldScene::Think", "brigadeupdate",
                                   "citythink", "buildingthink", "particlethink", "fogupdate", "vectormapupdate",
                                   "fogpatches"})
            if (name == wanted) ours.push_back(name);
    EXPECT_EQ(ours, (std::vector<std::string>{"KVEntityGameScene::Think", "KVEntityWorldScene::Think",
                                              "brigadeupdate", "citythink", "buildingthink", "particlethink",
                                              "fogupdate", "vectormapupdate", "fogpatches"}));
}

TEST_F(GameSceneThink, NewsEnterTheLogOneASecondNewestFirst) {
    KVEntityGameScene& made = AddScene();
    // Building the scene may already have played sounds; the final count must hold the news sounds
    // alone.
    sounds.played.clear();
    std::vector<PlainNews*> news;
    for (int i = 0; i < 3; ++i) {
        news.push_back(new PlainNews(&made));
        // The scene's list takes over the tag, and the vector keeps plain pointers for looking at
        // it. The last one pushed is the newest, so news[2] is the first expected in the log.
        made.tags.PushBack(news.back());
    }
    const auto inLog = [&] {
        std::vector<bool> in;
        for (PlainNews* each : news) in.push_back(each->IsInLog());
        return in;
    };
    made.Think(16.0f);
    EXPECT_EQ(inLog(), (std::vector<bool>{false, false, true})) << "the newest, at once: the timer starts high";
    made.Think(900.0f);
    EXPECT_EQ(inLog(), (std::vector<bool>{false, false, true})) << "not a second yet";
    // 900 + 200 = 1100 ms since the last entry passes the second, so news[1] follows. The 1000 ms
    // frame after it is a full second by itself, whatever becomes of the extra 100.
    made.Think(200.0f);
    EXPECT_EQ(inLog(), (std::vector<bool>{false, true, true}));
    made.Think(1000.0f);
    EXPECT_EQ(inLog(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(sounds.played, (std::vector<int32_t>{4, 4, 4})) << "newsneutral with each";
    // The log's rows follow the list's order.
    made.Think(16.0f);
    EXPECT_EQ(news[0]->GetRow(), 0u);
    EXPECT_EQ(news[2]->GetRow(), 2u);
    // A dismissed tag goes in the next frame.
    news[1]->Dismiss();
    // The dismissed tag is destroyed in this frame, so news[1] must not be used from here on.
    made.Think(16.0f);
    EXPECT_EQ(made.tags.Size(), 2u);
}

TEST_F(GameSceneThink, WorldWorkThatIsDoneGoesInTheSameFrame) {
    KVEntityGameScene& made = AddScene();
    game->SetPaused(false);
    game->SetGameDay(20.0f);
    // A dying unit whose death is complete, and one whose unit is gone already.
    auto unit = game->AddUnit(std::make_unique<KVEntityUnit>(&app, nullptr));
    // 1.0 is a completed death, which lets the scene remove the unit from both the dying list and
    // the game's units.
    unit->remains.deathProgress = 1.0f;
    game->AddDyingUnit(unit);
    auto gone = game->AddUnit(std::make_unique<KVEntityUnit>(&app, nullptr));
    game->AddDyingUnit(gone);
    // Erasing the unit leaves its entry in the dying list pointing at nothing; the scene has to
    // drop such an entry without reaching for the unit.
    game->GetUnits().Erase(gone);
    // Blood from 8.5 and from 7 days ago.
    for (float age : {8.5f, 7.0f}) {
        auto decal = std::make_unique<KVBloodDecal>();
        // On day 20 the two decals get creation days 11.5 and 13. The one that remains must be 13,
        // which puts the age limit somewhere from 7 up to 8.5 days.
        decal->createdDay = 20.0f - age;
        game->AddBloodDecal(std::move(decal));
    }
    auto* removed = new CountingRoute(&app);
    // Of the three routes added, this state alone asks for removal, which leaves two.
    removed->state = KVTradeRoute::RouteState::Delete;
    game->AddTradeRoute(removed);
    auto* trading = new CountingRoute(&app);
    game->AddTradeRoute(trading);
    auto* frozen = new CountingRoute(&app);
    frozen->winter = true;
    game->AddTradeRoute(frozen);

    made.Think(100.0f);
    EXPECT_EQ(game->GetUnits().Size(), 0u);
    EXPECT_TRUE(game->GetDyingUnits().empty());
    ASSERT_EQ(game->GetBloodDecals().Size(), 1u);
    EXPECT_FLOAT_EQ(game->GetBloodDecals().Begin()->createdDay, 13.0f);
    EXPECT_EQ(game->GetTradeRoutes().Size(), 2u);
    // The trading route trades by the frame's share of a day; winter holds the other.
    const float days = game->GetFrameTime().gameMs / game->GetTuning().msecInDay;
    // Guards the comparisons below: with a zero share of a day they would not show that any time
    // was traded.
    ASSERT_GT(days, 0.0f);
    EXPECT_EQ(trading->rates, std::vector<float>{days});
    EXPECT_EQ(trading->transfers, std::vector<float>{days});
    EXPECT_TRUE(frozen->rates.empty() && frozen->transfers.empty());
    // Paused time trades nothing.
    game->SetPaused(true);
    made.Think(100.0f);
    // The size is still one, so a paused frame skips the flow update altogether instead of passing
    // it zero days.
    EXPECT_EQ(trading->rates.size(), 1u);
}

// A game loaded from the menu's think clears the world after the scene's
// think filled its render list and before the scene draws it: the entries
// of the old world's objects, whose meshes went with them, must not be drawn.
TEST_F(GameSceneThink, ClearingTheWorldDropsTheDrawablesTheSceneHeldForTheFrame) {
    KVEntityGameScene& made = AddScene();
    ASSERT_EQ(game->GetGameScene(), &made);
    made.Think(16.0f);
    constexpr int32_t kBuildingLayer = 27;
    const KVRenderList::DrawCallback draw = [](void*, RV3EntityMesh*, RV3Shader*, const std::array<float, 3>&) {};
    // An entry added by hand guarantees that the list holds something to drop, whatever the scene
    // itself put there. The callback does nothing and the mesh and shader are null, as nothing is
    // drawn here.
    made.GetRenderList().AddRenderObject(kBuildingLayer, 0, 0, draw, nullptr, nullptr, {0.0f, 0.0f, 0.0f}, 1);
    ASSERT_FALSE(made.GetRenderList().GetLayer(kBuildingLayer).empty());
    game->ClearWorld(true);
    for (int32_t layer = 0; layer < KVRenderList::kLayerCount; ++layer)
        EXPECT_TRUE(made.GetRenderList().GetLayer(layer).empty()) << layer;
}

TEST_F(GameSceneThink, RoutesOffScreenThinkAfterHalfADayWhileFewAreBusy) {
    KVEntityGameScene& made = AddScene();
    game->SetPaused(false);
    auto* busy = new CountingRoute(&app);
    // Building counts as busy and thinks in both frames, whereas Detaching, used for the other
    // route, has to wait for its turn.
    busy->state = KVTradeRoute::RouteState::Building;
    game->AddTradeRoute(busy);
    auto* idle = new CountingRoute(&app);
    idle->state = KVTradeRoute::RouteState::Detaching;
    game->AddTradeRoute(idle);
    made.Think(16.0f);
    EXPECT_EQ(busy->thinks, 1) << "a busy route thinks every frame";
    EXPECT_EQ(idle->thinks, 0);
    // Sets the age past the half day, 0.6 against 0.5, so the next frame lets the idle route think
    // once.
    kvworldtest::SetFrameAge(*idle, 0.6f);
    made.Think(16.0f);
    EXPECT_EQ(idle->thinks, 1);
    EXPECT_EQ(busy->thinks, 2);
}

TEST_F(GameSceneThink, ParticlesShowByTheStrategyMapRule) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    // The class has to be registered before the markup is loaded, since both entities name it as
    // their class.
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityParticleBaseType>::Instance(), "particlebase");
    ASSERT_EQ(testsupport::LoadEntityMarkup(entities,
                                            "<entity><class>particlebase</class><type>mapsmoke</type>"
                                            "<showstrategymap>true</showstrategymap></entity>"
                                            "<entity><class>particlebase</class><type>dust</type></entity>",
                                            &app),
              "");
    KVEntityGameScene& made = AddScene();
    auto* onMap = dynamic_cast<KVEntityParticleBaseType*>(entities.FindEntityType("particlebase", "mapsmoke", kRV3ClassUNKN));
    auto* dust = dynamic_cast<KVEntityParticleBaseType*>(entities.FindEntityType("particlebase", "dust", kRV3ClassUNKN));
    ASSERT_TRUE(onMap && dust);
    // A type that may not show has its particles cleared by the scene's think, so an empty list
    // stands for hidden. The first two cases swap which type is kept; the third lowers the fog
    // alone and loses both.
    const struct Case {
        const char* name;
        float       zoom;  // 10: the 3-D view (blend 0); 100: the strategy map (blend 1)
        float       fog;
        bool        mapKept, dustKept;
    } cases[] = {
        {"3-D view", 10.0f, 1.0f, false, true},
        {"strategy map", 100.0f, 1.0f, true, false},
        {"strategy map, fog faded out", 100.0f, 0.2f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (KVEntityParticleBaseType* type : {onMap, dust}) {
            // Each case starts with exactly one particle per type, otherwise a type emptied in one
            // case would still be empty in the next.
            type->ClearParticles();
            type->Particles().push_back(std::make_unique<RV3Particle>());
        }
        camera->zoom = c.zoom;
        made.SetFogBlend(c.fog);
        made.Think(16.0f);
        EXPECT_EQ(!onMap->Particles().empty(), c.mapKept);
        EXPECT_EQ(!dust->Particles().empty(), c.dustKept);
    }
}

TEST_F(GameSceneThink, ThePauseButtonPulsesWhilePaused) {
    KVEntityGameScene& made = AddScene();
    ASSERT_DOUBLE_EQ(game->GetGameTime().GetRealClock(), 0.0);
    RV3EntityGUIWindow* pause = Item("Pause");
    const struct Step {
        float frameMs;
        float colour;  // at the real clock after the frame: 0.125, 0.25, 0.5 s
    } steps[] = {{125.0f, 0.75f}, {125.0f, 1.0f}, {250.0f, 0.5f}};
    // No SetPaused(true) is needed, as the game starts out paused here. The real clock runs on
    // during the pause and the frames add up to 0.125, 0.25 and 0.5 s, at which the light reads
    // 0.75, 1.0 and 0.5; alpha stays at 1 throughout.
    for (const Step& step : steps) {
        made.Think(step.frameMs);
        SCOPED_TRACE(game->GetGameTime().GetRealClock());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pause->GetColour()[i], step.colour, 1e-5f);
        EXPECT_EQ(pause->GetColour()[3], 1.0f);
    }
    game->SetPaused(false);
    made.Think(125.0f);
    // The clock is now at 0.625 s and the light is back at full colour instead of keeping its last
    // pulse value of 0.5.
    EXPECT_EQ(pause->GetColour()[0], 1.0f);
    // The system's pause lock lights it as the player's pause does.
    game->SetPauseLock(true);
    // The player's pause is still off, so the lock alone brings the pulse back: 0.625 + 0.25 =
    // 0.875 s, where the colour is 0.75 again.
    made.Think(250.0f);
    ASSERT_DOUBLE_EQ(game->GetGameTime().GetRealClock(), 0.875);
    EXPECT_NEAR(pause->GetColour()[0], 0.75f, 1e-5f);
}

TEST_F(GameSceneThink, MissilesTickOnceAFrameInTheScenesFrameOnly) {
    KVEntityGameScene& made = AddScene();
    game->SetPaused(false);
    // The missile keeps using this local type and the local counter, so both must outlive it.
    KVEntityMissileType type(&app, nullptr);
    int ticks = 0;
    auto missile = std::make_unique<CountingMissile>(&app, &type);
    missile->ticks = &ticks;
    game->AddMissile(std::move(missile));
    game->Think(16.0f);
    EXPECT_EQ(ticks, 0) << "the game's own think leaves the missiles to the scene";
    made.Think(16.0f);
    made.Think(16.0f);
    EXPECT_EQ(ticks, 2);
    // Destroys the missile while its type and counter still exist; left to the fixture, it would
    // go after both had left scope.
    game->GetMissiles().Clear();
}

}  // namespace
}  // namespace gamescenetest
