// "addbrigade": a line makes a brigade of a type for a faction, on the map,
// with a home city or inside a container; a refused line leaves nothing new in
// play.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BrigadeCommandFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/scripts/KVBrigadeSetupScriptCommands.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using brigadecommandstest::BrigadeCommandTest;
using Captive = KVBrigade::BrigadeCaptiveState;
constexpr int kDone = RV3ScriptCommand::kDone, kFailed = RV3ScriptCommand::kFailed;

// The full message raised for an unreadable line. The text comes from the command's own constant,
// so only the prefix is fixed here.
const std::string kUsage = std::string("Usage: ") + KVScriptCommandAddBrigade::kUsage;

class scriptAddBrigade : public BrigadeCommandTest {
protected:
    // Gives -1 for a brigade without a path region, which matches none of the map's region
    // numbers, so a comparison fails cleanly instead of dereferencing null.
    int32_t RegionOf(const KVBrigade& brigade) {
        const KVPathRegion* region = brigade.GetPathRegion();
        return region ? region->GetId() : -1;
    }
    // Added to the faction's lists (the test factions record what they are given).
    bool Listed(int32_t faction, const KVBrigade& brigade) {
        // Exactly one entry is required, so a brigade added twice fails just as a missing one
        // does. The faction number indexes host.factions directly and must be in range.
        const std::vector<uint32_t>& added = host.factions[static_cast<std::size_t>(faction)]->added;
        return std::count(added.begin(), added.end(), brigade.GetID()) == 1;
    }
    // Brigades in play: not marked to go.
    std::size_t LiveBrigades() {
        // A refused line may already have made its brigade. That brigade stays in the game's list,
        // marked for removal, so the plain size of the list would count it.
        std::size_t live = 0;
        for (KVBrigade& brigade : game().GetBrigades()) live += brigade.IsPendingRemoval() ? 0 : 1;
        return live;
    }
    // Brigades store their texts as indexes into the string table, so the tests compare indexes
    // and not the words themselves.
    static uint32_t Text(const char* key) { return GetLanguage(kLanguageKV).GetIndex(key); }
};

