// The tutorial's later steps as a player meets them: the farm's and the
// cities' trade routes, building on a named site, and answering an alert by
// pausing and attacking. Each test plays the player with the game's own
// operations (selection, routes, orders, the pause, the clock) and reads the
// caption line, the camera and the answers.

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "BrigadeCommandFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVEntityOutpost.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/hud/KVAlertManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/routes/KVTradeRoute.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "game/session/KVFrameStep.h"
#include "game/session/KVGame.h"
#include "game/world/KVTuning.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "rv3/core/RV3Language.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/xml/RV3XMLTree.h"
#include "rv3/types/RV3SznErrors.h"

namespace {

using scriptstest::Raised;
using Subclass = KVBrigadeType::Subclass;
// Int copies of the three answers, because Frame() returns an int and the tests compare whole
// std::vector<int> runs of answers.
constexpr int kStepDone = RV3ScriptCommand::kDone;
constexpr int kStepBlocked = RV3ScriptCommand::kBlocked;
constexpr int kStepFailed = RV3ScriptCommand::kFailed;

// The command map (BrigadeCommandFixture.h) with a part for each city (701 of Abdera, 711 of
// Delos), a farm (310), an outpost site (340) and, inserted by the fixture, a mine (320), which
// maps cannot hold yet.
kvtest::SessionSpec TutorialTaskSpec() {
    // Starts from the command map's session and replaces two things in it: the map's bytes, and
    // the hook that runs before the map is read, which gains the building classes used here.
    kvtest::SessionSpec spec = brigadecommandstest::CommandMapSpec();
    spec.mapBytes = mapgametest::MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
        contents.buildings = savedsession::SessionBuildings();
        contents.buildings.push_back(savedsession::SessionFortRecord());
        contents.cities = savedsession::SessionCities();
        contents.raidNodes = {savedsession::SessionRaidNode()};
        // A city's part takes the ID after the city's own: 700 gives 701 and 710 gives 711. The
        // cities' route lesson needs such a part, since a route is kept by a building and not by
        // the city.
        for (uint32_t k = 0; k < 2; ++k) {
            KVMapFile::City& city = contents.cities[k];
            mapgametest::AddHall(city, city.objectId + 1, 1.0f);
        }
        mapgametest::AddBuildings(contents, {{"farm", "ttsfarm", 310, 2, {178.56f, 86.4f}},
                                             {"outpost", "ttsoutpost", 340, 9, {167.04f, 109.44f}}});
    });
    // The earlier hook is copied out before it is overwritten, and the new one captures it by
    // value because this local is gone when the spec is returned. Without the call to it, the
    // command map's own classes would be missing.
    const auto commandClasses = spec.beforeMap;
    spec.beforeMap = [commandClasses](RV3App& app) {
        commandClasses(app);
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        // Classes come before definitions, since each definition below names its class.
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFarmType>::Instance(), "farm");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityMineType>::Instance(), "mine");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityOutpostType>::Instance(), "outpost");
        // The mine has two building stages where the farm and the outpost have one. The tests
        // below match this: a mine counts as built past 1.01, an outpost at 0.02.
        brigadecommandstest::LoadDefinitions(
            app, "<entities>"
                 "<entity><class>farm</class><type>ttsfarm</type><buildingstage></buildingstage></entity>"
                 "<entity><class>mine</class><type>ttsmine</type><buildingstage></buildingstage>"
                 "<buildingstage></buildingstage></entity>"
                 "<entity><class>outpost</class><type>ttsoutpost</type><buildingstage></buildingstage></entity>"
                 "</entities>");
    };
    return spec;
}

// A caption as the caption line holds it: the entry's name and whether the prefix leads it.
struct TtsCaption {
    std::string name;
    bool        prefixed = false;
    // Equality covers the prefix too, so the right caption with the wrong prefix fails a test.
    bool operator==(const TtsCaption&) const = default;
};

// gtest prints a failed comparison through this, giving the caption's name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const TtsCaption& caption) {
    return out << caption.name << (caption.prefixed ? " (prefixed)" : "");
}

// The tutorial's objects on the map: Aldessa (700) and Elmara (710) of the player's faction,
// "Elmara Farm" (310), the sites "fortsite" (520), "minesite" (320), "outpostsite" (340) and
// "hallsite" (500, a plain building); brigades are added by the tests.
class scriptTutorialTasks : public brigadecommandstest::BrigadeCommandTest {
protected:
    // Puts the map into the state the lessons start from: a camera, the mine, the script tags the
    // lessons look objects up by, and the player's ownership and sight of them. A test that wants
    // a refusal takes one of these away again.
    scriptTutorialTasks() : BrigadeCommandTest(TutorialTaskSpec()) {
        if (!game().GetCameraLogic()) game().SetCameraLogic(std::make_unique<CameraLogic>(&game(), &game()));
        // The mine is made through the entity manager from the definition loaded by the spec. The
        // unique_ptr lets go only after the cast has succeeded; had it failed, the object would be
        // destroyed at the end of the constructor.
        std::unique_ptr<RV3EntityBase> made =
            host.GetEntityManager()->CreateEntity("mine", "ttsmine", KVEntityMineType::kClassId);
        if (auto* mine = dynamic_cast<KVEntityMine*>(made.get())) {
            made.release();
            // The ID is given before the insertion, and the tag loop below then finds the mine as
            // 320.
            mine->SetID(320);
            game().GetBuildings().Insert(mine);
        }
        const struct {
            uint32_t    id;
            const char* tag;
        } tags[] = {{310, "Elmara Farm"}, {520, "fortsite"}, {320, "minesite"}, {340, "outpostsite"}, {500, "hallsite"}};
        for (const auto& tag : tags) {
            KVEntityBuilding& building = Building(tag.id);
            building.SetScriptTag(tag.tag);
            building.SetOwnFaction(1);
            // These flags make the object count as discovered. With (false, false) the building
            // lesson answers that the site is undiscovered.
            building.SetFogFlags(false, true);
        }
        for (uint32_t id : {700u, 710u}) {
            City(id).SetOwnFaction(1);
            City(id).SetFogFlags(false, true);
        }
        City(700).SetScriptTag("Aldessa");
        City(710).SetScriptTag("Elmara");
    }

