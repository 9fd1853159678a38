// A whole scenario through every serializer kind at once: the fake game's
// field list writes defaults, enumerations, containers, a map of command
// variables, vectors, a curve and object references into one tree, which
// travels as a tree, as a binary document and as indented text, and reads
// back into a freshly made map equal to the original.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "SznFakeGame.h"
#include "SznTestSupport.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using szntest::Describe;
using szntest::Xml;

class RV3SerializerScenarioTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::string(KESTRION_TEST_HOME) + "/szn-scenario/" + test->name();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        szntest::MakeFakeMap(m_game, m_entities);
        FillScenario();
    }

    void FillScenario() {
        m_game.name           = "Marathon";
        m_game.turn           = 42;
        m_game.timescale      = 2.5f;
        m_game.difficulty     = FakeDifficulty::Hard;
        m_game.paused         = true;
        m_game.startpos       = RV3Vector(12.5f, -3.0f);
        m_game.camera.degree  = 2;
        m_game.camera.type    = RV3NurbsCurveBase::Endpoint;
        m_game.camera.weights = {1.0f, 0.5f, 1.0f};
        m_game.camera.points  = {{0, 0, 10}, {50, 25, 12.5f}, {100, 0, 10}};
        m_game.tags           = {"night", "coastal"};
        m_game.ratings        = {4.5f, 0.0f};
        m_game.news           = {L"\x03a3\x03c0\x03ac\x03c1\x03c4\x03b7 marches", L""};

        FakeBuilding& granary = *m_game.buildings[0];
        granary.hitpoints     = 55.5f;
        granary.stage         = 2;
        granary.cargo         = {"grain", "wine"};
        FakeRelation& war     = *m_game.relations[0];
        war.hostility         = 0.75f;
        war.status            = FakeStatus::War;
        FakeRaidNode& raided  = *m_game.raidnodes[0];
        raided.lastraid       = 120.0f;
        raided.lastthreat     = 0.25f;

        FakeBrigade& hoplites = *MakeBrigade("hoplite");
        hoplites.name         = L"Sacred Band";
        hoplites.morale       = 0.5f;
        hoplites.level        = 3;
        hoplites.position     = RV3Vector(100.25f, 200.0f);
        hoplites.homecity     = &granary;
        hoplites.route        = {{1, 2}, {3, 4}};
        hoplites.command      = dynamic_cast<FakeCommand*>(m_entities.CreateEntity("command", "move", kFakeUnknownClassId));
        hoplites.command->target = RV3Vector(5, 6);
        // A float whose text form would lose bits travels as the integer with its bits.
        FakeVariableData height{};
        height.f = 3.14159274f;
        FakeVariableData drag{};
        drag.id = 1;
        hoplites.command->variables = {{TargetHeight, height}, {Drag, drag}};
        MakeBrigade("archer");
    }

    FakeBrigade* MakeBrigade(const char* type) {
        auto* brigade = dynamic_cast<FakeBrigade*>(m_entities.CreateEntity("brigade", type, kFakeBrigadeClassId));
        m_game.brigades.push_back(brigade);
        return brigade;
    }

    RV3XMLTree WriteScenario() {
        RV3XMLTree tree(L"scenario");
        MakeBoundSerializer(&m_game).WriteXMLNotify(tree);
        return tree;
    }

    // Reads tree into a new game on the same map, with its own entity manager.
    std::string ReadIntoFreshGame(const RV3XMLTree& tree) {
        FakeEntityManager entities;
        FakeGame          game;
        szntest::MakeFakeMap(game, entities);
        MakeBoundSerializer(&game).ReadXMLNotify(tree);
        EXPECT_EQ(3u, entities.Created());  // two brigades and a command
        return Describe(game);
    }

    std::string m_folder;
    szntest::EngineStrings m_strings;
    FakeEntityManager      m_entities;
    FakeGame               m_game;
};

