// Raid nodes: the threat the AI sees at one, and the row a saved game keeps of it.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "SavedSessionWorld.h"
#include "game/routes/KVRaidNode.h"
#include "game/session/KVGame.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Runs raid nodes against a real session world and checks two things: the threat a node reports as
// the game day moves, and what Save and Load keep of its last raid and last threat. Each test adds
// nodes to the world's game or takes the fixture map's own, sets their values, then reads them
// back directly, through an XML element or from a saved game's text.
class raidnodeRows : public testing::Test {
protected:
    KVRaidNode& AddNode() {
        auto* node = new KVRaidNode(&world);
        world.game->AddRaidNode(node);
        return *node;
    }
    static std::string Text(RV3XMLTree& element) {
        std::ostringstream out;
        element.WriteIndented(out, "", true);
        return out.str();
    }

    // Members are built in this order and destroyed in reverse, so the tables and the clock exist
    // before the world and outlive it.
    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;
};

TEST_F(raidnodeRows, TheLastThreatFadesOverSixtyDaysAfterARaidAndNeverBelowTheStandingOne) {
    KVRaidNode& node = AddNode();
    node.SetThreat(2.0f);
    world.game->SetGameDay(0.0f);
    EXPECT_FLOAT_EQ(node.GetThreat(), 2.0f) << "before the first raid";
    node.SetLastThreat(8.0f);
    node.SetLastRaid(10.0f);
    // The fade is linear from the day of the raid: on day 40, 30 of 60 days are gone and 8 * (1 -
    // 30/60) = 4. Day 55 gives 8 * 15/60 = 2, just the standing threat, which holds from then on.
    for (auto [day, threat] : {std::pair{10.0f, 8.0f}, {40.0f, 4.0f}, {55.0f, 2.0f}, {70.0f, 2.0f}, {200.0f, 2.0f}}) {
        world.game->SetGameDay(day);
        EXPECT_FLOAT_EQ(node.GetThreat(), threat) << day;
    }
}

TEST_F(raidnodeRows, ARowKeepsWhatDiffersFromZeroAndALoadFindsItsNodeByItsId) {
    KVRaidNode& quiet = AddNode();
    // A new node's last raid is -100, which differs from zero and would be written, so it has to
    // be set to 0 for an empty row.
    quiet.SetLastRaid(0.0f);
    KVRaidNode& raided = AddNode();
    raided.SetLastRaid(12.5f);
    raided.SetLastThreat(3.0f);
    RV3XMLTree scenario(L"scenario");
    for (KVRaidNode* node : {&quiet, &raided}) {
        auto* element = new RV3XMLTree(L"raidnode");
        scenario.AddChild(element);
        node->Save(*element);
    }
    const std::string text = Text(scenario);
    // Counts opening tags only: a closing tag has a slash after its bracket and does not match.
    const auto count = [&text](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<lastraid"), 1u) << "both values 0: that row holds nothing\n" << text;
    EXPECT_EQ(count("<lastthreat"), 1u) << text;
    EXPECT_NE(text.find("12.5"), std::string::npos) << text;

    RV3XMLTree row(L"raidnode");
    raided.Save(row);
    KVRaidNode& fresh = AddNode();
    fresh.Load(row);
    EXPECT_FLOAT_EQ(fresh.GetLastRaid(), 12.5f);
    EXPECT_FLOAT_EQ(fresh.GetLastThreat(), 3.0f);
    // The node still holds 12.5 and 3 here, so this shows that Load overwrites old values with 0
    // instead of leaving them.
    RV3XMLTree empty(L"raidnode");
    fresh.Load(empty);
    EXPECT_FLOAT_EQ(fresh.GetLastRaid(), 0.0f) << "an absent value reads as 0";
    EXPECT_FLOAT_EQ(fresh.GetLastThreat(), 0.0f);
}

// Before the first raid the last threat counts for nothing, however high: only the standing one.
TEST_F(raidnodeRows, ANodeNeverRaidedGivesOnlyItsStandingThreat) {
    KVRaidNode& node = AddNode();
    node.SetThreat(2.0f);
    node.SetLastThreat(8.0f);
    world.game->SetGameDay(0.0f);
    // Day 0 is already 100 days after this starting value, longer than the sixty-day fade.
    EXPECT_FLOAT_EQ(node.GetLastRaid(), -100.0f);
    EXPECT_FLOAT_EQ(node.GetThreat(), 2.0f);
}

// The game's row of the map's node: with both values 0 the element holds its ID and nothing else.
TEST_F(raidnodeRows, TheSavedGameKeepsAQuietNodeAsItsIdAlone) {
    auto node = world.game->TrackRaidNodeById(900);
    ASSERT_TRUE(node.IsValid()) << "the fixture map's node";
    node->SetLastRaid(0.0f);
    const std::string path = std::string(KESTRION_TEST_HOME) + "/raidnode-quiet.KestrionSaveGame";
    world.Save(path, true);
    const std::string text = mapgametest::FileText(path);
    EXPECT_NE(text.find("<raidnode id='900'/>"), std::string::npos) << text;
}

}  // namespace
