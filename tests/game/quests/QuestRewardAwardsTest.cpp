// What each reward kind gives when its task completes, in the rewards' world
// (QuestRewardWorld.h).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "QuestRewardWorld.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/session/KVGame.h"

namespace {

using questtest::MessageOf;
using questtest::Read;

using questtest::QuestRewardAwards;

TEST_F(QuestRewardAwards, GoldJoinsTheIncomeOfThePlayersFaction) {
    // The test faction counts its recounts, which the cast makes visible. Income and count are
    // taken before the award because the checks below are relative to them.
    auto& player = static_cast<kvworldtest::TestFaction&>(*game.GetFaction(kPlayer));
    const int32_t income = player.GetBaseIncome();
    const int recounts = player.recounts;
    Award<KVQuestRewardGold>("<s><gold>500</gold></s>");
    EXPECT_EQ(player.GetBaseIncome(), income + 500);
    EXPECT_EQ(player.recounts, recounts + 1) << "the holdings are counted again";
    // Without its element the amount is 0: nothing is given.
    Award<KVQuestRewardGold>("<s/>");
    EXPECT_EQ(player.GetBaseIncome(), income + 500);
    // The largest amount holds the income at its top instead of wrapping round to a debt.
    KVQuestRewardGold fortune;
    // The amount is unsigned and the income signed, both of 32 bits. Converted directly,
    // 4294967295 would become -1 and lower the income by one; the award has to end at 2147483647
    // instead.
    fortune.gold = std::numeric_limits<uint32_t>::max();
    fortune.Award(task);
    EXPECT_EQ(player.GetBaseIncome(), std::numeric_limits<int32_t>::max());
}

// The sums are 9800 + 500 = 10300, held at the maximum of 10000, and 300 - 500 = -200, held at 0.
// A size of 0 changes nothing, and a city name that is not found is passed over without an error,
// leaving abdera as it was.
TEST_F(QuestRewardAwards, PopulationStaysWithinNoneAndTheCitysMaximum) {
    struct Case {
        float       before;
        const char* markup;
        float       after;
    } const cases[] = {
        {9800.0f, "<s><city>abdera</city><size>500</size></s>", 10000.0f},
        {300.0f, "<s><city>abdera</city><size>-500</size></s>", 0.0f},
        {300.0f, "<s><city>abdera</city><size>0</size></s>", 300.0f},
        {300.0f, "<s><city>Nowhere</city><size>50</size></s>", 300.0f},
    };
    abdera->SetMaxPopulation(10000);
    for (const Case& c : cases) {
        // The population is set anew for every case, so no case depends on the result of the one
        // before.
        abdera->SetNativePopulation(c.before);
        Award<KVQuestRewardPop>(c.markup);
        EXPECT_EQ(abdera->GetNativePopulation(), c.after) << c.markup;
    }
}

TEST_F(QuestRewardAwards, CitiesAreMadeLoyalCapturedAndFilledOnlyWhereTheyMayBe) {
    Award<KVQuestRewardPreventRebellion>("<s><city>abdera</city></s>");
    // The flags are a bit set, so the one bit is masked out and the others do not matter.
    EXPECT_TRUE(abdera->GetFlags() & KVCity::kFlagDontRebel);

    // The player's own city is not captured again; another faction's is taken.
    Award<KVQuestRewardCapture>("<s><city>abdera</city></s>");
    EXPECT_EQ(abdera->GetFactionIndex(), kPlayer);
    // -1 means no captor. Had the award captured the player's own city, the player would be
    // entered here as its captor.
    EXPECT_EQ(abdera->GetCaptorFaction(), -1);

    abdera->SetNativePopulation(20.0f);
    abdera->SetAvailableRecruits(5.0f);
    Award<KVQuestRewardFillRecruits>("<s><citytag>abdera</citytag></s>");
    EXPECT_EQ(abdera->GetAvailableRecruits(), 200.0f);

    // From here the city belongs to Kyme. The recruits go back to 5 so that a refill would show,
    // and the capture further down needs this foreign owner to have something to take.
    abdera->SetOwnFaction(kKyme);
    abdera->SetAvailableRecruits(5.0f);
    Award<KVQuestRewardFillRecruits>("<s><citytag>abdera</citytag></s>");
    EXPECT_EQ(abdera->GetAvailableRecruits(), 5.0f) << "another faction's city gets no recruits";
    Award<KVQuestRewardCapture>("<s><city>abdera</city></s>");
    EXPECT_EQ(abdera->GetFactionIndex(), kPlayer);
    // A city that is not there: nothing, and no error.
    EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardCapture>("<s><city>Nowhere</city></s>"); }), "nothing raised");
}

