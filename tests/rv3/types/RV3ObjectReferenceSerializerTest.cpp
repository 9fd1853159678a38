// Object references: the pointer's leaf writes how to find the object again,
// then the object's fields; reading first makes the pointer refer to the
// right object, by creating it or by finding it in the game, and then reads
// the fields into it. The leaves here are the fakes of SznFakeGame.h, built
// the way the game's own are.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SznFakeGame.h"
#include "SznTestSupport.h"

namespace {

using szntest::Raised;
using szntest::Xml;

class RV3ObjectReferenceSerializerTest : public testing::Test {
protected:
    void SetUp() override { szntest::MakeFakeMap(m_game, m_entities); }

    template <class T>
    std::string ReadInto(T*& pointer, const char* document) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(document);
        return Raised([&] { RV3Serializer<T*>(&m_game).Bind(&pointer).ReadXMLNotify(tree); });
    }

    // The source name of the error reading raises, or "".
    template <class T>
    std::string SourceOfError(const char* document) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(document);
        T* pointer = nullptr;
        try {
            RV3Serializer<T*>(&m_game).Bind(&pointer).ReadXML(tree);
        } catch (const RV3Exception& e) {
            return e.SourceFile();
        }
        return "";
    }

    szntest::EngineStrings m_strings;
    FakeEntityManager      m_entities;
    FakeGame               m_game;
};

TEST_F(RV3ObjectReferenceSerializerTest, CreatedObjectsComeFromTheEntityManager) {
    FakeBrigade* brigade = nullptr;
    EXPECT_EQ("<nothing raised>", ReadInto(brigade, "<brigade enttype='archer'><level>4</level></brigade>"));
    ASSERT_NE(nullptr, brigade);
    EXPECT_EQ("archer", brigade->typeName);
    EXPECT_EQ(4, brigade->level);

    FakeCommand* command = nullptr;
    EXPECT_EQ("<nothing raised>",
              ReadInto(command, "<command><type>move</type><variable type='sprint'>1</variable></command>"));
    ASSERT_NE(nullptr, command);
    EXPECT_EQ("move", command->typeName);
    EXPECT_EQ(1u, command->variables.count(Sprint));
    EXPECT_EQ(2u, m_entities.Created());
}

TEST_F(RV3ObjectReferenceSerializerTest, ObjectsThatCannotBeMadeOrFoundEndTheRead) {
    FakeBrigade*  brigade  = nullptr;
    FakeCommand*  command  = nullptr;
    FakeBuilding* building = nullptr;
    FakeRelation* relation = nullptr;
    struct Case {
        const char*                        name;
        std::function<std::string()>       read;
        const char*                        raised;
        std::size_t                        created;  // entities made so far
    };
    const Case cases[] = {
        {"brigade without enttype", [&] { return ReadInto(brigade, "<brigade><level>4</level></brigade>"); },
         "RV3Exception: Cannot add entity. Type and/or class not found: brigade, .", 0},
        {"command of an unknown type", [&] { return ReadInto(command, "<command><type>fly</type></command>"); },
         "RV3Exception: Cannot add entity. Type and/or class not found: command, fly.", 0},
        {"command type that makes no command",
         [&] { return ReadInto(command, "<command><type>banner</type></command>"); },
         "RV3Exception: Entity not found: command(banner)", 1},
        {"building id not in the game",
         [&] { return ReadInto(building, "<building id='99'><stage>1</stage></building>"); },
         "RV3Exception: Unable to load buildings: 99", 1},
        {"factions without a relation",
         [&] { return ReadInto(relation, "<relation faction1='Athens' faction2='Thebes'/>"); },
         "RV3Exception: Error serializing faction relation.", 1},
        {"a faction that does not exist",
         [&] { return ReadInto(relation, "<relation faction1='Athens' faction2='Corinth'/>"); },
         "RV3Exception: Error serializing faction relation.", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.raised, c.read()) << c.name;
        EXPECT_EQ(c.created, m_entities.Created()) << c.name;
    }
    EXPECT_EQ(nullptr, brigade);
    EXPECT_EQ(nullptr, command);
    EXPECT_EQ(nullptr, building);
    EXPECT_EQ(nullptr, relation);
    EXPECT_EQ(0, m_game.buildings[0]->stage + m_game.buildings[1]->stage);

    EXPECT_EQ("KVEntityBuilding", SourceOfError<FakeBuilding>("<building id='99'/>"));
    EXPECT_EQ("KVFaction", SourceOfError<FakeRelation>("<relation/>"));
    EXPECT_EQ("KVEntityCommand", SourceOfError<FakeCommand>("<command><type>banner</type></command>"));
}