    // Precondition: the ID is on the map, because the result is dereferenced without a check. The
    // same holds for City().
    KVEntityBuilding& Building(uint32_t id) { return *game().GetBuildings().FindById(id).Get(); }
    KVCity& City(uint32_t id) { return *game().GetCities().FindById(id).Get(); }
    CameraLogic& Camera() { return *scene->GetCameraLogic(); }

    // The step's line read, and a script for it to run in.
    void Begin(const std::wstring& line) {
        // A test may begin several lessons in turn. The assignment destroys the step before, and
        // with it that step's timers, so each lesson counts its time from zero.
        step = CreateCommand(line);
        script = CreateScript(L"");
    }
    // One frame of that much real time, as the script manager hands it to a waiting step: the
    // frame time and the game's time, which stands still while the game is paused.
    int Frame(float realMs = 33.0f) {
        // The world is stepped first, so that the game time handed to the step belongs to this
        // very frame: realMs while the game runs, nothing while it is paused.
        game().StepWorld(KVFrameStep::ClockOnly(realMs));
        return step->Execute(realMs, game().GetFrameTime().gameMs, script);
    }
    // The answers of frames of that much real time until one is not Blocked, at most `limit`.
    std::vector<int> FramesUntilAnswered(float realMs, int limit = 20) {
        // Runs at least one frame and keeps the final answer in the list. A list that ends in
        // Blocked therefore means that the limit was reached, which some tests use on purpose to
        // show that a step goes on waiting.
        std::vector<int> answers;
        do answers.push_back(Frame(realMs));
        while (answers.back() == kStepBlocked && static_cast<int>(answers.size()) < limit);
        return answers;
    }

    // The caption manager holds an index, not a name, so the name is found by trying kCaptionNames
    // against the language table. Index 0 means no caption.
    TtsCaption Shown() {
        const KVCaptionManager& captions = scene->GetCaptionManager();
        if (captions.lastIndex == 0) return {"<none>", captions.lastTrailer};
        const RV3Language& table = GetLanguage(kLanguageKV);
        for (const char* name : kCaptionNames)
            if (table.GetIndex(name) == static_cast<uint32_t>(captions.lastIndex)) return {name, captions.lastTrailer};
        // A caption that is not listed in kCaptionNames ends here and fails the comparison with
        // its number, so a lesson's new caption has to be added to that list.
        return {"<entry " + std::to_string(captions.lastIndex) + ">", captions.lastTrailer};
    }
    // Whether a tracking began since the last look. Each new tracking is a new action, which
    // starts active; the look marks it inactive, which nothing here reads (the camera is not
    // updated), so a later tracking start is told apart from the one left running.
    bool TrackingStarted() {
        // The look uses the sign up: a second call without a new tracking in between answers
        // false. A start that a test did not look for stays pending and is reported by a later
        // call, even several frames on.
        CameraLogic::Action* track = Camera().GetAction(CameraLogic::kSlotTrack);
        if (!track || !track->IsActive()) return false;
        track->SetActive(false);
        return true;
    }
    // The IDs of the objects the camera tracks, and whether it turns with them; empty when none.
    std::vector<uint32_t> Tracked(bool* heading = nullptr) {
        // A target that has gone is listed as 0, so the list keeps its length and order. Without a
        // tracking, heading is left as the caller set it, which is why the tests preset it to the
        // opposite of what they expect.
        std::vector<uint32_t> ids;
        const auto* track = dynamic_cast<const CameraLogic::ActionTrack*>(Camera().GetAction(CameraLogic::kSlotTrack));
        if (!track) return ids;
        for (const KVCmdObject::Ref& target : track->GetTargets()) ids.push_back(target.IsValid() ? target->GetID() : 0u);
        if (heading) *heading = track->FollowsHeading();
        return ids;
    }
    // The lock is an action in the camera's disable slot, separate from the tracking itself, so a
    // test that cares about both has to look at both.
    bool PlayerLocked() { return Camera().GetAction(CameraLogic::kSlotDisable) != nullptr; }