// Hostility runs from 0 to 1 and intimidation from -1 to 1. So 0.9 + 0.3 ends at 1, 0.2 - 0.5 at 0
// and -0.8 - 0.5 at -1, while 0.5 + 0.25 = 0.75 lies inside the range and is kept as it is.
TEST_F(QuestRewardAwards, RelationChangesStayWithinTheirBounds) {
    struct Case {
        const char* markup;
        bool        hostility;  // else intimidation
        float       before;
        float       after;
    } const cases[] = {
        {"<s><hostility>0.3</hostility><faction>Kyme</faction></s>", true, 0.9f, 1.0f},
        {"<s><hostility>-0.5</hostility><faction>Kyme</faction></s>", true, 0.2f, 0.0f},
        {"<s><hostility>0.25</hostility><faction>Kyme</faction></s>", true, 0.5f, 0.75f},
        {"<s><intimidation>-0.5</intimidation><faction>Kyme</faction></s>", false, -0.8f, -1.0f},
        {"<s><intimidation>0.5</intimidation><faction>Kyme</faction></s>", false, 0.8f, 1.0f},
        // No change given: 0.
        {"<s><faction>Kyme</faction></s>", true, 0.4f, 0.4f},
    };
    for (const Case& c : cases) {
        // A reference to the live relation, not a copy: the value read after the award is the one
        // the award has changed.
        KVEntityFactionRelation& relation = Relation(kKyme);
        (c.hostility ? relation.hostility : relation.intimidation) = c.before;
        if (c.hostility)
            Award<KVQuestRewardHostility>(c.markup);
        else
            Award<KVQuestRewardIntimidation>(c.markup);
        // The sums are floats, so the comparison allows for a last-digit rounding difference.
        EXPECT_FLOAT_EQ(c.hostility ? relation.hostility : relation.intimidation, c.after) << c.markup;
    }
}

// Adding NaN gives NaN, and each ordered comparison with NaN is false, so a clamp written as two
// comparisons can let it through. The awards must end at the lower bound instead, 0 for hostility
// and -1 for intimidation, and so keep NaN out of the relation.
TEST_F(QuestRewardAwards, ARelationThatIsNoNumberBecomesTheLowerBound) {
    KVQuestRewardHostility hostility;
    hostility.hostility = std::numeric_limits<float>::quiet_NaN();
    hostility.factions = {"Kyme"};
    Relation(kKyme).hostility = 0.5f;
    hostility.Award(task);
    EXPECT_EQ(Relation(kKyme).hostility, 0.0f);
    KVQuestRewardIntimidation intimidation;
    intimidation.intimidation = std::numeric_limits<float>::quiet_NaN();
    intimidation.factions = {"Kyme"};
    Relation(kKyme).intimidation = 0.5f;
    intimidation.Award(task);
    EXPECT_EQ(Relation(kKyme).intimidation, -1.0f);
}

// Every name is looked up first: an unknown one changes no relation at all.
TEST_F(QuestRewardAwards, AnUnknownFactionChangesNoRelation) {
    Relation(kKyme).hostility = 0.5f;
    // Kyme comes before the unknown name on purpose: an award that applied changes while still
    // looking up names would already have moved Kyme to 0.75 when it raised.
    EXPECT_EQ(MessageOf([&] {
                  Award<KVQuestRewardHostility>("<s><hostility>0.25</hostility><faction>Kyme</faction>"
                                                "<faction>Atlantis</faction></s>");
              }),
              "Error awarding hostility change. Faction now found: Atlantis");
    EXPECT_EQ(Relation(kKyme).hostility, 0.5f);
    Relation(kKyme).intimidation = 0.5f;
    EXPECT_EQ(MessageOf([&] {
                  Award<KVQuestRewardIntimidation>("<s><intimidation>0.25</intimidation><faction>Kyme</faction>"
                                                   "<faction>Atlantis</faction></s>");
              }),
              "Error awarding intimidation change. Faction now found: Atlantis");
    EXPECT_EQ(Relation(kKyme).intimidation, 0.5f);
}