TEST_F(RV3ObjectReferenceSerializerTest, FoundObjectsAreReadInPlace) {
    FakeRelation* relation = nullptr;
    EXPECT_EQ("<nothing raised>",
              ReadInto(relation, "<relation faction1='Thebes' faction2='Sparta'><status>alliance</status></relation>"));
    EXPECT_EQ(m_game.relations[1].get(), relation);
    EXPECT_EQ(FakeStatus::Alliance, relation->status);

    FakeBuilding* building = nullptr;
    EXPECT_EQ("<nothing raised>", ReadInto(building, "<building id='12'><stage>3</stage></building>"));
    EXPECT_EQ(m_game.buildings[1].get(), building);
    EXPECT_EQ(3, building->stage);
}

TEST_F(RV3ObjectReferenceSerializerTest, ARelationWrittenThroughNullFailsAfterItsFactionAttributes) {
    FakeRelation* relation = nullptr;
    RV3XMLTree    tree(L"relation");
    EXPECT_EQ("RV3Exception: Error serializing faction relation.",
              Raised([&] { RV3Serializer<FakeRelation*>(&m_game).Bind(&relation).WriteXMLNotify(tree); }));
    EXPECT_EQ("<relation faction1='' faction2=''/>", Xml(tree));
}

TEST_F(RV3ObjectReferenceSerializerTest, ARaidNodeAtItsDefaultsIsOnlyItsId) {
    FakeRaidNode* node = m_game.raidnodes[0].get();
    RV3XMLTree    tree(L"p");
    RV3Serializer<FakeRaidNode*>(&m_game).Bind(&node).WriteElementNotify(L"raidnode", tree);
    EXPECT_EQ("<p><raidnode id='31'/></p>", Xml(tree));

    node->lastraid   = 5.0f;
    node->lastthreat = 6.0f;
    RV3Serializer<FakeRaidNode*>(&m_game).Bind(&node).ReadElementNotify(L"raidnode", tree);
    EXPECT_EQ(0.0f, node->lastraid);
    EXPECT_EQ(0.0f, node->lastthreat);
}

TEST_F(RV3ObjectReferenceSerializerTest, ANullPointerWithANullDefaultIsNotWritten) {
    FakeCommand* none = nullptr;
    RV3XMLTree   tree(L"p");
    auto serializer = RV3Serializer<FakeCommand*>(&m_game);
    serializer.SetDefault(std::make_unique<FakeCommand*>(nullptr)).Bind(&none).WriteElementNotify(L"command", tree);
    EXPECT_EQ("<p/>", Xml(tree));

    // Reading takes the null default first: no element, no command.
    auto* stale = dynamic_cast<FakeCommand*>(m_entities.CreateEntity("command", "move", kFakeUnknownClassId));
    EXPECT_TRUE(serializer.Bind(&stale).ReadElementNotify(L"command", tree));
    EXPECT_EQ(nullptr, stale);
}

TEST_F(RV3ObjectReferenceSerializerTest, PointersHaveNoTextForm) {
    FakeBuilding* building = m_game.buildings[0].get();
    RV3XMLTree    tree(L"p");
    std::wstring  line;
    EXPECT_EQ("RV3Exception: Could not serialize",
              Raised([&] { RV3Serializer<FakeBuilding*>(&m_game).Bind(&building).WriteAttribute(L"b", tree); }));
    EXPECT_EQ("RV3Exception: Could not serialize",
              Raised([&] { RV3Serializer<FakeBuilding*>(&m_game).Bind(&building).WriteParam(line); }));
}

}  // namespace