    // Adds a brigade of the player's faction unless told otherwise, with IDs counting up from
    // 66000, well above those of the map's objects named here. It is a TestBrigade, which the
    // static_casts in the tests rely on. Zero units gives a brigade without men.
    KVBrigade* AddBrigade(const std::string& tag, KVBrigadeType& type, uint32_t units = 4, int32_t faction = 1) {
        auto ref = game().AddBrigade(new kvworldtest::TestBrigade(&host, &type, units));
        ref->SetID(nextBrigadeId++);
        ref->SetScriptTag(tag);
        ref->SetOwnFaction(faction);
        return ref.Get();
    }
    void Select(std::initializer_list<KVCmdObject*> objects) {
        std::list<KVGame::CmdObjectRef> refs;
        for (KVCmdObject* object : objects) {
            KVGame::CmdObjectRef ref;
            object->GetTrackedSelf(ref);
            refs.push_back(ref);
        }
        // Cleared first, so that the selection is exactly these objects and nothing from an
        // earlier step of the test.
        game().GetSelection().ClearSelection();
        game().GetSelection().SetSelection(refs, false, false);
    }
    // A route between the objects of those IDs, kept by the building as its own route.
    KVTradeRoute* Route(KVEntityBuilding& keeper, uint32_t from, uint32_t to) {
        // The game is given the route and hands back the reference that the building keeps. A
        // second call for the same building replaces the route it keeps, which is how the farm's
        // lesson turns from the wrong route to the right one.
        auto* route = new KVTradeRoute(&host);
        const auto ref = game().AddTradeRoute(route);
        route->SetStartObjId(from);
        route->SetEndObjId(to);
        keeper.SetTradeRoute(ref);
        return route;
    }

    static constexpr const char* kCaptionNames[] = {
        "TutorialCaptionAlertLights",        "TutorialCaptionAttackUnit",
        "TutorialCaptionCityTradeRoutes",    "TutorialCaptionConnectElmaraAldessa",
        "TutorialCaptionConnectFarmElmara",  "TutorialCaptionDetachRoute",
        "TutorialCaptionFarmTradeRoutes",    "TutorialCaptionNextVisibleEnemy",
        "TutorialCaptionPausing",            "TutorialCaptionQuickselect",
        "TutorialCaptionSelectAldessa",      "TutorialCaptionSelectCompanions",
        "TutorialCaptionSelectCompanionsContainer", "TutorialCaptionSelectContainer",
        "TutorialCaptionSelectFarm",         "TutorialCaptionSelectRoute",
        "TutorialCaptionUnpauseCompanions",  "TutorialConstructCapture",
        "TutorialConstructCircleMenu",       "TutorialConstructDoneFort",
        "TutorialConstructDoneMine",         "TutorialConstructDoneOutpost",
        "TutorialConstructDoneWalls",        "TutorialConstructLowCash",
        "TutorialConstructNotBuilders",      "TutorialConstructRightClick",
        "TutorialConstructSelectUnits",      "TutorialConstructUndiscovered",
        "TutorialConstructUnitMoving"};

    // The four subclasses tell builders from others: workers, slaves and plain soldiers may build,
    // while a general in the selection spoils it.
    std::unique_ptr<KVBrigadeType> soldiers = kvworldtest::BrigadeTypeOf(Subclass::None, 1.0f);
    std::unique_ptr<KVBrigadeType> workers = kvworldtest::BrigadeTypeOf(Subclass::Worker, 0.0f);
    std::unique_ptr<KVBrigadeType> slaves = kvworldtest::BrigadeTypeOf(Subclass::Slave, 0.0f);
    std::unique_ptr<KVBrigadeType> generals = kvworldtest::BrigadeTypeOf(Subclass::General, 1.0f);
    kvworldtest::TestCommandType      attackType{KVEntityCommandType::kAttack, "attack"};
    kvworldtest::TestCommandType      constructType{KVEntityCommandType::kConstruct, "construct"};
    // Owned by the test and not by a script, so a step lives on after it answers Done and its last
    // caption can still be read.
    std::unique_ptr<RV3ScriptCommand> step;
    RV3Script*                        script = nullptr;
    uint32_t                          nextBrigadeId = 66000;
};

// ---- The farm's route -----------------------------------------------------------------------

TEST_F(scriptTutorialTasks, TheFarmsRouteLessonLeadsFromTheFarmToARouteEndingAtElmara) {
    Begin(L"tutorialtraderoutefarm");
    KVEntityBuilding& farm = Building(310);

    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionSelectFarm", true}));
    EXPECT_TRUE(TrackingStarted());
    // Preset to true, so the check for false proves that the tracking was found and read. One
    // object is shown without turning; a pair, as below, turns the camera with it.
    bool heading = true;
    EXPECT_EQ(Tracked(&heading), std::vector<uint32_t>{310});
    EXPECT_FALSE(heading);
    EXPECT_TRUE(PlayerLocked());
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_FALSE(TrackingStarted()) << "the same focus tracks on";

    Select({&farm});
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionConnectFarmElmara", true}));
    EXPECT_TRUE(TrackingStarted());
    EXPECT_EQ(Tracked(&heading), (std::vector<uint32_t>{310, 710}));
    EXPECT_TRUE(heading);

    // A route that leads elsewhere: the farm is shown again until the route is taken away.
    KVTradeRoute* astray = Route(farm, 310, 700);
    // About 132 ms of frame time have passed by now (four frames of 33), well inside the prefix's
    // five seconds, so the missing prefix belongs to this caption and not to the clock.
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionSelectRoute", false}));
    EXPECT_TRUE(TrackingStarted());
    EXPECT_EQ(Tracked(), std::vector<uint32_t>{310});
    astray->Select();
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionDetachRoute", false}));
    // The selected route changes the caption but not the focus: the farm is still the object
    // shown, so the tracking runs on.
    EXPECT_FALSE(TrackingStarted());

    // The route to Elmara: the camera is the player's again, and the lesson ends once more than
    // 10 seconds of real time have passed, though the game is paused.
    Route(farm, 310, 710);
    // Paused so that the game's clock adds nothing. If the lesson counted game time, the frames
    // below would run to the limit of 20.
    game().SetPaused(true);
    // The frame that first sees the route counts as zero, so the four frames stand at 0, 4, 8 and
    // 12 seconds, and 12 is the first above 10.
    EXPECT_EQ(FramesUntilAnswered(4000.0f), (std::vector<int>{kStepBlocked, kStepBlocked, kStepBlocked, kStepDone}));
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionFarmTradeRoutes", false}));
    EXPECT_TRUE(Tracked().empty());
    EXPECT_FALSE(PlayerLocked());
}