// The object is given as a number, its ID, or as a tag, and both forms reach the same fort here.
// Without a type element the cargo is supplies.
TEST_F(QuestRewardAwards, CargoGoesIntoTheStoreOfItsTypeOfTheObjectByIdOrTag) {
    // Both stores are read first because the checks are relative to them; the fort need not start
    // empty.
    const float supplies = fort->GetCargo(KVCmdObject::kCargoSupplies), ore = fort->GetCargo(KVCmdObject::kCargoOre);
    Award<KVQuestRewardCargo>("<s><object>520</object><cargo>12.5</cargo></s>");
    EXPECT_EQ(fort->GetCargo(KVCmdObject::kCargoSupplies), supplies + 12.5f);
    Award<KVQuestRewardCargo>("<s><object>kymefort</object><cargo>3</cargo><type>ore</type></s>");
    EXPECT_EQ(fort->GetCargo(KVCmdObject::kCargoOre), ore + 3.0f);
    // No store holds cargo of no type; an object that is not there gets nothing.
    Award<KVQuestRewardCargo>("<s><object>520</object><cargo>7</cargo><type>none</type></s>");
    Award<KVQuestRewardCargo>("<s><object>9999</object><cargo>7</cargo></s>");
    Award<KVQuestRewardCargo>("<s><object>nowhere</object><cargo>7</cargo></s>");
    EXPECT_EQ(fort->GetCargo(KVCmdObject::kCargoSupplies), supplies + 12.5f);
    EXPECT_EQ(fort->GetCargo(KVCmdObject::kCargoOre), ore + 3.0f);
    // An ID or tag that matches no object is ignored, but 52x is taken for a number and fails to
    // convert, so this one raises.
    EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardCargo>("<s><object>52x</object><cargo>7</cargo></s>"); }),
              "Bad lexical cast.");
}

TEST_F(QuestRewardAwards, AnObjectiveRewardStartsWhatItNamesAndWhatHasNotStarted) {
    questtest::Objective next;
    questtest::Task      step;
    // The manager finds entries by path. An entry without a task stands for the objective itself,
    // while next.step gives both the objective and its task.
    manager->tasks[L"next"] = {&next, nullptr};
    manager->tasks[L"next.step"] = {&next, &step};
    // Naming a task also starts its objective, unless that is already running: then the objective
    // gets no second start and the task alone is started. Naming just the objective starts no
    // task.
    struct Case {
        const char* path;
        bool        started;
        int         objectiveStarts;
        int         taskStarts;
    } const cases[] = {
        {"next", false, 1, 0},
        {"next.step", false, 1, 1},
        {"next.step", true, 0, 1},
    };
    for (const Case& c : cases) {
        next.starts = step.starts = 0;
        // The discovered flag is what tells the award that an objective has started.
        next.discovered = c.started;
        Award<KVQuestRewardObjective>(std::string("<s><objective>") + c.path + "</objective></s>");
        EXPECT_EQ(next.starts, c.objectiveStarts) << c.path << (c.started ? " started" : "");
        EXPECT_EQ(step.starts, c.taskStarts) << c.path;
    }
    EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardObjective>("<s><objective>lost</objective></s>"); }),
              "Couldn't find objective 'lost'");
}

// Adds to the rewards' world a snapshot for before-and-after comparison and a builder for brigade
// markup.
class QuestBrigadeReward : public QuestRewardAwards {
protected:
    // What a reward that fails must leave as it was.
    struct World {
        std::size_t brigades, ids, homes;
        // The defaulted comparison covers every member, so a count added to the struct is compared
        // as well, provided Now fills it in.
        bool operator==(const World&) const = default;
    };
    World Now() { return {game.GetBrigades().Size(), game.GetObjectIds().size(), abdera->GetHomeBrigades().size()}; }
    // All markup built here carries the tag new, by which the tests find the brigade afterwards. A
    // second brigade in the same test needs a tag of its own, so its markup is written out in
    // full.
    static std::string Reward(const std::string& fields) {
        return "<s><brigadetype>cmdfoot</brigadetype><name>Strings::RewardGoldComplete</name><tag>new</tag>" + fields +
               "</s>";
    }
};

