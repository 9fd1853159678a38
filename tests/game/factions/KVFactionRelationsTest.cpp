/*
 * Checks the record kept for each pair of factions: how it is found, what a truce or alliance
 * costs, when a change is allowed and what breaking, applying or refreshing it resets. Most tests
 * add factions through the session, write the fields of one record directly and then call the
 * faction table or the record itself. The table takes faction indices, while the record stores its
 * payer as selector 0 or 1 for its two sides, so much of the code turns on mapping one to the
 * other. Later tests cover finding and saving the player's faction, option texts and the diplomacy
 * images.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "../session/KVGameTestSupport.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "game/world/KVTagBase.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Relation = KVEntityFaction::FactionRelation;
using Status = Relation::Status;

// A game of factions added the way the game adds them, named f0, f1, ...
// unless names are given. Totals are generous so only the rule under test
// refuses a change.
class sessionRelationsTest : public testing::Test {
protected:
    // Factions get their indices in the order of the names, and the tests rely on this when they
    // address a faction by number.
    void AddFactions(std::vector<std::string> names) {
        for (const std::string& name : names) world.session.AddFaction(name);
    }
    void AddFactions(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(i));
        AddFactions(names);
    }
    // Uses at(), so a wrong index in a test throws instead of reading past the list.
    kvworldtest::TestFaction& Faction(size_t index) { return *world.session.factions.at(index); }

    kvtest::GameApp world;
    // Bound to the game inside world, so it must stay declared after world: members are
    // initialized in the order of their declaration.
    KVGame&         game = *world.game;
};

// Both orders of the indices must lead to the same address, not just to equal values, because
// callers change the record through the reference. A new pair starts Hostile at 0.5, while a
// faction's record with itself is Friendly and has that faction on both sides.
TEST_F(sessionRelationsTest, APairHasOneRecordWhicheverIndexComesFirstAndEachFactionOneWithItself) {
    AddFactions(6);
    Relation& pair = game.GetFactionRelation(2, 5);
    EXPECT_EQ(&pair, &game.GetFactionRelation(5, 2));
    EXPECT_EQ(&Faction(2), pair.factionA) << "the lower index is the first side";
    EXPECT_EQ(&Faction(5), pair.factionB);
    EXPECT_EQ(&game, pair.game);
    EXPECT_EQ(Status::Hostile, pair.status);
    EXPECT_FLOAT_EQ(0.5f, pair.hostility);
    EXPECT_FLOAT_EQ(-1.0f, pair.intimidation);
    Relation& own = game.GetFactionRelation(3, 3);
    EXPECT_EQ(Status::Friendly, own.status);
    EXPECT_EQ(&Faction(3), own.factionA);
    EXPECT_EQ(&Faction(3), own.factionB);
}

// The count itself, 4, is the first index refused, and either argument can be the bad one. The
// message keeps the caller's order of the two numbers.
TEST_F(sessionRelationsTest, AnIndexOutsideTheListIsRefusedWithBothNumbers) {
    AddFactions(4);
    EXPECT_EQ("RV3Exception: Invalid faction number (1, 4).", szntest::Raised([&] { game.GetFactionRelation(1, 4); }));
    EXPECT_EQ("RV3Exception: Invalid faction number (4, 1).", szntest::Raised([&] { game.GetFactionRelation(4, 1); }));
    // The index is unsigned but printed as signed, so the highest value appears as -1.
    EXPECT_EQ("RV3Exception: Invalid faction number (-1, 0).",
              szntest::Raised([&] { game.GetFactionRelation(0xFFFFFFFFu, 0); }));
}

// A record takes its game and its two sides once. Binding it again would change the sides under
// callers that hold a reference to it.
TEST_F(sessionRelationsTest, ABoundRecordOrAMissingFactionCannotBeBoundAgain) {
    AddFactions(2);
    EXPECT_EQ("RV3Exception: Error re-initializing faction relation.",
              szntest::Raised([&] { game.GetFactionRelation(0, 1).Initialize(&game, &Faction(0), &Faction(1)); }));
    // An empty entry in the list gives the new row a side that is null, which is refused with the
    // same text as a second binding. This comes last because the list is left holding the null.
    game.GetFactions().push_back(nullptr);
    EXPECT_EQ("RV3Exception: Error re-initializing faction relation.", szntest::Raised([&] { game.GetFactionTable().AddRelationRow(); }));
}

// Breaking an alliance for reason 0 adds 0.5 towards the partner, and breaking a truce for reason
// 2 adds 0.2. The breaker's relation with faction 3 rises by a fifth of that, 0.1 or 0.04. The sum
// stops at 1, as 0.9 + 0.5 shows. Reasons 1, 3 and 4 end the relation without touching hostility.
TEST_F(sessionRelationsTest, BreakingRaisesHostilityTowardsEveryFactionButTheFirstUnlessTheReasonKeepsIt) {
    struct Case {
        Status  status;
        int32_t reason;
        float   startB, expectedB, expectedOther;  // the other starts at 0.5
    };
    const Case cases[] = {
        {Status::Alliance, 0, 0.3f, 0.8f, 0.6f}, {Status::Alliance, 0, 0.9f, 1.0f, 0.6f},
        {Status::Truce, 2, 0.3f, 0.5f, 0.54f},   {Status::Alliance, 1, 0.3f, 0.3f, 0.5f},
        {Status::Alliance, 3, 0.3f, 0.3f, 0.5f}, {Status::Alliance, 4, 0.3f, 0.3f, 0.5f},
    };
    AddFactions(4);
    // The cases share one game, so each sets the three hostility values again before breaking;
    // otherwise the rises would add up from case to case. The remaining fields get values other
    // than their cleared state so that the reset can be seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << c.reason << " from " << c.startB);
        Relation& broken = game.GetFactionRelation(1, 2);
        broken.status = c.status;
        broken.hostility = c.startB;
        broken.activeCost = 75;
        broken.fixedCost = true;
        broken.violationDay = 4.0f;
        broken.costChangeDay = 6.0f;
        game.GetFactionRelation(1, 3).hostility = 0.5f;
        game.GetFactionRelation(1, 0).hostility = 0.5f;

        game.GetFactionTable().BreakRelation(1, 2, c.reason);
        EXPECT_FLOAT_EQ(c.expectedB, broken.hostility);
        EXPECT_FLOAT_EQ(c.expectedOther, game.GetFactionRelation(1, 3).hostility);
        EXPECT_FLOAT_EQ(0.5f, game.GetFactionRelation(1, 0).hostility) << "the first faction is never touched";
        EXPECT_EQ(Status::Hostile, broken.status);
        EXPECT_EQ(0, broken.activeCost);
        EXPECT_FALSE(broken.fixedCost);
        EXPECT_EQ(0.0f, broken.violationDay);
        EXPECT_EQ(0.0f, broken.costChangeDay);
    }
}

// Ending a relation also ends what was pending on it: the list of violators is emptied and both
// news tags are dismissed.
TEST_F(sessionRelationsTest, BreakingClosesTheNewsOfViolationsAndCostChanges) {
    AddFactions(3);
    RV3PtrList<KVTagBase> tags;
    Relation& relation = game.GetFactionRelation(1, 2);
    relation.status = Status::Truce;
    relation.violationNews = RV3PtrListIterTypes::tracked_iterator<KVTagBase>(tags.PushBack(new KVTagBase(1, nullptr)));
    const RV3PtrListIterTypes::tracked_iterator<KVTagBase> news(tags.PushBack(new KVTagBase(1, nullptr)));
    relation.costNews = news;
    kvtest::FakeWorld violators(game, {7});
    relation.violators.push_back(violators.Ref(7));

    game.GetFactionTable().BreakRelation(1, 2, 2);
    EXPECT_TRUE(relation.violators.empty());
    // The relation's iterators are still followed after the break, so the tags are marked as
    // dismissed but stay in their list.
    EXPECT_TRUE(relation.violationNews->IsDismissed());
    EXPECT_TRUE(relation.costNews->IsDismissed());
}

// Rate 0: a faction's strength is its base income + 100.
TEST_F(sessionRelationsTest, CostTermsRoundEachTermToTwentyFiveAndFollowTheStrongerLevel) {
    struct Case {
        const char* name;
        float       hostility, intimidation;
        int32_t     otherBaseIncome;
        int32_t     base, hostilityCost, intimidationCost;
    };
    const Case cases[] = {
        {"full hostility and fear", 1.0f, -1.0f, 0, 0, 50, 50},
        {"intimidated, not hostile", 0.0f, 1.0f, 0, 0, 25, -50},
        {"no levels", 0.0f, 0.0f, 0, 0, 25, -25},
        {"equal levels take the other's strength", 0.5f, 0.5f, 100, 0, 50, -50},
        {"hostility above takes its own", 0.5f, 0.4f, 100, 0, 25, -25},
    };
    AddFactions(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, including back to 0, because the same faction is used throughout.
        Faction(1).SetBaseIncome(c.otherBaseIncome);
        Relation& relation = game.GetFactionRelation(0, 1);
        relation.hostility = c.hostility;
        relation.intimidation = c.intimidation;
        // The outputs start at -1 so that an expected base of 0 proves the call wrote it.
        int32_t base = -1, hostilityCost = -1, intimidationCost = -1;
        relation.ComputeTruceCost(0, base, hostilityCost, intimidationCost);
        EXPECT_EQ(c.base, base);
        EXPECT_EQ(c.hostilityCost, hostilityCost);
        EXPECT_EQ(c.intimidationCost, intimidationCost);
        // The total is the plain sum of the three terms, with no further rounding.
        EXPECT_EQ(c.base + c.hostilityCost + c.intimidationCost, relation.GetTruceCostTotal(0));
    }
}

// An alliance starts from the truce terms, adds a share of the partner's income from its people to
// each, and rounds each result once more. The second rounding is why small amounts weigh so much:
// 25 + 4 = 29 becomes 50.
TEST_F(sessionRelationsTest, AllianceTermsAddThePartnersPeopleAndRoundAgain) {
    AddFactions(2);
    KVTuning tuning;
    tuning.incomePerCityPopPerDay = 1.0f;
    game.SetTuning(tuning);
    // The two numbers count together as 10 people, which at a rate of 1 bring in the 10 that the
    // base term starts from.
    Faction(1).SetPopulation(6, 4);
    Relation& relation = game.GetFactionRelation(0, 1);
    relation.hostility = 0.0f;
    relation.intimidation = -1.0f;
    int32_t base = 0, hostilityCost = 0, intimidationCost = 0;
    relation.ComputeAllianceCost(0, base, hostilityCost, intimidationCost);
    EXPECT_EQ(25, base) << "floor(10 x 0.4) = 4, rounded up";
    EXPECT_EQ(50, hostilityCost) << "0 becomes 25, then 50";
    EXPECT_EQ(75, intimidationCost) << "40 -> 50, + 4 -> 75";
    EXPECT_EQ(150, relation.GetAllianceCostTotal(0));

    relation.status = Status::Alliance;
    // GetCost picks the formula by status, so the same record costs 150 as an alliance and 0 as
    // soon as it is hostile.
    EXPECT_EQ(150, relation.GetCost(0));
    relation.status = Status::Hostile;
    EXPECT_EQ(0, relation.GetCost(0));
    // Faction 5 is neither side of the record. The error comes even while the status is Hostile,
    // where the cost would be 0 for a real side.
    EXPECT_EQ("RV3Exception: Error getting relation faction. (0, 1, 5)", szntest::Raised([&] { relation.GetCost(5); }));
}

// Answer 0 allows the change and 7 means there is nothing to change. The other codes name the
// obstacle: 52 for a truce with an ally, 53 for too much hostility, 54 for alliances switched off
// and 10 for the cost. Both limits include their edge: hostility of exactly 0.5 still allows an
// alliance, and an income equal to the cost, 75 or 150, is enough.
TEST_F(sessionRelationsTest, ChangesAreCheckedAgainstStatusHostilityAndWhatThePayerCanAfford) {
    struct Case {
        const char* name;
        Status      current;
        float       hostility;
        int32_t     income;  // of the proposer, whose expenses are 0
        bool        allowAlliances;
        Status      wanted;
        int32_t     answer;
    };
    // Faction 1's truce cost at hostility 0.5 and intimidation -1 is
    // 25 + 50 = 75 (S = 100); its alliance cost 25 + 50 + 75 = 150. The
    // partner has no totals of its own.
    const Case cases[] = {
        {"war with a hostile faction", Status::Hostile, 0.5f, 1000, true, Status::Hostile, 7},
        {"war with an ally", Status::Alliance, 0.5f, 1000, true, Status::Hostile, 0},
        {"truce between allies", Status::Alliance, 0.0f, 1000000, true, Status::Truce, 52},
        {"affordable truce", Status::Hostile, 0.5f, 75, true, Status::Truce, 0},
        {"unaffordable truce", Status::Hostile, 0.5f, 74, true, Status::Truce, 10},
        {"alliance at hostility 0.5", Status::Hostile, 0.5f, 1000, true, Status::Alliance, 0},
        {"alliance at hostility 0.51", Status::Hostile, 0.51f, 1000, true, Status::Alliance, 53},
        {"alliances switched off", Status::Hostile, 0.0f, 1000, false, Status::Alliance, 54},
        {"affordable alliance", Status::Truce, 0.5f, 150, true, Status::Alliance, 0},
        {"unaffordable alliance", Status::Truce, 0.5f, 149, true, Status::Alliance, 10},
        {"a status without a rule", Status::Hostile, 0.5f, 0, true, Status::Friendly, 0},
    };
    AddFactions(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relation& relation = game.GetFactionRelation(1, 2);
        relation.status = c.current;
        relation.hostility = c.hostility;
        relation.intimidation = -1.0f;
        game.GetFactionTable().SetAllowAlliances(c.allowAlliances);
        // Sets the totals directly, so the check sees exactly this income without a recount of
        // holdings.
        Faction(1).SetTotals(c.income, 0);
        Faction(2).SetTotals(0, 0);
        EXPECT_EQ(c.answer, game.GetFactionTable().CheckRelationChange(1, 2, static_cast<int32_t>(c.wanted)));
    }
}

// A renewal is weighed by the rise, not by the full cost. From -25 to 75 is exactly 100, which is
// not enough, while from -26 it is 101 and the renewal is open. That rise must also be affordable:
// an income of 100 would cover the cost of 75 but not the 101. From the lowest 32-bit value the
// rise does not fit in an int32_t, and the answer 10 shows that it does not wrap to a negative
// number.
TEST_F(sessionRelationsTest, ARunningTruceOrAllianceIsRenewedOnlyWhenItsCostRosePastTheThreshold) {
    struct Case {
        const char* name;
        int32_t     activeCost;
        bool        fixedCost;
        int32_t     income;
        int32_t     answer;
    };
    // The current truce cost is 75: more than 100 above 0 it is not.
    const Case cases[] = {
        {"risen by exactly 100", -25, false, 1000, 7},
        {"risen past 100", -26, false, 1000, 0},
        {"fixed", -1000, true, 1000, 7},
        {"risen, but unaffordable", -26, false, 100, 10},
        {"a saved cost at the lowest value", INT32_MIN, false, 1000, 10},
    };
    AddFactions(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relation& relation = game.GetFactionRelation(1, 2);
        relation.status = Status::Truce;
        relation.hostility = 0.5f;
        // Selector 0 makes faction 1, the proposer, the side that already pays.
        relation.primaryFaction = 0;
        relation.activeCost = c.activeCost;
        relation.fixedCost = c.fixedCost;
        Faction(1).SetTotals(c.income, 0);
        EXPECT_EQ(c.answer, game.GetFactionTable().CheckRelationChange(1, 2, static_cast<int32_t>(Status::Truce)));
    }
}

// The payer can be named in two ways that must not be mixed up: SetPrimarySelector takes 0 or 1,
// while SetPrimaryFaction takes a faction index and finds its side.
TEST_F(sessionRelationsTest, ThePayingSideIsSetByIndexOrSelectorAndNothingElse) {
    AddFactions(4);
    Relation& relation = game.GetFactionRelation(1, 3);
    relation.hostility = 0.5f;
    relation.fixedCost = true;
    // The first argument is the payer. Faction 3 is the second side of the record, so the selector
    // becomes 1 although 3 comes first in the call.
    game.GetFactionTable().ApplyTruce(3, 1);
    EXPECT_EQ(1u, relation.primaryFaction);
    EXPECT_EQ(&Faction(3), relation.GetPrimaryFaction());
    EXPECT_EQ(75, relation.activeCost) << "the truce cost of the new payer";
    EXPECT_FALSE(relation.fixedCost);

    EXPECT_EQ("RV3Exception: Error setting relation primary faction. Index cannot be greater than 1.",
              szntest::Raised([&] { relation.SetPrimarySelector(2); }));
    // The refused selector left the earlier payer in place.
    EXPECT_EQ(1u, relation.primaryFaction);
    // The field can be written without a check, so the getter has to test the range itself before
    // it picks a side.
    relation.primaryFaction = 2;
    EXPECT_EQ("RV3Exception: Error getting relation faction. Index cannot be greater than 1.",
              szntest::Raised([&] { relation.GetPrimaryFaction(); }));
    // Index 2 lies between the sides 1 and 3 but is neither of them. The message lists both sides
    // and then the index that was refused.
    EXPECT_EQ("RV3Exception: Error setting primary relation faction. (1, 3, 2)",
              szntest::Raised([&] { relation.SetPrimaryFaction(2); }));
}

// The payer and the faction that is recounted are chosen separately. Selector 1 makes faction 2
// the payer, so its truce cost is taken, but the recount goes to faction 1 because it is the first
// argument.
TEST_F(sessionRelationsTest, RefreshingTheCostTakesThePayersCurrentCostAndRecountsTheFirstFaction) {
    AddFactions(3);
    Relation& relation = game.GetFactionRelation(1, 2);
    relation.status = Status::Truce;
    relation.hostility = 0.5f;
    relation.primaryFaction = 1;
    relation.activeCost = 10;
    relation.fixedCost = true;
    game.GetFactionTable().RefreshRelationCost(1, 2);
    EXPECT_EQ(relation.GetTruceCostTotal(2), relation.activeCost);
    EXPECT_FALSE(relation.fixedCost);
    // Exactly one recount, and none for the partner, whose totals therefore keep the old cost
    // until its own next recount.
    EXPECT_EQ(1, Faction(1).recounts);
    EXPECT_EQ(0, Faction(2).recounts);
}

// Accepting replaces the old cost of 3 with the one that holds now, and clears both the day of the
// change and its news, so the offer can't be taken a second time from what is left.
TEST_F(sessionRelationsTest, AcceptingTheTruceCostPaysTheCurrentCostAndClosesTheOffer) {
    AddFactions(3);
    Relation& relation = game.GetFactionRelation(1, 2);
    relation.status = Status::Truce;
    relation.primaryFaction = 0;
    relation.activeCost = 3;
    relation.costChangeDay = 12.0f;
    RV3PtrList<KVTagBase> tags;
    const RV3PtrListIterTypes::tracked_iterator<KVTagBase> news(tags.PushBack(new KVTagBase(1, nullptr)));
    relation.costNews = news;
    // Called on the game and not on the faction table, with the faction to be recounted first.
    game.AcceptTruceCost(1, 2);
    EXPECT_EQ(relation.GetTruceCostTotal(1), relation.activeCost);
    EXPECT_FLOAT_EQ(0.0f, relation.costChangeDay);
    EXPECT_TRUE(news->IsDismissed());
    EXPECT_EQ(1, Faction(1).recounts);
    EXPECT_EQ(0, Faction(2).recounts);
}

// Who leads follows from who pays: selector 0 makes faction 1 the leader and faction 3 the junior
// partner. The question is asked from the junior's side, so it answers false for the leader, and
// false for both under a truce.
TEST_F(sessionRelationsTest, TheAllianceLeaderIsThePayingSideOfTheJuniorsAlliance) {
    AddFactions(4);
    Relation& relation = game.GetFactionRelation(1, 3);
    relation.status = Status::Alliance;
    relation.primaryFaction = 0;
    uint32_t leader = 99;
    EXPECT_TRUE(game.GetFactionTable().FindAllianceLeader(3, &leader));
    EXPECT_EQ(1u, leader);
    // The output pointer may be left out when only the yes or no matters.
    EXPECT_TRUE(game.GetFactionTable().FindAllianceLeader(3));
    EXPECT_FALSE(game.GetFactionTable().FindAllianceLeader(1, &leader)) << "the leader is no junior partner";
    relation.status = Status::Truce;
    EXPECT_FALSE(game.GetFactionTable().FindAllianceLeader(3, &leader));
}

// Case is ignored, but the whole name has to match, so the beginning of a name finds nothing. The
// name handed back is the faction's own spelling and not the one used in the search.
TEST_F(sessionRelationsTest, FactionsAreFoundByNameWhateverTheCase) {
    AddFactions({"neutral", "Athens", "sparta"});
    EXPECT_EQ(&Faction(1), game.GetFactionTable().FindFactionByName("athens"));
    EXPECT_EQ(&Faction(2), game.GetFactionTable().FindFactionByName("SPARTA"));
    EXPECT_EQ(nullptr, game.GetFactionTable().FindFactionByName("spart"));
    // Starts at a value that no faction here has, to show that a failed search returns 0 and
    // leaves the caller's variable alone.
    uint32_t index = 7;
    EXPECT_EQ(0, game.GetFactionTable().FindFactionIndex("persia", index));
    EXPECT_EQ(7u, index);

    game.GetFactionTable().SetPlayerFactionByName("ATHENS");
    EXPECT_EQ(1, game.GetPlayerFactionIndex());
    EXPECT_EQ("Athens", game.GetFactionTable().GetPlayerFactionName());
    EXPECT_EQ("RV3Exception: Player faction not found: persia",
              szntest::Raised([&] { game.GetFactionTable().SetPlayerFactionByName("persia"); }));
    // The name is looked up before anything is stored, so a failed change keeps the earlier
    // player.
    EXPECT_EQ(1, game.GetPlayerFactionIndex());
}

// The setter accepts 2 although the indices end at 1, so the problem only shows later. Writing
// still succeeds, and it is the reading that raises the error, because no faction has the saved
// name.
TEST_F(sessionRelationsTest, APlayerIndexPastTheFactionsHasTheEmptyNameWhichDoesNotLoad) {
    AddFactions({"neutral", "athens"});
    game.GetFactionTable().SetPlayerFactionIndex(2);
    EXPECT_EQ("", game.GetFactionTable().GetPlayerFactionName());
    RV3XMLTree saved(L"scenario");
    game.GetFactionTable().WritePlayerFaction(saved);
    EXPECT_EQ("<scenario><playerfaction></playerfaction></scenario>", szntest::Xml(saved));
    EXPECT_EQ("RV3Exception: Player faction not found: ", szntest::Raised([&] { game.GetFactionTable().ReadPlayerFaction(saved); }));
}

// The file holds the name and not the number, so loading has to search the factions. They must
// already be in the game when ReadPlayerFaction runs.
TEST_F(sessionRelationsTest, ThePlayerFactionIsSavedByNameAndLoadedIntoTheIndex) {
    AddFactions({"neutral", "athens", "sparta"});
    game.GetFactionTable().SetPlayerFactionIndex(2);
    RV3XMLTree saved(L"scenario");
    game.GetFactionTable().WritePlayerFaction(saved);
    EXPECT_EQ("<scenario><playerfaction>sparta</playerfaction></scenario>", szntest::Xml(saved));

    // Moved away from 2 first, since otherwise a load that did nothing would pass.
    game.GetFactionTable().SetPlayerFactionIndex(0);
    game.GetFactionTable().ReadPlayerFaction(saved);
    EXPECT_EQ(2, game.GetPlayerFactionIndex());
    game.GetFactionTable().ReadPlayerFaction(szntest::Parse("<scenario/>"));
    EXPECT_EQ(2, game.GetPlayerFactionIndex()) << "an absent element leaves the player as they were";
}

// Loads the real English string tables, so that option texts are compared with what the game would
// show and not with copies kept in the test.
class sessionBindingsTest : public testing::Test {
protected:
    // The path starts from a directory fixed at build time, so the test does not depend on where
    // it is run. The module list is static and stays valid after the constructor returns.
    sessionBindingsTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
    }
    static std::wstring Text(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }
    static std::wstring Text(const char* name) {
        return LanguageEntryText(GetLanguage(kLanguageKV).GetStringByName(name));
    }

    // As a member it is constructed before the constructor's body runs, so the tables are loaded
    // while it is already in place.
    ScopedLanguageTables m_tables;
};

// Values outside an enum, as the casts produce them, still get a text: an unknown difficulty reads
// like Expert, and unknown recruitment or food rates read like High. The difficulty texts do not
// follow the order of their numbers: Normal is 1259 and Expert 1258.
TEST_F(sessionBindingsTest, EachOptionValueShowsItsGameText) {
    using D = KVGame::Difficulty;
    using R = KVGame::RecruitmentRate;
    using F = KVGame::FoodProduction;
    struct Case {
        std::wstring shown, expected;
    };
    const Case cases[] = {
        {KVGame::GetDifficultyText(D::Casual), Text(1257)},
        {KVGame::GetDifficultyText(D::Normal), Text(1259)},
        {KVGame::GetDifficultyText(D::Expert), Text(1258)},
        {KVGame::GetDifficultyText(static_cast<D>(9)), Text(1258)},
        {KVGame::GetRecruitmentRateText(R::Off), Text("MenuOptionsRecruitmentOff")},
        {KVGame::GetRecruitmentRateText(R::Normal), Text("MenuOptionsRecruitmentNormal")},
        {KVGame::GetRecruitmentRateText(R::High), Text("MenuOptionsRecruitmentHigh")},
        {KVGame::GetRecruitmentRateText(static_cast<R>(-1)), Text("MenuOptionsRecruitmentHigh")},
        {KVGame::GetFoodProductionText(F::Normal), Text("MenuOptionsFoodProductionNormal")},
        {KVGame::GetFoodProductionText(F::High), Text("MenuOptionsFoodProductionHigh")},
        {KVGame::GetFoodProductionText(static_cast<F>(5)), Text("MenuOptionsFoodProductionHigh")},
    };
    for (const Case& c : cases) {
        // Two missing texts would compare as equal, so an empty expected text has to fail by
        // itself.
        EXPECT_FALSE(c.expected.empty());
        EXPECT_EQ(c.expected, c.shown);
    }
}

// Both checks here let the test go on: a wrong element name is reported, and a missing src gives
// an empty text that then fails the caller's comparison instead of following a null pointer.
std::wstring ImageSource(const RV3XMLTree& image) {
    EXPECT_EQ(image.GetName(), L"img");
    const RV3XMLDataAny* src = image.FindAttribute(L"src");
    return src ? std::wstring(src->GetString().Get()) : L"";
}

// Hostility runs from 0 to 1 and intimidation from -1 to 1, and each is cut into eight equal
// steps. Hostility 0.1249 x 8 = 0.9992 is still step 0, and intimidation -0.76 gives (-0.76 + 1) x
// 4 = 0.96, also step 0. The top value would come out as 8 and is held at 7.
TEST_F(sessionRelationsTest, TheDiplomacyListsImagesTakeOneOfEightStepsAndTheStatusItsIcon) {
    AddFactions(2);
    Relation& relation = game.GetFactionRelation(0, 1);
    struct Case {
        float        hostility, intimidation;
        std::wstring hostilityBar, intimidationBar;
    };
    // A level past the ends (or NaN, as a damaged saved game could give) takes the nearest end.
    const Case cases[] = {{1.0f, -1.0f, L"diplomacyhostilitybar7", L"diplomacyintimidationbar0"},
                          {0.99f, 1.0f, L"diplomacyhostilitybar7", L"diplomacyintimidationbar7"},
                          {0.5f, 0.0f, L"diplomacyhostilitybar4", L"diplomacyintimidationbar4"},
                          {0.1249f, -0.76f, L"diplomacyhostilitybar0", L"diplomacyintimidationbar0"},
                          {3.0f, 5.0f, L"diplomacyhostilitybar7", L"diplomacyintimidationbar7"},
                          {-2.0f, std::nanf(""), L"diplomacyhostilitybar0", L"diplomacyintimidationbar0"}};
    // NaN must end at step 0, which needs care: it fails ordinary comparisons, and converting it
    // to an integer is undefined in C++.
    for (const Case& c : cases) {
        relation.hostility = c.hostility;
        relation.intimidation = c.intimidation;
        EXPECT_EQ(ImageSource(*relation.BuildHostilityBar()), c.hostilityBar) << c.hostility;
        EXPECT_EQ(ImageSource(*relation.BuildIntimidationBar()), c.intimidationBar) << c.intimidation;
    }

    const std::pair<Status, std::wstring> statuses[] = {
        {Status::Hostile, L"Hostile"}, {Status::Truce, L"Truce"}, {Status::Alliance, L"Alliance"}};
    // In the same order as the statuses above, since the loop reads both arrays with one index.
    const wchar_t* icons[] = {L"diplomacyhostile", L"diplomacytruce", L"diplomacyalliance"};
    for (size_t i = 0; i < 3; ++i) {
        relation.status = statuses[i].first;
        EXPECT_EQ(relation.GetStatusString(), statuses[i].second);
        const std::unique_ptr<RV3XMLTree> icon = relation.BuildStatusIcon();
        EXPECT_EQ(icon->GetName(), L"");
        // Stops the test if the count is wrong, because front() on an empty list is undefined. The
        // icon is an img inside an outer element without a name, unlike the bars, where the img is
        // the root itself.
        ASSERT_EQ(icon->GetChildren().size(), 1u);
        EXPECT_EQ(ImageSource(*icon->GetChildren().front()->AsTree()), icons[i]);
    }
    // Friendly is the status of a faction with itself and has neither a text nor an icon, so both
    // calls raise an error instead of returning something empty.
    relation.status = Status::Friendly;
    EXPECT_THROW(relation.GetStatusString(), RV3Exception);
    EXPECT_THROW(relation.BuildStatusIcon(), RV3Exception);
}

}  // namespace
