/*
 * Checks two things derived from a brigade type's constants: its score for each AI role, and the
 * stats block shown to the player. The tests take types from the fixture, in places load a new
 * constants block over them, and compare the results with values worked by hand. Scores follow
 * from loading, so a bad skill level can surface as a load error, while stats are built on request
 * and can fail then. The stats text is compared whole with golden files and in part with a few
 * rounded values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BrigadeFixture.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using kvbrigadetest::BrigadeTypes;

// The fixture is built anew for each test, so constants loaded in one test do not reach another.
class BrigadeRolesTest : public testing::Test {
protected:
    BrigadeTypes types;
};

// Worked by hand from the fixture's constants (escort: melee 150, missile 12, range 30, hp 300,
// 1.5 recruits a man, cargo 8, logistics 2.4, run 12.4; catapult: missile 80, range 120, hp 50,
// 5 recruits a man, engineering 3, run 4.5; trireme: a water unit carrying troops, melee 100,
// hp 300, cargo 40, run 10).
TEST_F(BrigadeRolesTest, EachRoleScoresAsWorkedOutByHand) {
    // A score's place in its row is the role number. Role 4, for instance, agrees with (melee +
    // hit points) / 100 / recruits a man: the escort gives (150 + 300) / 100 / 1.5 = 3, the
    // catapult 50 / 100 / 5 = 0.1.
    const struct {
        const char* type;
        float       scores[KVBrigadeType::kAIRoleCount];
    } rows[] = {
        {"escort", {0, 1.865f, 5.065f, 4.865f, 3.0f, 0, 0, 5.4f, 0, 0, 0, 0, 0, 0}},
        {"catapult", {0, 0.45f, 13.783333f, 0.45f, 0.1f, 0, 0, 22.666667f, 1.0f, 0, 0, 0, 0, 0}},
        {"trireme", {0, 3.5f, 3.5f, 7.5f, 4.0f, 0, 0, 0, 0, 0, 0, 0, 1.0f, 0.2f}},
    };
    for (const auto& row : rows)
        for (int32_t role = 0; role < KVBrigadeType::kAIRoleCount; ++role)
            EXPECT_NEAR(types.Find(row.type)->GetAIRoleScore(role), row.scores[role], 1e-5) << row.type << " " << role;
}

TEST_F(BrigadeRolesTest, WorkersSlavesAndPlainLandTroopsScoreByKind) {
    const struct {
        const char* type;
        float       builder, miner, foodcarrier, garrison, sieger;
    } rows[] = {
        {"workers", 0.75f, 0.5f, 0.75f, 0, 0},
        {"slaves", 1.0f, 1.0f, 1.0f, 0, 0},
        {"levy", 0.5f, 0, 0, 0, 0},
    };
    // Roles are asked for by number here: 9, 10 and 11 are builder, miner and food carrier, 5 and
    // 6 garrison and sieger. Renumbering the roles means changing these lines and the column order
    // of the table above.
    for (const auto& row : rows) {
        const KVBrigadeType& type = *types.Find(row.type);
        EXPECT_FLOAT_EQ(type.GetAIRoleScore(9), row.builder) << row.type;
        EXPECT_FLOAT_EQ(type.GetAIRoleScore(10), row.miner) << row.type;
        EXPECT_FLOAT_EQ(type.GetAIRoleScore(11), row.foodcarrier) << row.type;
        EXPECT_FLOAT_EQ(type.GetAIRoleScore(5), row.garrison) << row.type;
        EXPECT_FLOAT_EQ(type.GetAIRoleScore(6), row.sieger) << row.type;
    }
    // A plain land type that fights: a garrison by its recruits, a sieger by its defence.
    ASSERT_EQ(types.LoadConstants("<globals><brigadeconst brigadetype=\"levy\"><constmeleedamageperday>10"
                                  "</constmeleedamageperday><consthitpoints>40</consthitpoints>"
                                  "<constmissiledefence>0.5</constmissiledefence><constrecruitsperman>0.5"
                                  "</constrecruitsperman><constengineering>2</constengineering></brigadeconst>"
                                  "</globals>"),
              "");
    const KVBrigadeType& levy = *types.Find("levy");
    EXPECT_FLOAT_EQ(levy.GetAIRoleScore(5), 2.0f);
    // Recruits a man is 0.5 here but is raised to 1 before dividing: (10 + 40) / 100 / 1 = 0.5.
    // Without that floor the score would be 1.
    EXPECT_FLOAT_EQ(levy.GetAIRoleScore(4), 0.1f + 0.4f) << "per man is at least 1";
    // Missile defence times hit points gives 20, and the two smaller terms bring it to 21.25.
    EXPECT_FLOAT_EQ(levy.GetAIRoleScore(6), 0.5f * 40.0f + 0.25f + 1.0f);
}

TEST_F(BrigadeRolesTest, AnUnknownRoleOrSkillLevelIsRefused) {
    // Valid roles run from 0 to 13, so these are the nearest values outside on either side.
    for (int32_t role : {-1, 14})
        EXPECT_EQ(kvworldtest::ThrownMessage([&] { types.Find("escort")->ComputeAIRoleScore(role); }),
                  "Error update ai role scores. Unknown role.");
    EXPECT_NE(types.LoadConstants("<globals><brigadeconst brigadetype=\"escort\"><constmeleedamageperday>1"
                                  "</constmeleedamageperday><constlogistics>4.5</constlogistics></brigadeconst>"
                                  "</globals>")
                  .find("Skill level exceeds maximum levels."),
              std::string::npos)
        << "4.5 rounds to 5";
    EXPECT_EQ(types.LoadConstants("<globals><brigadeconst brigadetype=\"workers\"><constlogistics>9"
                                  "</constlogistics></brigadeconst></globals>"),
              "")
        << "a type that does not fight never asks for the level";
}

// The tree is owned by the caller's pointer, and the returned pointer is just a second view of it,
// not to be deleted. The root has no name, so its children are written one to a line instead of
// the root itself.
std::string StatsText(const KVBrigadeType& type) {
    std::unique_ptr<RV3XMLTree> stats;
    const RV3XMLTree* answered = type.BuildStatsXML(stats);
    EXPECT_EQ(answered, stats.get());
    EXPECT_EQ(stats->GetName(), L"");
    std::ostringstream text;
    for (const RV3XMLElement* paragraph : stats->GetChildren()) {
        paragraph->Write(text);
        text << "\n";
    }
    return text.str();
}

// The golden files hold the blocks as the encyclopedia gets them; KESTRION_WRITE_GOLDEN rewrites them.
TEST_F(BrigadeRolesTest, TheStatsBlockMatchesItsGoldenFile) {
    for (const char* name : {"catapult", "trireme"}) {
        const std::string text = StatsText(*types.Find(name));
        const std::string golden = std::string("stats-") + name + ".xml";
        // The variable counts as set whatever its value, even an empty one. The temporary stream
        // is closed at the end of this statement, so the new text is on disk before the comparison
        // that follows.
        if (std::getenv("KESTRION_WRITE_GOLDEN")) std::ofstream(KESTRION_TEST_DATA_DIR "/brigades/" + golden) << text;
        EXPECT_EQ(text, kvbrigadetest::ReadFixture(golden)) << name;
    }
}

TEST_F(BrigadeRolesTest, TheStatsRoundTheirValues) {
    const std::string escort = StatsText(*types.Find("escort"));
    // Fractions are shown as whole percentages: the escort's missile defence of 0.25 must read 25.
    for (const char* shown : {"Recruits:</a></b><move fromleft='50'/>15", "Missile defence:</a></b><move "
                                                                           "fromleft='50'/>25",
                              "<move fromleft='50'/>6, 12</dd>", "Initiative:</a></b><move fromleft='40'/>Very good"})
        EXPECT_NE(escort.find(shown), std::string::npos) << shown << "\n" << escort;
    // The load accepts 1e10 because a constant is a float. The refusal comes later, when the stats
    // turn the cost into an integer too narrow to hold it.
    ASSERT_EQ(types.LoadConstants("<globals><brigadeconst brigadetype=\"levy\"><constcostperday>1e10"
                                  "</constcostperday></brigadeconst></globals>"),
              "");
    std::unique_ptr<RV3XMLTree> stats;
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { types.Find("levy")->BuildStatsXML(stats); }),
              "Value 1e+10 can not be represented in the target integer type.");
    // A failed build leaves the caller's pointer null, so no half-built block can be taken for a
    // finished one.
    EXPECT_EQ(stats, nullptr);
}

}  // namespace