// ---- The cities' route ----------------------------------------------------------------------

TEST_F(scriptTutorialTasks, TheCitiesRouteLessonShowsAldessaThenBothCitiesAndEndsOnTheirRoute) {
    Begin(L"tutorialtraderoutealdessa");
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionSelectAldessa", true}));
    EXPECT_TRUE(TrackingStarted());
    EXPECT_EQ(Tracked(), std::vector<uint32_t>{700});

    Select({&City(700)});
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionConnectElmaraAldessa", true}));
    EXPECT_TRUE(TrackingStarted());
    bool heading = false;
    EXPECT_EQ(Tracked(&heading), (std::vector<uint32_t>{700, 710}));
    EXPECT_TRUE(heading);

    // The prefix leads the captions for the first 5 seconds of frame time only.
    EXPECT_EQ(Frame(5000.0f), kStepBlocked);
    // The two frames before and this one make 5066 ms, past the five seconds, so the same caption
    // comes back without its prefix. The focus has not changed and no new tracking begins.
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionConnectElmaraAldessa", false}));
    EXPECT_FALSE(TrackingStarted());

    // Elmara's market keeps the route to Aldessa.
    ASSERT_FALSE(City(710).GetBuildingParts().empty());
    // The route is kept by one of Elmara's building parts but names the city's own ID as its
    // start, so the lesson has to look through the parts to find it.
    Route(*City(710).GetBuildingParts().front().Get(), 710, 700);
    // Counted from the frame that sees the route: 0, 6 and 12 seconds, the last being more than
    // 10.
    EXPECT_EQ(FramesUntilAnswered(6000.0f), (std::vector<int>{kStepBlocked, kStepBlocked, kStepDone}));
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionCityTradeRoutes", false}));
    EXPECT_TRUE(Tracked().empty());
}