TEST_F(QuestBrigadeReward, AHomeCityTakesTheBrigadeInAndListsIt) {
    const World before = Now();
    Award<KVQuestRewardBrigade>(Reward("<home>abdera</home>"));
    KVBrigade* brigade = Tagged("new");
    // Stops the test here if no brigade was made, since the lines below dereference the pointer.
    ASSERT_NE(brigade, nullptr);
    EXPECT_EQ(game.GetBrigades().Size(), before.brigades + 1);
    EXPECT_EQ(brigade->GetHome().Get(), abdera);
    // The markup names no container, so the home serves as the container too.
    EXPECT_EQ(brigade->GetContainer().Get(), abdera);
    EXPECT_EQ(abdera->GetHomeBrigades().size(), before.homes + 1);
    EXPECT_EQ(brigade->GetFactionIndex(), kPlayer);
    // The container belongs to the player's own faction, so the brigade has no captor.
    EXPECT_EQ(brigade->GetCaptorFaction(), -1);
    EXPECT_EQ(brigade->GetID() & 0x10000u, 0x10000u) << "an ID of the play space";
    EXPECT_EQ(game.FindCmdObject(brigade->GetID()).Get(), brigade);
    EXPECT_EQ(brigade->GetNameIndex(), questtest::GameIndex("Strings::RewardGoldComplete"));
    EXPECT_EQ(brigade->GetUnitCount(), 4u);
    // A brigade inside a city is placed at the city's exit point.
    RV3Vector exit;
    abdera->GetExit(exit);
    EXPECT_EQ(brigade->GetPosition().x, exit.x);
    EXPECT_EQ(brigade->GetPosition().y, exit.y);
    // Its type uses unit points: a second brigade of the type at home gets a number of its own.
    Award<KVQuestRewardBrigade>(
        "<s><brigadetype>cmdfoot</brigadetype><name>Strings::RewardGoldComplete</name><tag>second</tag>"
        "<home>abdera</home></s>");
    ASSERT_NE(Tagged("second"), nullptr);
    EXPECT_NE(Tagged("second")->GetHomeCityNumber(), brigade->GetHomeCityNumber());
}

// The captor follows from who owns the container, not from the home: the brigade's own faction
// stays the player while Kyme, the fort's owner, holds it.
TEST_F(QuestBrigadeReward, AForeignContainerIsTheCaptorAndAFortHomeIsOnlyTheHome) {
    const World before = Now();
    Award<KVQuestRewardBrigade>(Reward("<home>kymefort</home>"));
    KVBrigade* brigade = Tagged("new");
    ASSERT_NE(brigade, nullptr);
    EXPECT_EQ(brigade->GetHome().Get(), fort);
    EXPECT_EQ(brigade->GetContainer().Get(), fort);
    // With the fort as home, the city's list of home brigades must not grow.
    EXPECT_EQ(abdera->GetHomeBrigades().size(), before.homes);
    EXPECT_EQ(brigade->GetOwnFactionIndex(), kPlayer);
    EXPECT_EQ(brigade->GetCaptorFaction(), kKyme);

    // Home and container differ here. The home is the player's city, but the brigade stands in
    // Kyme's fort and is therefore held by Kyme.
    Award<KVQuestRewardBrigade>(
        "<s><brigadetype>cmdfoot</brigadetype><name>Strings::RewardGoldComplete</name><tag>held</tag>"
        "<home>abdera</home><container>kymefort</container></s>");
    KVBrigade* held = Tagged("held");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetHome().Get(), abdera);
    EXPECT_EQ(held->GetContainer().Get(), fort);
    EXPECT_EQ(held->GetCaptorFaction(), kKyme);
}

// -1 stands for no change, so the initiative stays what the brigade type gives, while 3 replaces
// the engineering level.
TEST_F(QuestBrigadeReward, NegativeSkillsKeepTheTypesAndOthersAreSet) {
    Award<KVQuestRewardBrigade>(Reward("<home>abdera</home><initiative>-1</initiative><engineering>3</engineering>"));
    KVBrigade* brigade = Tagged("new");
    ASSERT_NE(brigade, nullptr);
    // A brigade of the same type with no skills in its markup supplies the values to expect, so
    // the test does not depend on the numbers in the type's data.
    Award<KVQuestRewardBrigade>(
        "<s><brigadetype>cmdfoot</brigadetype><name>Strings::RewardGoldComplete</name><tag>plain</tag>"
        "<home>abdera</home></s>");
    const auto skills = brigade->GetSkillLevels(), plain = Tagged("plain")->GetSkillLevels();
    EXPECT_EQ(skills[0], plain[0]) << "initiative: the type's";
    EXPECT_EQ(skills[3], 3) << "engineering";
}