// All cases run in one game, and their brigades stay in it. Each case finds its own through the
// tag "t", which the loop clears at the end.
TEST_F(scriptAddBrigade, MakesTheBrigadeTheLineDescribes) {
    struct Case {
        const char*                             what;
        const wchar_t*                          line;
        std::function<void(KVBrigade&, KVGame&)> check;
    };
    KVCity& abdera = *game().GetCities().FindById(700);
    const Case cases[] = {
        {"defaults, the type before the options", L"addbrigade cmdfoot -tag t -pos 190 86",
         [&](KVBrigade& b, KVGame&) {
             EXPECT_EQ(b.GetUnits().size(), 4u) << "the type's base number";
             // The order is initiative, logistics, heroics, engineering. The type's 2.5 becomes 3,
             // where rounding half to even would give 2, and 1.4 becomes 1; the type sets no value
             // for the other two, which stay 0. In the next case a given 7 is capped at 4, and -1
             // means the type's own value, so logistics is 1 again.
             EXPECT_EQ(b.GetSkillLevels(), (std::array<int32_t, 4>{3, 1, 0, 0})) << "2.5 rounds away from zero";
             EXPECT_FLOAT_EQ(b.GetCargo(KVCmdObject::kCargoSupplies), 20.0f) << "filled: 4 men x 5";
             EXPECT_EQ(b.GetOwnFactionIndex(), 1) << "the player's";
             // -1 stands for no captor, since 0 is a real faction.
             EXPECT_EQ(b.GetCaptorFaction(), -1);
             // Only the low 16 bits of the id may vary: 0x10005, for example, masks to 0x10000.
             EXPECT_EQ(b.GetID() & 0xFFFF0000u, 0x10000u);
             EXPECT_TRUE(Listed(1, b));
             EXPECT_FLOAT_EQ(b.GetPosition().x, 190.0f);
             EXPECT_FLOAT_EQ(b.GetDestination().y, 86.0f);
             EXPECT_EQ(RegionOf(b), 3);
             EXPECT_EQ(b.GetFormationKind(), static_cast<int32_t>(FormationKind::Line));
             EXPECT_TRUE(b.AreUnitsCached());
             EXPECT_FALSE(b.IsPendingRemoval());
         }},
        {"skills capped and taken from the type", L"addbrigade -pos 190 86 -tag t -initiative 7 -logistics -1 -heroics 2 cmdfoot",
         [&](KVBrigade& b, KVGame&) { EXPECT_EQ(b.GetSkillLevels(), (std::array<int32_t, 4>{4, 1, 2, 0})); }},
        {"units 0 is the base number", L"addbrigade -pos 190 86 -tag t -units 0 cmdfoot",
         [&](KVBrigade& b, KVGame&) { EXPECT_EQ(b.GetUnits().size(), 4u); }},
        {"the type's full count", L"addbrigade -pos 190 86 -tag t -units 10 cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             // 10 is the largest size the type allows, 4 + 3 x 2; the refusal test covers 11.
             EXPECT_EQ(b.GetUnits().size(), 10u);
             // The filling follows the men actually made, 10 x 5 = 50, and not the type's base
             // number, which would give 20.
             EXPECT_FLOAT_EQ(b.GetCargo(KVCmdObject::kCargoSupplies), 50.0f);
         }},
        {"food 0 adds nothing", L"addbrigade -pos 190 86 -tag t -food 0 cmdfoot",
         [&](KVBrigade& b, KVGame&) { EXPECT_FLOAT_EQ(b.GetCargo(KVCmdObject::kCargoSupplies), 0.0f); }},
        {"a faction named in another letter case", L"addbrigade -pos 190 86 -tag t -faction kyme cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             EXPECT_EQ(b.GetOwnFactionIndex(), 2);
             EXPECT_TRUE(Listed(2, b));
             // The player's faction is the default, so this shows that a named faction replaces it
             // and the brigade is not entered in both lists.
             EXPECT_FALSE(Listed(1, b));
         }},
        {"a captor", L"addbrigade -pos 190 86 -tag t -faction TEOS -captorfaction Kyme cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             EXPECT_EQ(b.GetOwnFactionIndex(), 3);
             EXPECT_EQ(b.GetCaptorFaction(), 2);
             // The brigade belongs to Teos (3) but is held by Kyme (2), and the holder's lists
             // receive it.
             EXPECT_TRUE(Listed(2, b)) << "the effective faction's lists";
         }},
        {"camping", L"addbrigade -pos 190 86 -tag t -camp cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             // "-camp" leaves a Camp command pending on the brigade. The assertion stops the case
             // here if there is none, before the next line dereferences it.
             ASSERT_NE(b.GetPendingCommand(), nullptr);
             EXPECT_EQ(b.GetPendingCommand()->GetCommandKind(), KVEntityCommandType::kCamp);
         }},
        {"camping without a camp formation", L"addbrigade -pos 190 86 -tag t -camp cmdworker",
         [&](KVBrigade& b, KVGame&) {
             // cmdworker has only Line and Rout formations, so "-camp" has no effect on it: the
             // line still succeeds and the brigade stays in Line.
             EXPECT_EQ(b.GetFormationKind(), static_cast<int32_t>(FormationKind::Line));
             EXPECT_EQ(b.GetPendingCommand(), nullptr);
         }},
        {"no position: the view's centre", L"addbrigade -tag t cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             // This point is worked out through the camera, so it is compared with a tolerance and
             // not as exactly as a position read from the line.
             EXPECT_NEAR(b.GetPosition().x, 190.0f, 1e-3f);
             EXPECT_NEAR(b.GetPosition().y, 86.0f, 1e-3f);
             EXPECT_EQ(RegionOf(b), 3);
         }},
        {"a ship on water", L"addbrigade -pos 184 124 -tag t cmdship",
         [&](KVBrigade& b, KVGame&) { EXPECT_EQ(RegionOf(b), 17); }},
        {"a home city", L"addbrigade -pos 190 86 -tag t -home Abdera cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             // The link is checked from both ends: the brigade's handle to its city, and the
             // city's list of home brigades.
             ASSERT_TRUE(b.GetHome().IsValid());
             EXPECT_EQ(b.GetHome()->GetID(), 700u);
             // The first number, as no earlier case in this table gave a home.
             EXPECT_EQ(b.GetHomeCityNumber(), 0);
             ASSERT_FALSE(abdera.GetHomeBrigades().empty());
             EXPECT_EQ(abdera.GetHomeBrigades().back()->GetID(), b.GetID());
         }},
        {"inside the other faction's fort", L"addbrigade -tag t -container 520 cmdfoot",
         [&](KVBrigade& b, KVGame& g) {
             KVCmdObject& fort = *g.FindCmdObject(520);
             // The line names no captor and the brigade is the player's own, so the 2 comes from
             // the fort's owner.
             EXPECT_EQ(b.GetCaptorFaction(), 2) << "held by the fort's faction";
             ASSERT_TRUE(b.GetContainer().IsValid());
             EXPECT_EQ(b.GetContainer()->GetID(), 520u);
             RV3Vector exit;
             // Without "-pos" a contained brigade takes the container's exit point as its
             // position, not the centre of the view.
             fort.GetExit(exit);
             EXPECT_FLOAT_EQ(b.GetPosition().x, exit.x);
             EXPECT_FLOAT_EQ(b.GetPosition().y, exit.y);
             EXPECT_TRUE(Listed(2, b));
         }},
        {"texts from the string table", L"addbrigade -pos 190 86 -tag t -name Abdera::TITLE -tooltip Abdera::TOOLTIP cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             EXPECT_EQ(b.GetNameIndex(), static_cast<int32_t>(Text("Abdera::TITLE")));
             EXPECT_EQ(b.GetTooltipIndex(), static_cast<int32_t>(Text("Abdera::TOOLTIP")));
             // The line gives a name and a tooltip but no "-pedia", so this index can only come
             // from the article that the fixture gives each brigade type.
             EXPECT_NE(b.GetPediaIndex(), 0) << "the type's article stays";
         }},
        {"a rebel of the independents", L"addbrigade -pos 190 86 -tag t -faction independent -captivestate rebel cmdfoot",
         [&](KVBrigade& b, KVGame&) {
             // Rebels are accepted only for the independents and without a captor; the refusal
             // test has a line breaking each of these rules.
             EXPECT_EQ(b.GetOwnFactionIndex(), 0);
             EXPECT_EQ(b.GetCaptiveState(), Captive::Rebel);
             EXPECT_FALSE(b.IsPendingRemoval());
         }},
        {"a slave", L"addbrigade -pos 190 86 -tag t -captivestate slave cmdfoot",
         [&](KVBrigade& b, KVGame&) { EXPECT_EQ(b.GetCaptiveState(), Captive::Slave); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters run on through all the cases, so each case compares with the values taken
        // just before its own line.
        const int recounts = host.factions[1]->totalsRecounts, holdings = host.factions[1]->recounts;
        ASSERT_EQ(Run(c.line), kDone);
        KVBrigade* made = Tagged("t");
        ASSERT_NE(made, nullptr);
        c.check(*made, game());
        // Only brigades counted under the player must raise the player's counters. The test uses
        // GetFactionIndex and not GetOwnFactionIndex, because a brigade of the player's may be
        // held by another faction, as in the fort case.
        if (made->GetFactionIndex() == 1) {
            EXPECT_GT(host.factions[1]->totalsRecounts, recounts);
            EXPECT_GT(host.factions[1]->recounts, holdings);
        }
        // The brigade stays in play, and with its tag left on, the next case's lookup could return
        // it instead of the new one.
        made->SetScriptTag("");
    }
}

