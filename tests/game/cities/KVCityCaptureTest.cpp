/*
 * Runs cities through captures, wall work, commands and capital changes, then reads the results
 * from the city and from what the fixture recorded around it. Messages land in scene.log and their
 * text ids in city.texts, while factions note the cities they gained and lost in added and
 * removed. The scene and the factions are shared by the cities of one test, so a test with several
 * cities clears the log or looks at the last entry. Faction 1 acts as the player: changes between
 * other factions produce no news.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../brigades/BrigadeHelperTestSupport.h"
#include "BuildingTestCommands.h"
#include "CityFixture.h"
#include "PlainBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "platform/CrtRand.h"

namespace {

using namespace kvcitytest;
using kvbuildingtest::CommandType;
using kvbuildingtest::TestRoute;
using kvhelpertest::HelperBrigade;
using kvhelpertest::HelperType;
using Cmd = KVEntityCommandType;

class CityCaptureTest : public CityTest {
protected:
    // The caller holds the returned command and either lends it with get() or gives it up to a
    // city with release().
    std::unique_ptr<KVEntityCommand> Command(int32_t kind) {
        return std::make_unique<KVEntityCommand>(&Own(new CommandType(app, kind)));
    }
    // Ids come from the fixture's nextId counter, which the dock in the trade route test also
    // draws on, so the two cannot collide.
    HelperBrigade& Brigade(int32_t faction) {
        HelperBrigade& brigade = brigades.Add(nextId++, Own(new HelperType()), 10);
        brigade.SetOwnFaction(faction);
        return brigade;
    }
    kvhelpertest::HelperWorld brigades{game};
};

// Sparta's city of 12 natives and 200 recruits, walled, changes hands by each kind.
TEST_F(CityCaptureTest, EachCaptureKindPostsItsOwnNewsAndCutsRecruitsOnlyByForce) {
    // A captor of -1 means the natives hold the city. captorAfter is -1 when the taker is the
    // native faction itself, as in the second row, where faction 1 retakes its own city from 2,
    // and after both rebellions.
    struct Case {
        int32_t  native, captor, taker, kind;
        int32_t  text, category;  // -1: no message
        // The expected 90 is three quarters of 120, a cap of ten recruits for each of the 12
        // natives at the start. Taken from the 10 natives left afterwards it would be 75.
        float    recruits;
        int32_t  captorAfter;
    } const cases[] = {
        {2, -1, 1, KVCity::kCaptureForce, 1322, 3, 90.0f, 1},
        {1, 2, 1, KVCity::kCaptureForce, 1322, 3, 90.0f, -1},  // back to its natives
        {1, -1, 2, KVCity::kCaptureForce, 1323, 5, 90.0f, 2},
        {1, 2, 1, KVCity::kCaptureRebellion, 1324, 3, 200.0f, -1},
        {2, 1, 2, KVCity::kCaptureRebellion, 1325, 5, 200.0f, -1},
        {2, -1, 0, KVCity::kCaptureAbandon, -1, 0, 200.0f, 0},
        {2, -1, 1, KVCity::kCaptureSilent, -1, 0, 200.0f, 1},
        {2, -1, 0, KVCity::kCaptureForce, -1, 0, 90.0f, 0},  // the player is not involved
    };
    for (const Case& c : cases) {
        // The scene outlives each case, whereas texts belongs to a new city and starts empty.
        scene.log.clear();
        City& city = AddCity(c.native, 12.0f, c.captor);
        city.SetWalls(1.0f);
        city.SetAvailableRecruits(200.0f);
        // Unrest and the rebelling flag are raised first so that the checks below prove the
        // capture reset them.
        city.SetUnrest(3.0f);
        city.SetRebelling(true);
        // Must be read before Capture, which changes the answer: this is the captor if there is
        // one, otherwise the native faction.
        const int32_t holder = city.GetFactionIndex();
        city.Capture(c.taker, c.kind);
        const std::string label = "kind " + std::to_string(c.kind) + " to " + std::to_string(c.taker);
        EXPECT_EQ(city.GetCaptorFaction(), c.captorAfter) << label;
        EXPECT_FLOAT_EQ(city.GetAvailableRecruits(), c.recruits) << label;
        EXPECT_FLOAT_EQ(city.GetUnrest(), 0.0f) << label;
        EXPECT_FALSE(city.GetRebelling()) << label;
        // The lists grow from case to case, so just the last entry belongs to this city.
        EXPECT_EQ(factions[static_cast<size_t>(holder)]->removed.back(), city.GetID()) << label;
        EXPECT_EQ(factions[static_cast<size_t>(c.taker)]->added.back(), city.GetID()) << label;
        if (c.text < 0) {
            EXPECT_TRUE(city.texts.empty()) << label;
            continue;
        }
        EXPECT_EQ(city.texts, std::vector<uint32_t>{static_cast<uint32_t>(c.text)}) << label;
        // An assertion, because the lines below index the first log entry.
        ASSERT_EQ(scene.log.size(), 1u) << label;
        EXPECT_EQ(scene.log[0].sound, c.category) << label;
        const RV3XMLTree& message = *scene.log[0].markup;
        EXPECT_EQ(Filled(message, L"city"), L"Thebes");
        EXPECT_EQ(Filled(message, L"pop"), L"10") << "walled: two fewer";
        EXPECT_EQ(Filled(message, L"income"), L"12");
        // The factions by the names and adjectives of their articles.
        const wchar_t* const names[] = {L"Independents", L"Abdera", L"Teos"};
        const wchar_t* const adjectives[] = {L"independent", L"Abderans", L"Teians"};
        EXPECT_EQ(Filled(message, L"factionname"), names[c.taker]) << label;
        EXPECT_EQ(Filled(message, L"factionadjective"), adjectives[c.taker]) << label;
        EXPECT_EQ(Filled(message, L"oldfactionname"), names[holder]) << label;
        // Depends on whose natives live there, not on who takes or loses the city: 1336 for the
        // player's, 1337 for others.
        EXPECT_EQ(Filled(message, L"poptype"), GameText(c.native == 1 ? 1336 : 1337));
    }
}

TEST_F(CityCaptureTest, CaptureDrawsANewThresholdAndSparesTheFewRecruits) {
    City& city = AddCity(2, 12.0f);
    city.SetAvailableRecruits(50.0f);
    // Seeding twice with the same value lets the test see the number Capture will draw. It holds
    // only while the threshold is the first thing Capture draws from this generator.
    plat::crt::srand(11);
    const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
    plat::crt::srand(11);
    city.Capture(1, KVCity::kCaptureForce);
    // With r between 0 and 0.999 the threshold lies between 2.5 and just under 10.
    EXPECT_FLOAT_EQ(city.GetRebelThreshold(), (0.25f + 0.75f * r) * 10.0f);
    EXPECT_FLOAT_EQ(city.GetAvailableRecruits(), 50.0f) << "below three quarters of the cap";
    ASSERT_EQ(scene.log.size(), 1u);
    EXPECT_EQ(Filled(*scene.log[0].markup, L"pop"), L"11") << "no walls: one fewer";
    EXPECT_FLOAT_EQ(city.GetDamageAge(), 100.0f);
}

TEST_F(CityCaptureTest, TheHolderCannotCaptureItsOwnCity) {
    City& city = AddCity(2, 12.0f, 1);
    // The captor counts as the holder, not the native faction 2. The refusal comes before the city
    // is taken off faction 1's list.
    EXPECT_EQ(ThrownMessage([&] { city.Capture(1, KVCity::kCaptureForce); }),
              "Cannot capture a city that is already controlled. thebes, 1");
    EXPECT_EQ(city.GetCaptorFaction(), 1);
    EXPECT_TRUE(factions[1]->removed.empty()) << "nothing changed";
}

TEST_F(CityCaptureTest, ACaptureEndsTheTradeRoutesOfThePartsUnlessSilent) {
    auto& dockType = Own(new PartType());
    for (int32_t kind : {KVCity::kCaptureForce, KVCity::kCaptureRebellion, KVCity::kCaptureSilent}) {
        City&          city  = AddCity(2, 12.0f);
        // The building and the reference to it below must use the same id, so it is drawn once and
        // kept.
        const uint32_t id    = nextId++;
        PlainBuilding& dock  = world.Add(new PlainBuilding(app, &dockType), id);
        // Held as a plain pointer so that marked can still be read after the capture, when the
        // dock's own reference may have become invalid.
        auto*          route = new TestRoute(app);
        dock.SetTradeRoute(game.AddTradeRoute(route));
        city.GetBuildings().push_back(KVCity::BuildingRef(world.Ref(id)));
        city.Capture(1, kind);
        const bool silent = kind == KVCity::kCaptureSilent;
        EXPECT_EQ(route->marked, !silent) << "kind " << kind;
        EXPECT_EQ(dock.GetTradeRoute().IsValid(), silent) << "kind " << kind;
    }
}

TEST_F(CityCaptureTest, LosingACityWarnsOfThePlayersBrigadesLeftWithoutAHome) {
    City& city = AddCity(1, 12.0f);
    HelperBrigade& away   = Brigade(1);
    HelperBrigade& taken  = Brigade(1);
    // Its home is lost too, but it is already in faction 2's hands, so the warning lists just the
    // other brigade.
    taken.SetCaptorFaction(2);
    city.AddBrigade(away.Self());
    city.AddBrigade(taken.Self());
    city.Capture(2, KVCity::kCaptureForce);
    // Two texts but three log entries: the line for the brigade is logged as a continuation of the
    // warning and has no text id here.
    EXPECT_EQ(city.texts, (std::vector<uint32_t>{1323, 1333}));
    ASSERT_EQ(scene.log.size(), 3u) << "the loss, the warning, one line per homeless brigade";
    const RV3XMLTree* list = scene.log[1].markup->FindChildById(L"continue", true);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(scene.log[1].continued);
    EXPECT_TRUE(scene.log[2].continued);
    EXPECT_EQ(scene.log[2].sound, 5);

    City& quiet = AddCity(1, 12.0f);
    HelperBrigade& kept = Brigade(1);
    quiet.AddBrigade(kept.Self());
    // Drops the three entries of the first city, so that an empty log speaks for the silent
    // capture alone.
    scene.log.clear();
    quiet.Capture(2, KVCity::kCaptureSilent);
    EXPECT_TRUE(scene.log.empty()) << "a silent change warns of nothing";
}

TEST_F(CityCaptureTest, WallWorkBuildsToOneAndRuinsFasterWithTheNewsOnce) {
    City& city = AddCity(1, 12.0f);
    // release() ends the test's ownership; the city disposes of the command when the work is
    // finished.
    city.SetRunningCommand(Command(Cmd::kConstruct).release());
    city.AddCommandProgress(0.0f, nullptr);
    EXPECT_FLOAT_EQ(city.GetWalls(), 0.0f) << "no time, no work";
    city.AddCommandProgress(1.0f, nullptr);
    EXPECT_FLOAT_EQ(city.GetWalls(), 0.25f) << "four days to build";
    EXPECT_EQ(factions[1]->totalsRecounts, 1) << "the walls went up from nothing";
    // 0.25 plus 3.5 days at a quarter a day would be 1.125; the walls stop at 1.
    city.AddCommandProgress(3.5f, nullptr);
    EXPECT_FLOAT_EQ(city.GetWalls(), 1.0f);
    EXPECT_EQ(city.GetRunningCommand(), nullptr) << "finished";
    EXPECT_EQ(city.texts, std::vector<uint32_t>{1328});
    // Called directly because the finished command is gone. The news of completion must not be
    // posted a second time.
    city.AdvanceWallWork(1.0f, true, nullptr);
    EXPECT_EQ(city.texts.size(), 1u) << "whole walls take no more work";

    city.SetRunningCommand(Command(Cmd::kDestruct).release());
    city.AddCommandProgress(1.0f, nullptr);
    EXPECT_FLOAT_EQ(city.GetWalls(), 0.5f) << "ruined twice as fast";
    city.AddCommandProgress(1.0f, nullptr);
    EXPECT_FLOAT_EQ(city.GetWalls(), 0.0f);
    EXPECT_EQ(city.texts.back(), 1329u);
    // The first step above zero made one recount. Finishing, halving and razing the walls add just
    // one more between them.
    EXPECT_EQ(factions[1]->totalsRecounts, 2);

    City& theirs = AddCity(2, 12.0f);
    theirs.AdvanceWallWork(10.0f, true, nullptr);
    EXPECT_FLOAT_EQ(theirs.GetWalls(), 1.0f);
    EXPECT_TRUE(theirs.texts.empty()) << "another faction's walls";
}

TEST_F(CityCaptureTest, CommandsBuildBrigadesTurnAIControlAndQueueTheRest) {
    auto& foot = Own(new CityBrigadeType(app));
    factions[1]->GetBrigadeTypes() = {&foot};
    City& city = AddCity(1, 12.0f);

    auto build = Command(Cmd::kBuildBrigade);
    // 0 means the command was not carried out. A faction's refusal below still returns 1, so the
    // return value does not tell whether a brigade was raised.
    EXPECT_EQ(city.ExecuteCommand(build.get()), 0) << "no type index";
    build->SetIntVariable(Cmd::kBrigadeIndex, 0);
    factions[1]->buildError = 10;
    EXPECT_EQ(city.ExecuteCommand(build.get()), 1);
    EXPECT_TRUE(city.GetHomeBrigades().empty()) << "the faction cannot pay";
    factions[1]->buildError = 0;
    EXPECT_EQ(city.ExecuteCommand(build.get()), 1);
    ASSERT_EQ(city.GetHomeBrigades().size(), 1u);
    EXPECT_EQ(city.texts, std::vector<uint32_t>{1368});
    ASSERT_FALSE(scene.log.empty());
    EXPECT_EQ(scene.log.back().sound, 17);

    // The command dies at the end of this statement, so the city must act on it at once or copy
    // it.
    EXPECT_EQ(city.ExecuteCommand(Command(Cmd::kAIControlOn).get()), 1);
    EXPECT_NE(city.GetFlags() & KVCity::kFlagAIControl, 0u);
    EXPECT_EQ(city.ExecuteCommand(Command(Cmd::kAIControlOff).get()), 1);
    EXPECT_EQ(city.GetFlags() & KVCity::kFlagAIControl, 0u);

    auto construct = Command(Cmd::kConstruct);
    EXPECT_EQ(city.ExecuteCommand(construct.get()), 1);
    ASSERT_NE(city.GetPendingCommand(), nullptr);
    // The original is still alive here, so a different address proves a copy.
    EXPECT_NE(city.GetPendingCommand(), construct.get()) << "the city keeps its own copy";
    EXPECT_EQ(city.GetPendingCommand()->GetCommandKind(), Cmd::kConstruct);
}

// The city's flag and the faction's reference must agree, so setting one city clears the flag of
// the former capital.
TEST_F(CityCaptureTest, TheCapitalFlagMovesWithTheFactionsCapital) {
    City& first  = AddCity(1, 12.0f);
    City& second = AddCity(1, 12.0f);
    second.SetCapital(false);
    EXPECT_FALSE(factions[1]->GetCapital().IsValid()) << "no capital, none made";
    first.SetCapital(true);
    EXPECT_TRUE(first.IsCapital());
    EXPECT_EQ(factions[1]->GetCapital()->GetID(), first.GetID());
    // Clearing a city that is not the capital must not wipe the faction's reference to the real
    // one.
    second.SetCapital(false);
    EXPECT_EQ(factions[1]->GetCapital()->GetID(), first.GetID()) << "not the capital: the faction's stays";
    second.SetCapital(true);
    EXPECT_FALSE(first.IsCapital()) << "moved";
    EXPECT_EQ(factions[1]->GetCapital()->GetID(), second.GetID());
    second.SetCapital(false);
    EXPECT_FALSE(factions[1]->GetCapital().IsValid());

    // Comparing whole flag words shows that each setter touches its own bit alone. The snapshot
    // must hold neither bit, or clearing them would not restore it.
    const uint32_t flags = first.GetFlags();
    first.SetDontRebel(true);
    first.SetRebelling(true);
    EXPECT_EQ(first.GetFlags(), flags | KVCity::kFlagDontRebel | KVCity::kFlagRebelling);
    first.SetDontRebel(false);
    first.SetRebelling(false);
    EXPECT_EQ(first.GetFlags(), flags);
}

}  // namespace

namespace {

TEST_F(CityCaptureTest, ASilentCaptureHandsTheContentsOverWithTheCity) {
    City& city = AddCity(2, 12.0f);
    HelperBrigade& guard = Brigade(2);
    city.AddContained(guard.Self());
    city.Capture(1, KVCity::kCaptureSilent);
    // The brigade inside receives the same faction and kind as the city did.
    ASSERT_EQ(guard.captures.size(), 1u);
    EXPECT_EQ(guard.captures[0].first, 1);
    EXPECT_EQ(guard.captures[0].second, KVCity::kCaptureSilent);
}

}  // namespace