// Everything is checked before the brigade is made: a reward that cannot be
// given leaves no brigade, no ID and no home listing behind.
TEST_F(QuestBrigadeReward, AFailingRewardLeavesNothingBehind) {
    // The last case names neither home nor container. The missing home is not itself refused; the
    // container falls back to it and is empty too, so the container check raises, with an empty
    // name between the two spaces of its message.
    struct Case {
        std::string markup;
        std::string message;
    } const cases[] = {
        {"<s><brigadetype>nosuchtype</brigadetype><name>Strings::RewardGoldComplete</name><home>abdera</home></s>",
         "Unrecognized brigade entity type: nosuchtype"},
        {Reward("<home>atlantis</home>"), "Unrecognized home: atlantis"},
        {"<s><brigadetype>cmdfoot</brigadetype><home>abdera</home></s>", "Reward brigade name cannot be 0"},
        {Reward("<home>abdera</home><container>atlantis</container>"), "Brigade container atlantis not found."},
        {Reward(""), "Brigade container  not found."},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a failing case does not upset the comparison of the next.
        const World before = Now();
        EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardBrigade>(c.markup); }), c.message);
        EXPECT_TRUE(Now() == before) << c.markup;
    }
}

TEST_F(QuestBrigadeReward, ExpandGivesTheTaggedBrigadeOneMoreReinforcement) {
    Award<KVQuestRewardBrigade>(Reward("<home>abdera</home>"));
    KVBrigade* brigade = Tagged("new");
    ASSERT_NE(brigade, nullptr);
    // The type may already bring reinforcements, so the count is read before the award and the
    // check is for one more than that.
    const int32_t count = brigade->GetNumReinforcements();
    Award<KVQuestRewardExpand>("<s><tag>new</tag></s>");
    EXPECT_EQ(brigade->GetNumReinforcements(), count + 1);
    // A tag that names no brigade gives nothing.
    EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardExpand>("<s><tag>nobody</tag></s>"); }), "nothing raised");
}

}  // namespace

namespace questtest {

// The migrants are ordered from the independents' migrant goal, which their AI keeps: the spawn
// point of the tag keeps that many more and may spawn again at once. Without the goal, or without
// such a point, the award raises and nothing changes.
TEST_F(QuestRewardAwards, MigrantsAreOrderedAtTheIndependentsSpawnPoint) {
    // Faction 0 is the independents.
    KVEntityFaction* independents = game.GetFaction(0);
    ASSERT_NE(independents, nullptr);
    const std::string markup = "<s><spawnpoint>well</spawnpoint><size>3</size></s>";
    EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardMigrants>(markup); }), "Spawn migrant goal not found in faction.")
        << "a faction without an AI";
    // Now there is an AI but still no migrant goal, and the award must give the same error as
    // without an AI.
    game.GetAISession().Join(*independents);
    EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardMigrants>(markup); }), "Spawn migrant goal not found in faction.");

    // Nothing here hands the goal to the AI, yet the next award finds it: constructing it with the
    // faction is enough. It therefore has to be made after the faction has joined the AI session.
    auto* goal = new KVAIGoalManageMigrants(independents);
    KVAIGoalManageMigrants::SpawnPoint well;
    well.scriptTag = L"well";
    well.pos = RV3Vector(20.0f, 30.0f);
    // One migrant already ordered plus the three of the markup gives 4; the award adds to the
    // number and does not replace it.
    well.numMigrants = 1;
    well.lastSpawnDay = 40.0f;
    goal->GetSpawnPoints().push_back(well);
    Award<KVQuestRewardMigrants>(markup);
    EXPECT_EQ(goal->GetSpawnPoints().front().numMigrants, 4);
    EXPECT_EQ(goal->GetSpawnPoints().front().lastSpawnDay, 0.0f) << "the point may spawn again at once";
    EXPECT_EQ(MessageOf([&] { Award<KVQuestRewardMigrants>("<s><spawnpoint>ford</spawnpoint></s>"); }),
              "Error spawning migrants. Spawn point not found: ford");
    // The award for the unknown point ford must not fall back on the one point there is, so well
    // stays at 4.
    EXPECT_EQ(goal->GetSpawnPoints().front().numMigrants, 4);
    // Comes after the last look at the goal, which the AI keeps.
    independents->SetAI(nullptr);
}

}  // namespace questtest