TEST_F(RV3SerializerScenarioTest, WritesEachFieldAsAChildElementAndSkipsDefaults) {
    const RV3XMLTree tree = WriteScenario();
    EXPECT_EQ(
        "<scenario><name>Marathon</name><turn>42</turn><timescale>2.5</timescale><difficulty>hard</difficulty>"
        "<paused>true</paused><startpos>12.5 -3</startpos>"
        "<camera><degree>2</degree><type>endpoint</type><weight>1</weight><weight>0.5</weight><weight>1</weight>"
        "<point>0 0 10</point><point>50 25 12.5</point><point>100 0 10</point></camera>"
        "<tag>coastal</tag><tag>night</tag><rating>4.5</rating><rating>0</rating>"
        "<news>\xce\xa3\xcf\x80\xce\xac\xcf\x81\xcf\x84\xce\xb7 marches</news><news></news>"
        "<building id='11'><hitpoints>55.5</hitpoints><stage>2</stage><cargo>grain</cargo><cargo>wine</cargo></building>"
        "<building id='12'/>"
        "<relation faction1='Athens' faction2='Sparta'><hostility>0.75</hostility><status>war</status></relation>"
        "<relation faction1='Sparta' faction2='Thebes'/>"
        "<raidnode id='31'><lastraid>120</lastraid><lastthreat>0.25</lastthreat></raidnode><raidnode id='32'/>"
        "<brigade enttype='hoplite'><name>Sacred Band</name><morale>0.5</morale><level>3</level>"
        "<position>100.25 200</position><homecity>11</homecity><route>1 2</route><route>3 4</route>"
        "<command><type>move</type><variable type='targetheight'>1078530011 0 0</variable>"
        "<variable type='drag'>1 0 0</variable><target>5 6</target></command></brigade>"
        "<brigade enttype='archer'/></scenario>",
        Xml(tree));
}

TEST_F(RV3SerializerScenarioTest, ReadsBackEqualFromTheTreeTheBinaryFileAndTheTextFile) {
    const std::string original = Describe(m_game);
    const RV3XMLTree  tree     = WriteScenario();
    EXPECT_EQ(original, ReadIntoFreshGame(tree)) << "tree";

    const std::string binaryPath = m_folder + "/scenario.sav";
    {
        std::ofstream out(binaryPath, std::ios::binary);
        tree.WriteFastInfoset(out);
    }
    const std::string textPath = m_folder + "/scenario.xml";
    {
        std::ofstream out(textPath, std::ios::binary);
        tree.WriteIndented(out, "", true);
    }

    RV3XMLTree binary;
    binary.LoadFile(ToWide(binaryPath));
    // Numbers stay typed in the binary form and become text in the other.
    EXPECT_NE(nullptr, binary.FindChild(L"turn", false)->GetChildren().front()->AsInt());
    EXPECT_EQ(original, ReadIntoFreshGame(binary)) << "binary";

    RV3XMLTree text;
    text.LoadFile(ToWide(textPath));
    EXPECT_NE(nullptr, text.FindChild(L"turn", false)->GetChildren().front()->AsCData());
    EXPECT_EQ(original, ReadIntoFreshGame(text)) << "text";
}

TEST_F(RV3SerializerScenarioTest, TheTextFormKeepsSixSignificantDigitsWhereTheBinaryFormKeepsEveryBit) {
    m_game.timescale          = 1.23456789f;
    m_game.camera.points[1].y = 25.0000019f;
    const RV3XMLTree tree = WriteScenario();

    std::stringstream binary;
    tree.WriteFastInfoset(binary);
    RV3XMLTree fromBinary;
    fromBinary.Load(binary);
    EXPECT_EQ(Describe(m_game), ReadIntoFreshGame(fromBinary));

    std::stringstream text;
    tree.WriteIndented(text, "", true);
    RV3XMLTree fromText;
    fromText.Load(text);
    m_game.timescale          = 1.23457f;
    m_game.camera.points[1].y = 25.0f;
    EXPECT_EQ(Describe(m_game), ReadIntoFreshGame(fromText));
}

TEST_F(RV3SerializerScenarioTest, ReadingReplacesTheScenarioStateOfTheGameItReadsInto) {
    const RV3XMLTree  tree     = WriteScenario();
    const std::string original = Describe(m_game);

    // The same game, changed after saving, then loaded: containers are
    // emptied, absent fields take their defaults, references are made anew.
    m_game.tags.insert("extra");
    m_game.ratings.push_back(9.0f);
    m_game.camera.points.push_back({1, 1, 1});
    m_game.buildings[1]->stage    = 5;
    m_game.raidnodes[1]->lastraid = 3.0f;
    m_game.brigades.clear();
    MakeBoundSerializer(&m_game).ReadXMLNotify(tree);
    EXPECT_EQ(original, Describe(m_game));
}

}  // namespace