// A home may be given by the city's name or by its id: "Abdera" and "700" mean the same city, so
// the two brigades get numbers 0 and 1 from one sequence.
TEST_F(scriptAddBrigade, HomeBrigadesTakeTheLowestFreeNumber) {
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag a -home Abdera cmdfoot"), kDone);
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag b -home 700 cmdfoot"), kDone);
    EXPECT_EQ(Tagged("a")->GetHomeCityNumber(), 0);
    EXPECT_EQ(Tagged("b")->GetHomeCityNumber(), 1);
    EXPECT_EQ(game().GetCities().FindById(700)->GetHomeBrigades().size(), 2u);
}

TEST_F(scriptAddBrigade, RefusedLinesLeaveNothingNewInPlay) {
    struct Case {
        const char*    what;
        const wchar_t* line;
        std::string    message;
    };
    // Each message is compared in full. The count 4000000000 is above the signed 32-bit limit of
    // 2147483647 and would turn into -294967296 there, slipping under the limit of 10; the message
    // must show it unchanged.
    const Case cases[] = {
        {"unknown faction", L"addbrigade -pos 190 86 -tag t -faction Nowhere cmdfoot", "Unrecognized faction name: Nowhere"},
        {"unknown captor", L"addbrigade -pos 190 86 -tag t -captorfaction Elsewhere cmdfoot",
         "Unrecognized faction name: Elsewhere"},
        {"a land brigade on water", L"addbrigade -pos 184 124 -tag t cmdfoot", "Location of new brigade is blocked."},
        {"a ship on land", L"addbrigade -pos 190 86 -tag t cmdship", "Location of new brigade is blocked."},
        {"a captive put in an uncontrolled container", L"addbrigade -tag t -captorfaction teos -container 520 cmdfoot",
         "Overriding captor faction because brigade is being put in uncontrolled container."},
        {"a slave with a captor", L"addbrigade -pos 190 86 -tag t -captorfaction kyme -captivestate slave cmdfoot",
         "Captor faction should be blank for slave brigades."},
        {"a rebel with a captor",
         L"addbrigade -pos 190 86 -tag t -faction Independent -captorfaction kyme -captivestate rebel cmdfoot",
         "Captor faction should be blank for rebel brigades."},
        {"a rebel of the player's faction", L"addbrigade -pos 190 86 -tag t -captivestate rebel cmdfoot",
         "Faction should be Independent for rebel brigades."},
        {"an unknown home", L"addbrigade -pos 190 86 -tag t -home Atlantis cmdfoot", "Object ID not found (Atlantis)"},
        {"more units than the type fields", L"addbrigade -pos 190 86 -tag t -units 11 cmdfoot",
         "Brigade type cmdfoot fields at most 10 units, not 11."},
        {"no unit bound", L"addbrigade -pos 190 86 -tag t -units 4000000000 cmdfoot",
         "Brigade type cmdfoot fields at most 10 units, not 4000000000."},
        {"an unknown type", L"addbrigade -pos 190 86 -tag t cmdnothing",
         "Cannot add entity. Type and/or class not found: brigade, cmdnothing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are taken again for each case, because brigades disbanded by earlier cases
        // may still be in the game's list.
        const std::size_t live = LiveBrigades();
        const std::size_t listed[] = {host.factions[1]->added.size(), host.factions[2]->added.size()};
        const std::size_t homes = game().GetCities().FindById(700)->GetHomeBrigades().size();
        // Guards the container case above all: a brigade refused for its captor must not stay
        // behind in the fort.
        const std::size_t inFort = game().FindCmdObject(520)->GetContents().size();
        // Run both reads and executes the line, so the message may come from either step.
        EXPECT_EQ(scriptstest::Raised([&] { Run(c.line); }), c.message);
        EXPECT_EQ(LiveBrigades(), live);
        EXPECT_EQ(host.factions[1]->added.size(), listed[0]);
        EXPECT_EQ(host.factions[2]->added.size(), listed[1]);
        EXPECT_EQ(game().GetCities().FindById(700)->GetHomeBrigades().size(), homes);
        // Some lines are refused before a brigade exists and others after, and both are accepted.
        // If one was made, it must be marked for removal and still have a scheduler priority of 0
        // or more. Its tag is cleared so that it is not found by the next case.
        if (KVBrigade* made = Tagged("t")) {
            EXPECT_TRUE(made->IsPendingRemoval()) << "made, then disbanded";
            EXPECT_GE(made->GetSchedulerPriority(), 0) << "in its scheduler bin";
            made->SetScriptTag("");
        }
        EXPECT_EQ(game().FindCmdObject(520)->GetContents().size(), inFort);
    }
}

TEST_F(scriptAddBrigade, WithoutAGameOrAPlaceItFailsBeforeMakingAnything) {
    // Counts brigades marked for removal as well, so an unchanged size means that none was made at
    // all, not even one that was then disbanded.
    const std::size_t before = game().GetBrigades().Size();
    game().SetGameScene(nullptr);
    // With no scene there is no view centre to fall back on. The command answers with kFailed here
    // and raises no message, unlike the refused lines above.
    EXPECT_EQ(Run(L"addbrigade -tag t cmdfoot"), kFailed) << "no position and no scene";
    EXPECT_EQ(game().GetBrigades().Size(), before);
    EXPECT_EQ(Run(L"addbrigade -tag t -pos 190 86 cmdfoot"), kDone) << "a position needs no scene";
}

// The options come out in one fixed order whatever order they were read in, and those not given
// are left out. The lines in the table already stand in that order, so they must come back
// unchanged. They are only read, not run, which is why the long one may combine a captor with the
// slave state, a pair that Run refuses.
TEST_F(scriptAddBrigade, LinesAreReadInOptionOrderAndWrittenBackAsRead) {
    const wchar_t* const lines[] = {
        L"addbrigade cmdfoot",
        L"addbrigade -faction kyme -captorfaction Teos -pos 190 86 -home Abdera -container 520 -tag t -camp -food 0 "
        L"-units 7 -captivestate slave -initiative 2 -logistics 0 -heroics 4 -engineering 1 -name Abdera::TITLE "
        L"-tooltip Abdera::TOOLTIP -pedia Abdera cmdfoot",
        L"addbrigade -captivestate routing -engineering 3 cmdworker",
    };
    for (const wchar_t* line : lines) EXPECT_EQ(ToUTF8(Written(line, L"addbrigade")), ToUTF8(line));
    EXPECT_EQ(ToUTF8(Written(L"addbrigade -units 3 cmdfoot -tag x", L"addbrigade")), "addbrigade -tag x -units 3 cmdfoot")
        << "an option after the type";

    // Shows the values that stand for "not given": an infinite position and food of -1, which is
    // distinct from 0, the value that adds no food. It also shows that the -1 after "-initiative"
    // is read as its value and not taken for another option.
    auto command = CreateCommand(L"addbrigade -initiative -1 cmdfoot");
    auto& made = dynamic_cast<KVScriptCommandAddBrigade&>(*command);
    EXPECT_EQ(made.entityClass, "brigade");
    EXPECT_EQ(made.type, "cmdfoot");
    EXPECT_TRUE(std::isinf(made.pos.x));
    EXPECT_FLOAT_EQ(made.food, -1.0f);
    EXPECT_EQ(made.initiative, -1);
    EXPECT_EQ(made.captiveState, Captive::Normal);
}

// Covers a position with one number, before and after the type, a missing type, a count that is no
// number, an unknown captive state and an unknown text key. All are raised by CreateCommand, so
// nothing has been executed. An unknown faction or home gets its own message instead, as the
// refusal test shows.
TEST_F(scriptAddBrigade, ABadLineGivesTheUsageText) {
    const wchar_t* const lines[] = {
        L"addbrigade -pos 100",        L"addbrigade cmdfoot -pos 100", L"addbrigade",
        L"addbrigade -units x cmdfoot", L"addbrigade -captivestate free cmdfoot",
        L"addbrigade -name NoSuchKey cmdfoot",
    };
    for (const wchar_t* line : lines) {
        SCOPED_TRACE(ToUTF8(line));
        EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(line); }), kUsage);
    }
}

}  // namespace