TEST_F(scriptTutorialTasks, ARouteLessonEndsAtOnceWhenAnEndIsNotThePlayersAndFailsWhenOneIsMissing) {
    // Each case changes one thing, either an owner or a tag. Losing an object ends the lesson as
    // done, because there is nothing left to teach; a missing object is a failure of the script.
    struct Case {
        const char*    what;
        const wchar_t* line;
        uint32_t       lost;        // given to another faction; 0 for none
        const char*    untagged;    // the tag taken away; null for none
        int            answer;
    } cases[] = {
        {"the farm lost", L"tutorialtraderoutefarm", 310, nullptr, kStepDone},
        {"Elmara lost to the farm's lesson", L"tutorialtraderoutefarm", 710, nullptr, kStepDone},
        {"Elmara lost to the cities' lesson", L"tutorialtraderoutealdessa", 710, nullptr, kStepDone},
        {"Aldessa lost", L"tutorialtraderoutealdessa", 700, nullptr, kStepDone},
        {"no farm", L"tutorialtraderoutefarm", 0, "Elmara Farm", kStepFailed},
        {"no Elmara", L"tutorialtraderoutefarm", 0, "Elmara", kStepFailed},
        {"no Aldessa", L"tutorialtraderoutealdessa", 0, "Aldessa", kStepFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(c.line);
        // A first blocked frame shows that the lesson was waiting, so the answer of the next one
        // comes from the change alone. That frame lasts 33 ms, which rules out a timer.
        EXPECT_EQ(Frame(), kStepBlocked);
        KVCmdObject* changed = nullptr;
        if (c.lost) changed = game().FindCmdObject(c.lost).Get();
        if (c.untagged) changed = game().FindCmdObjectByName(c.untagged).Get();
        ASSERT_NE(changed, nullptr);
        // The object is looked up before its tag goes, and the tag is kept, because the cases
        // share one map and the next one needs both the name and the owner back.
        const std::string tag = changed->GetScriptTag();
        if (c.lost) changed->SetOwnFaction(2);
        if (c.untagged) changed->SetScriptTag("gone");
        EXPECT_EQ(Frame(), c.answer);
        changed->SetOwnFaction(1);
        changed->SetScriptTag(tag);
    }
}

// ---- Building -------------------------------------------------------------------------------

TEST_F(scriptTutorialTasks, ABuiltSiteNamesItsKindAndEndsTheLessonAfterTenSeconds) {
    struct Case {
        const char* target;
        float       stage;  // the walls of a city
        const char* caption;
    } cases[] = {
        {"Aldessa", 0.02f, "TutorialConstructDoneWalls"},
        {"fortsite", 0.02f, "TutorialConstructDoneFort"},
        {"minesite", 1.02f, "TutorialConstructDoneMine"},
        {"outpostsite", 0.02f, "TutorialConstructDoneOutpost"},
        {"hallsite", 0.02f, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        scene->GetCaptionManager().ClearCaption();
        KVCmdObject* site = game().FindCmdObjectByName(c.target).Get();
        ASSERT_NE(site, nullptr);
        // A city is built by its walls and a building by its construction stage, so the casts
        // decide which of the two values is set.
        auto* city = dynamic_cast<KVCity*>(site);
        auto* building = dynamic_cast<KVEntityBuilding*>(site);
        if (city) city->SetWalls(c.stage);
        if (building) building->SetConstructionStage(c.stage);
        Begin(L"tutorialconstruct " + ToWide(c.target));
        // Already built on the first frame, which counts as zero: 0, 4, 8 and 12 seconds. The
        // plain building has no caption of its own but takes the same time to end.
        EXPECT_EQ(FramesUntilAnswered(4000.0f), (std::vector<int>{kStepBlocked, kStepBlocked, kStepBlocked, kStepDone}));
        EXPECT_EQ(Shown(), (TtsCaption{c.caption, false}));
        if (city) city->SetWalls(0.0f);
        if (building) building->SetConstructionStage(0.0f);
    }
}

TEST_F(scriptTutorialTasks, ASiteCountsAsBuiltOnlyPastItsKindsThreshold) {
    // With fit builders selected, an unbuilt site moves straight on to how to give the order. That
    // caption, in place of a "done" one, is the sign that the site did not count as built.
    KVBrigade* crew = AddBrigade("crew", *workers);
    Select({crew});
    struct Case {
        const char* target;
        float       stage;
        const char* caption;
    } cases[] = {
        {"Aldessa", 0.01f, "TutorialConstructCircleMenu"},
        {"fortsite", 0.01f, "TutorialConstructRightClick"},
        {"minesite", 1.01f, "TutorialConstructRightClick"},
        {"minesite", 0.5f, "TutorialConstructRightClick"},
        {"hallsite", 0.011f, "<none>"},
    };
    // The thresholds are strict: exactly 0.01, or 1.01 for the mine, is not built. A mine at 0.5
    // is far past 0.01 and still unbuilt, so its own threshold applies. The plain building at
    // 0.011 is just past its threshold, which shows as no caption instead of the right-click one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " at " + std::to_string(c.stage));
        scene->GetCaptionManager().ClearCaption();
        KVCmdObject* site = game().FindCmdObjectByName(c.target).Get();
        if (auto* city = dynamic_cast<KVCity*>(site)) city->SetWalls(c.stage);
        if (auto* building = dynamic_cast<KVEntityBuilding*>(site)) building->SetConstructionStage(c.stage);
        Begin(L"tutorialconstruct " + ToWide(c.target));
        EXPECT_EQ(Frame(), kStepBlocked);
        // Without a caption the prefix flag has no meaning, so the name alone is compared.
        if (std::string(c.caption) == "<none>")
            EXPECT_EQ(Shown().name, "<none>");
        else
            EXPECT_EQ(Shown(), (TtsCaption{c.caption, true}));
    }
}

TEST_F(scriptTutorialTasks, ASiteThePlayerCannotBuildOnIsShownForFiveSecondsInAll) {
    // The timer is the step's, shared by the three reasons: an undiscovered city that turns
    // out to be foreign ends the lesson five seconds after it was first seen undiscovered.
    City(700).SetFogFlags(false, false);
    Begin(L"tutorialconstruct Aldessa");
    EXPECT_EQ(Frame(2000.0f), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialConstructUndiscovered", false}));
    EXPECT_EQ(Frame(2000.0f), kStepBlocked);
    City(700).SetFogFlags(false, true);
    City(700).SetOwnFaction(2);
    // The shared timer stands at 4 seconds here and at 6 on the next frame, which ends the lesson.
    // Had the new reason started its own count, the next frame would stand at 2 and still be
    // blocked.
    EXPECT_EQ(Frame(2000.0f), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialConstructCapture", false}));
    EXPECT_EQ(Frame(2000.0f), kStepDone);
    EXPECT_TRUE(Tracked().empty()) << "a refusal leaves the camera alone";

    // An outpost costs its daily gold; whole gold counts (3.9 asks for 3).
    KVTuning tuning = game().GetTuning();
    tuning.outpostCostPerDay = 3.9f;
    game().SetTuning(tuning);
    auto& player = dynamic_cast<kvworldtest::TestFaction&>(*game().GetFaction(1));
    // Unbuilt, because a finished site would end the lesson with its own caption before the gold
    // is looked at.
    Building(340).SetConstructionStage(0.0f);
    const struct {
        int32_t income, expenses;
        int     answer;
    } purses[] = {{12, 10, kStepDone}, {13, 10, kStepBlocked}};
    // The cost of 3.9 counts as 3. An income of 12 less 10 leaves 2, too little; 13 less 10 leaves
    // 3, which is just enough, so the lesson goes on to ask for a selection.
    for (const auto& purse : purses) {
        SCOPED_TRACE(purse.income);
        player.SetTotals(purse.income, purse.expenses);
        scene->GetCaptionManager().ClearCaption();
        Begin(L"tutorialconstruct outpostsite");
        // Three frames stand at 0, 3 and 6 seconds, so a refusal is over on the third. The limit
        // of 3 is needed for the other purse, whose lesson would go on waiting. By then 9 seconds
        // of frame time have passed, hence no prefix.
        EXPECT_EQ(FramesUntilAnswered(3000.0f, 3).back(), purse.answer);
        if (purse.answer == kStepDone) EXPECT_EQ(Shown(), (TtsCaption{"TutorialConstructLowCash", false}));
        if (purse.answer == kStepBlocked) EXPECT_EQ(Shown(), (TtsCaption{"TutorialConstructSelectUnits", false}));
    }
}

TEST_F(scriptTutorialTasks, OnlyTheSelectionOfThePlayersBuildersIsSentToTheSite) {
    KVBrigade* crew = AddBrigade("crew", *workers);
    KVBrigade* gang = AddBrigade("gang", *slaves);
    KVBrigade* foot = AddBrigade("foot", *soldiers);
    KVBrigade* general = AddBrigade("general", *generals, 1);
    KVBrigade* foreign = AddBrigade("foreign", *workers, 4, 2);
    foreign->SetFogFlags(false, true);  // in sight, as the player selects it
    KVBrigade* empty = AddBrigade("empty", *workers, 0);
    KVBrigade* routing = AddBrigade("routing", *workers);
    // Routing leaves the units in place, so this case checks the captive state apart from the one
    // without men.
    static_cast<kvworldtest::TestBrigade*>(routing)->SetCaptive(KVBrigade::BrigadeCaptiveState::Routing);
    struct Case {
        const char*                        what;
        std::vector<KVCmdObject*>          selection;
        const char*                        caption;
        bool                               tracks;
    } cases[] = {
        {"workers, slaves and soldiers", {crew, gang, foot}, "TutorialConstructRightClick", true},
        {"a general among them", {crew, general}, "TutorialConstructNotBuilders", false},
        {"another faction's workers", {foreign}, "TutorialConstructNotBuilders", false},
        {"workers without men", {empty}, "TutorialConstructNotBuilders", false},
        {"routing workers", {routing}, "TutorialConstructNotBuilders", false},
        {"no brigade", {}, "TutorialConstructSelectUnits", false},
        {"a city", {&City(700)}, "TutorialConstructSelectUnits", false},
    };
    // One lesson runs through all seven selections, so it must follow a changing selection. Seven
    // frames of 33 ms make 231 ms, which keeps the prefix on for the whole table.
    Begin(L"tutorialconstruct fortsite");
    Building(520).SetConstructionStage(0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game().GetSelection().ClearSelection();
        std::list<KVGame::CmdObjectRef> refs;
        for (KVCmdObject* object : c.selection) {
            KVGame::CmdObjectRef ref;
            object->GetTrackedSelf(ref);
            refs.push_back(ref);
        }
        game().GetSelection().SetSelection(refs, false, false);
        // Guards the table: if the game refused an object, such as the foreign brigade, the
        // caption would come from a different selection than the one the case names.
        ASSERT_EQ(game().GetSelectedObjects().size(), c.selection.size());
        EXPECT_EQ(Frame(), kStepBlocked);
        EXPECT_EQ(Shown(), (TtsCaption{c.caption, true}));
        // The order of the cases matters here: the first one starts a tracking and the second must
        // end it, which shows that an unfit selection gives the camera back.
        EXPECT_EQ(Tracked(), c.tracks ? std::vector<uint32_t>{520} : std::vector<uint32_t>{});
    }

    // Building under way: the camera is the player's and the prefix stays, late as it is.
    Select({crew});
    // The lesson sees the work by the order running on the site itself, not by one on the selected
    // brigade.
    Building(520).SetRunningCommand(new KVEntityCommand(&constructType));
    EXPECT_EQ(Frame(6000.0f), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialConstructUnitMoving", true}));
    EXPECT_TRUE(Tracked().empty());
    Building(520).SetRunningCommand(nullptr);
}

TEST_F(scriptTutorialTasks, TheBuildingLessonReadsItsSiteAndRaisesWhileTheSiteIsNotThere) {
    Begin(L"tutorialconstruct fortsite");
    // Cast to the step's own class to see the site's name as it was read, before any run has
    // looked it up.
    auto* lesson = dynamic_cast<KVScriptCommandTutorialConstruct*>(step.get());
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->target, "fortsite");
    // The writer appends the parameter with its leading space to the command's name, so the text
    // has to begin with the bare name.
    std::wstring written = L"tutorialconstruct";
    Scripts().FindCommandFactory(*step)->Bind(step.get())->WriteParam(written);
    EXPECT_EQ(written, L"tutorialconstruct fortsite");
    // Both sides are the text of a raised error, so the check holds whatever the wording for a
    // missing parameter is.
    EXPECT_EQ(Raised([&] { CreateCommand(L"tutorialconstruct"); }), Raised([] { RV3SznThrowEndOfParams(); }));

    const std::string missing = "Error in construct tutorial. Target 'nowhere' not found.";
    // Reading the line does not raise: the site is looked up when the step runs, so a script may
    // name a site that appears later.
    Begin(L"tutorialconstruct nowhere");
    EXPECT_EQ(Raised([&] { Frame(); }), missing);
    EXPECT_EQ(Raised([&] { Frame(); }), missing) << "raised on every run";

    // A site found on the first run and gone since.
    KVBrigade* camp = AddBrigade("camp", *workers);
    // A brigade serves as the site because it can be erased from the running game. The blocked
    // frame proves that the name was found once, so the error below comes from the loss.
    Begin(L"tutorialconstruct camp");
    EXPECT_EQ(Frame(), kStepBlocked);
    KVGame::CmdObjectRef ref;
    camp->GetTrackedSelf(ref);
    // After this the camp pointer must not be used; the step has to notice the loss by itself.
    game().EraseBrigade(KVBrigade::BrigadeRef(ref));
    EXPECT_EQ(Raised([&] { Frame(); }), "Error in construct tutorial. Target 'camp' not found.");
}

// Pending behind a blocked line, the lessons are saved with the game and come back as they were
// written: the building lesson with its site, the others bare.
TEST_F(scriptTutorialTasks, PendingLessonsComeBackFromASavedGameAsTheyWereWritten) {
    // The test's own "record" command notes its words and, told "blocked", keeps the script
    // waiting at that line.
    const KVScriptCommandRow rows[] = {KVLiveRow<scriptstest::RecordCommand>(L"record")};
    KVRegisterScriptCommandRows(Scripts(), rows);
    const std::wstring lines = L"record hold blocked\ntutorialtraderoutefarm\ntutorialtraderoutealdessa\n"
                               L"tutorialconstruct Fort\\ Site\ntutorialconstruct fortsite\ntutorialpauseattack\n";
    CreateScript(lines, L"pending");
    Think();
    // Shows that the script did run and stopped at its first line, so the lessons are saved while
    // still pending.
    ASSERT_EQ(host.record, std::vector<std::wstring>{L"hold"});
    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&Scripts()).WriteXML(element);
    // Read back into the same manager, whose scripts are replaced by the saved ones. Were they
    // added instead, the text below would hold the lines twice.
    MakeBoundSerializer(&Scripts()).ReadXML(element);
    std::wstring again;
    for (RV3Script& pending : Scripts().GetScripts()) again += WriteScriptText(Scripts(), pending);
    EXPECT_EQ(again, lines);
}

// ---- The alert, the pause and the attack ----------------------------------------------------

class scriptTutorialPauseAttack : public scriptTutorialTasks {
protected:
    // Sets up the lesson's start: the Companions 30 units from a foreign brigade, an alert that
    // points at that brigade, and the view 60 units away so that it does not yet count as looking
    // at the enemy.
    scriptTutorialPauseAttack() {
        companions = AddBrigade("Companions", *soldiers);
        enemy = AddBrigade("raiders", *soldiers, 4, 2);
        static_cast<kvworldtest::TestBrigade*>(enemy)->at = kEnemyAt;
        static_cast<kvworldtest::TestBrigade*>(companions)->at = {kEnemyAt.x - 30.0f, kEnemyAt.y};
        KVGame::CmdObjectRef ref;
        enemy->GetTrackedSelf(ref);
        // The lesson learns which enemy to teach with from this alert, not from a name; without it
        // the step fails.
        scene->GetAlertManager().RaiseAlert(KVAlertManager::UnitVisibleLight, ref);
        LookDownAt({kEnemyAt.x - 60.0f, kEnemyAt.y});
        Begin(L"tutorialpauseattack");
    }
    void LookAtTheEnemy() {
        LookDownAt(kEnemyAt);
        enemy->SetDrawState(2);
    }
    void OrderTheAttack(bool engaged) {
        auto* order = new KVEntityCommand(&attackType);
        KVCmdObject::Ref target;
        enemy->GetTrackedSelf(target);
        order->SetTarget(KVTarget(target));
        if (engaged) {
            // The engaged order differs by this one variable, which shortens the lesson's last
            // wait from 12 seconds to 8.
            const KVEntityCommand::VariableData none{};
            order->GetVariableRef(KVEntityCommandType::kEngagedEnemy, &none);
        }
        // The order is left pending and not running: giving it is enough for the lesson to move
        // on.
        companions->SetPendingCommand(order);
    }

    const RV3Vector kEnemyAt{190.0f, 86.0f};
    KVBrigade* companions = nullptr;
    KVBrigade* enemy = nullptr;
};

TEST_F(scriptTutorialPauseAttack, TheLessonLeadsFromTheEnemyToTheCompanionsAndTheirAttack) {
    // Until the view has rested near the enemy for 3 seconds of real time.
    EXPECT_EQ(Frame(1000.0f), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionNextVisibleEnemy", true}));
    EXPECT_TRUE(Tracked().empty());
    LookAtTheEnemy();
    // The looking is counted in real time, so it goes on during the pause.
    game().SetPaused(true);
    for (int second = 0; second < 2; ++second) EXPECT_EQ(Frame(1000.0f), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionNextVisibleEnemy", true}));
    // The third second near the enemy completes the rest. The step is 4 seconds old, so the new
    // caption still has the prefix.
    EXPECT_EQ(Frame(1000.0f), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionAlertLights", true}));
    // Six seconds on the alert lights, the prefix gone after the step's first five.
    for (int second = 0; second < 5; ++second) EXPECT_EQ(Frame(1000.0f), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionAlertLights", false}));
    game().SetPaused(false);
    // The frame that brought up the alert lights counts too: with the five after it that makes six
    // seconds, and this short frame moves on to the Companions.
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionSelectCompanions", false}));
    EXPECT_TRUE(TrackingStarted());
    EXPECT_EQ(Tracked(), std::vector<uint32_t>{companions->GetID()});

    // Group 0 holding only the Companions: its key is the way, and the camera stays.
    game().AssignSelectGroup(0, {KVGame::CmdObjectRef(companions->GetListRef())});
    // The enlarged choice of captions does not change the focus: the Companions are still tracked,
    // so no new tracking begins.
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionQuickselect", false}));
    EXPECT_FALSE(TrackingStarted());
    // Emptied again so that the rest of the test does not depend on the group.
    game().AssignSelectGroup(0, {});

    Select({companions});
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionAttackUnit", false}));
    EXPECT_TRUE(TrackingStarted());
    EXPECT_EQ(Tracked(), std::vector<uint32_t>{enemy->GetID()});

    // The attack ordered while paused: unpause; then 12 seconds of unpaused real time.
    game().SetPaused(true);
    OrderTheAttack(false);
    // Fifteen seconds of real time, more than the 12 the lesson needs, and still blocked: time
    // does not count towards the end while the game is paused.
    EXPECT_EQ(FramesUntilAnswered(5000.0f, 3), (std::vector<int>{kStepBlocked, kStepBlocked, kStepBlocked}));
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionUnpauseCompanions", false}));
    bool heading = false;
    EXPECT_TRUE(TrackingStarted());
    EXPECT_EQ(Tracked(&heading), (std::vector<uint32_t>{companions->GetID(), enemy->GetID()}));
    EXPECT_TRUE(heading);
    game().SetPaused(false);
    // The first frame after the pause counts as zero, so the four stand at 0, 5, 10 and 15
    // seconds. The paused frames before have added nothing, or the lesson would end sooner.
    EXPECT_EQ(FramesUntilAnswered(5000.0f), (std::vector<int>{kStepBlocked, kStepBlocked, kStepBlocked, kStepDone}));
    // This caption keeps its prefix although the step is long past its first five seconds.
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionPausing", true}));
    EXPECT_FALSE(TrackingStarted());
}

TEST_F(scriptTutorialPauseAttack, AnEngagedAttackEndsAfterEightSecondsAndAJumpSkipsTheLooking) {
    // A camera jump heading for the enemy counts as looking at it.
    Camera().AddAction(std::make_unique<CameraLogic::ActionJump>(Camera(), RV3Vector(kEnemyAt.x + 1.0f, kEnemyAt.y + 2.0f),
                                                                  20.0f, 0.0f, 1.0f));
    // The view itself is still 60 units off. The jump's goal, 1 and 2 units beside the enemy, is
    // near enough, and the three seconds of rest are skipped on the first frame.
    EXPECT_EQ(Frame(), kStepBlocked);
    EXPECT_EQ(Shown(), (TtsCaption{"TutorialCaptionAlertLights", true}));

    // Ordered while the alert lights are showing: the attack takes over at once, without waiting
    // for their six seconds.
    OrderTheAttack(true);
    // Counted from the first frame with the order: 0, 3, 6 and 9 seconds, the last being more than
    // 8. Under the 12 seconds of an attack not yet engaged, the fourth frame would still be
    // blocked.
    EXPECT_EQ(FramesUntilAnswered(3000.0f), (std::vector<int>{kStepBlocked, kStepBlocked, kStepBlocked, kStepDone}));
}

TEST_F(scriptTutorialPauseAttack, TheLessonFailsWithoutItsAlertOrFitCompanions) {
    auto* held = static_cast<kvworldtest::TestBrigade*>(companions);
    using Captive = KVBrigade::BrigadeCaptiveState;
    KVGame::CmdObjectRef alerted;
    enemy->GetTrackedSelf(alerted);
    // Each change comes with its undo, because the cases share one game and each must fail for its
    // own reason alone.
    const struct {
        const char*           what;
        std::function<void()> change, undo;
    } cases[] = {
        {"no alert", [&] { scene->GetAlertManager().ClearAlerts(); },
         [&] { scene->GetAlertManager().RaiseAlert(KVAlertManager::UnitVisibleLight, alerted); }},
        {"no Companions", [&] { companions->SetScriptTag("others"); }, [&] { companions->SetScriptTag("Companions"); }},
        {"routing", [&] { held->SetCaptive(Captive::Routing); }, [&] { held->SetCaptive(Captive::Normal); }},
        {"surrendered", [&] { held->SetCaptive(Captive::Surrendered); }, [&] { held->SetCaptive(Captive::Normal); }},
        {"defeated", [&] { companions->SetFlagBits(KVBrigade::kFlagDefeated, true); },
         [&] { companions->SetFlagBits(KVBrigade::kFlagDefeated, false); }},
    };
    // With the enemy in view and the Companions selected, the lesson has what it needs apart from
    // the thing a case takes away.
    LookAtTheEnemy();
    Select({companions});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Begin(L"tutorialpauseattack");
        // The change is made before the lesson begins, so its first run must fail, and it must do
        // so before it sets a caption or moves the camera.
        EXPECT_EQ(Frame(), kStepFailed);
        EXPECT_EQ(Shown().name, "<none>");
        EXPECT_TRUE(Tracked().empty());
        c.undo();
    }
    // Undone, the same frame gives the lesson.
    Begin(L"tutorialpauseattack");
    EXPECT_EQ(Frame(), kStepBlocked);
}

// Without a game every step fails.
class scriptTutorialTasksBare : public scriptstest::ScriptCommandTest {};

TEST_F(scriptTutorialTasksBare, NoStepRunsWithoutAGame) {
    const wchar_t* const lines[] = {L"tutorialtraderoutefarm", L"tutorialtraderoutealdessa",
                                    L"tutorialconstruct fortsite", L"tutorialpauseattack"};
    std::vector<std::unique_ptr<RV3ScriptCommand>> commands;
    // The steps are read while there is still a game, so what is tested is running them without
    // one.
    for (const wchar_t* line : lines) commands.push_back(CreateCommand(line));
    host.AdoptGame(nullptr);
    host.game = nullptr;
    RV3Script* script = CreateScript(L"", L"nogame");
    // The building lesson has to fail here and not raise about its site, so it must check for the
    // game before it looks the site up.
    for (std::size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(commands[i]->Execute(33.0f, 33.0f, script), kStepFailed) << ToUTF8(lines[i]);
}

}  // namespace
