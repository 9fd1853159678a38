// Objective files and their tasks as the quest section's reader reads them
// (through the file manager, in text and Fast Infoset form) and as the
// writers give them back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/files/FakeFileSystem.h"
#include "../session/DemoWorld.h"
#include "../session/TestSession.h"
#include "QuestTestSupport.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskEconomy.h"
#include "game/quests/KVQuestSubTaskPlaces.h"
#include "game/quests/KVQuestTask.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using questtest::GameIndex;
using questtest::GameText;
using questtest::Text;

// The wrap of a definition error: the game text with its two placeholders filled.
std::string DefinitionError(uint32_t index, const std::wstring& name, const std::string& inner) {
    std::wstring text = GameText(index);
    ReplaceAll(text, L"%NAME%", name);
    ReplaceAll(text, L"%ERROR%", ToWide(inner));
    return ToUTF8(text);
}

std::string ObjectiveError(const std::wstring& name, const std::string& inner) { return DefinitionError(5400, name, inner); }
std::string TaskError(const std::wstring& name, const std::string& inner) { return DefinitionError(5423, name, inner); }

// What the string table raises for a key it lacks.
std::string MissingKeyMessage(const std::string& key) {
    return questtest::MessageOf([&] { GetLanguage(kLanguageKV).GetIndex(key); });
}

class QuestDefinitions : public ::testing::Test {
protected:
    QuestDefinitions() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        GetLanguage(kLanguageKV).LoadFile(KESTRION_TEST_DATA_DIR "/quests/definitions.str", "English");
    }

    // An "ObjectiveFile" element of the path, then the extra markup as its children.
    static std::unique_ptr<RV3XMLTree> Element(const std::wstring& path, const std::string& extra = std::string()) {
        return questtest::Parse("<ObjectiveFile>" + ToUTF8(path) + extra + "</ObjectiveFile>");
    }

    // The objective the element names, read as the quest section reads it.
    std::unique_ptr<KVQuestObjective> Read(const RV3XMLTree& element) {
        auto objective = std::make_unique<KVQuestObjective>();
        RV3Serializer<KVQuestObjective>(&session).Bind(objective.get()).ReadXML(element);
        return objective;
    }
    std::unique_ptr<KVQuestObjective> Read(const std::wstring& path, const std::string& extra = std::string()) {
        return Read(*Element(path, extra));
    }

    // An objective file in memory holding the markup inside its root.
    std::wstring File(const std::string& content) {
        const std::wstring path = L"case" + std::to_wstring(++m_files) + L".xml";
        session.memoryFiles->Add(path, "<objective>" + content + "</objective>");
        return path;
    }

    // The objective's definition as the writer gives it, in a root of that name.
    static std::string Definition(KVQuestObjective& objective, const wchar_t* root = L"objective") {
        RV3XMLTree tree;
        tree.SetName(root);
        objective.WriteDefinition(tree);
        return Text(tree);
    }

    ScopedLanguageTables tables;
    kvtest::TestSession  session{{.files = kvtest::SessionFiles::MemoryOverData, .dataFolder = KESTRION_TEST_DATA_DIR}};

private:
    int m_files = 0;
};

// Objective A of the fixture: everything an objective file and its tasks
// hold, alike in both forms; its definition writes back as its file.
TEST_F(QuestDefinitions, ReadsTheFixtureAlikeFromBothFormsAndWritesItBack) {
    const auto text = Read(L"quests/objective-a.xml");
    const auto binary = Read(L"quests/objective-a.fi");
    KVQuestObjective& a = *text;

    EXPECT_EQ(a.objectiveFile, L"quests/objective-a.xml");
    EXPECT_EQ(a.name, L"A");
    EXPECT_EQ(a.title, GameIndex("QuestTestObjectiveA"));
    EXPECT_EQ(a.description, GameIndex("QuestTestObjectiveADesc"));
    EXPECT_EQ(a.position.x, 5.0f);
    EXPECT_EQ(a.position.y, 7.0f);
    EXPECT_EQ(a.scriptInit, L"echo A begins");
    EXPECT_EQ(a.scriptCompleted, L"echo A is done");
    EXPECT_EQ(a.discoverRegions, (std::vector<std::string>{"world", "world"}));
    EXPECT_EQ(a.app, &session);
    ASSERT_EQ(a.tasks.size(), 3u);

    const KVQuestTask& hold = *a.tasks[0];
    EXPECT_EQ(hold.name, L"hold");
    EXPECT_EQ(hold.title, GameIndex("QuestTestHold"));
    EXPECT_EQ(hold.description, GameIndex("QuestTestHoldDesc"));
    EXPECT_EQ(hold.completeMessage, GameIndex("QuestTestHoldDone"));
    EXPECT_EQ(hold.scriptInit, L"echo hold begins");
    EXPECT_EQ(hold.scriptCompleted, L"echo hold is done");
    EXPECT_TRUE(hold.critical);
    EXPECT_EQ(hold.minSubTasksToComplete, 2u);
    EXPECT_FALSE(hold.startUndiscovered);
    std::vector<std::wstring> names;
    std::vector<bool> optional;
    for (const KVQuestSubTask& subtask : hold.subtasks) {
        names.push_back(subtask.name);
        optional.push_back(subtask.optional);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"walls", L"ford", L"raiders"}));
    EXPECT_EQ(optional, (std::vector<bool>{false, false, true}));
    auto subtask = hold.subtasks.begin();
    EXPECT_NE(dynamic_cast<const KVQuestSubTaskGarrison*>(&*subtask), nullptr);
    EXPECT_NE(dynamic_cast<const KVQuestSubTaskDiscover*>(&*++subtask), nullptr);
    EXPECT_NE(dynamic_cast<const KVQuestSubTaskKill*>(&*++subtask), nullptr);
    EXPECT_EQ(subtask->status, GameIndex("QuestTestRaidersStatus"));

    EXPECT_EQ(a.tasks[1]->name, L"scout");
    EXPECT_TRUE(a.tasks[1]->startUndiscovered);
    EXPECT_FALSE(a.tasks[1]->critical);
    const KVQuestTask& gold = *a.tasks[2];
    ASSERT_EQ(gold.rewards.size(), 2u);
    const auto* pay = dynamic_cast<const KVQuestRewardGold*>(gold.rewards.front().get());
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->gold, 500);
    EXPECT_EQ(typeid(*gold.rewards.back()), typeid(KVQuestReward));
    EXPECT_EQ(gold.rewards.back()->stringcomplete, GameIndex("QuestTestGoldPaid"));

    // Both forms give one definition, and it is the files' own content (the
    // binary file holds it without the text file's line breaks; an empty text
    // written reads back as no text).
    EXPECT_EQ(Definition(*binary), Definition(a));
    RV3XMLTree file;
    file.LoadFile(ToWide(KESTRION_TEST_DATA_DIR "/quests/objective-a.fi"));
    EXPECT_EQ(Text(*questtest::Parse(Definition(a, file.GetName().c_str()))), Text(file));
    const auto b = Read(L"quests/objective-b.xml");
    file.LoadFile(ToWide(KESTRION_TEST_DATA_DIR "/quests/objective-b.fi"));
    EXPECT_EQ(Text(*questtest::Parse(Definition(*b, file.GetName().c_str()))), Text(file));
}

// What the quest section stores of an objective reads back as it was: the
// path, and the complete message and award that only the element gives.
TEST_F(QuestDefinitions, TheElementWrittenBackKeepsThePathTheMessageAndTheAward) {
    const auto a = Read(L"quests/objective-a.xml",
                        "<completemessage>QuestTestObjectiveAAward</completemessage><awardgold>500</awardgold>");
    EXPECT_EQ(a->completeMessage, GameIndex("QuestTestObjectiveAAward"));
    EXPECT_EQ(a->awardGold, 500);

    RV3XMLTree element;
    element.SetName(L"ObjectiveFile");
    RV3Serializer<KVQuestObjective>(&session).Bind(a.get()).WriteXML(element);
    EXPECT_EQ(Text(element),
              "<ObjectiveFile>quests/objective-a.xml<completemessage>QuestTestObjectiveAAward</completemessage>"
              "<awardgold>500</awardgold></ObjectiveFile>");
    const auto again = Read(element);
    EXPECT_EQ(again->completeMessage, a->completeMessage);
    EXPECT_EQ(again->awardGold, 500);
    EXPECT_EQ(Definition(*again), Definition(*a));

    // Neither is written while 0: the path alone, which reads back as 0 and 0.
    const auto plain = Read(L"quests/objective-b.xml");
    RV3XMLTree bare;
    bare.SetName(L"ObjectiveFile");
    RV3Serializer<KVQuestObjective>(&session).Bind(plain.get()).WriteXML(bare);
    EXPECT_EQ(Text(bare), "<ObjectiveFile>quests/objective-b.xml</ObjectiveFile>");

    // A hand-indented scenario puts line breaks and tabs around the path: they are no part
    // of it, neither for the reading nor in what is written back.
    const auto indented = Read(*questtest::Parse("<ObjectiveFile>\r\n\t\t quests/objective-a.xml\n\t\t"
                                                 "<awardgold>500</awardgold>\n\t</ObjectiveFile>"));
    EXPECT_EQ(indented->objectiveFile, L"quests/objective-a.xml");
    EXPECT_EQ(indented->awardGold, 500);
    EXPECT_EQ(Definition(*indented), Definition(*a));
    RV3XMLTree rewritten;
    rewritten.SetName(L"ObjectiveFile");
    RV3Serializer<KVQuestObjective>(&session).Bind(indented.get()).WriteXML(rewritten);
    EXPECT_EQ(Text(rewritten), "<ObjectiveFile>quests/objective-a.xml<awardgold>500</awardgold></ObjectiveFile>");
}

// One row per rule of the objective's and the task's elements: what the file
// (inside its root) and the "ObjectiveFile" element's own children give, or
// the chain of errors the read raises.
TEST_F(QuestDefinitions, ReadsEachRuleOfTheElements) {
    struct Case {
        const char* what;
        std::string file;
        std::string extra;  // children of the "ObjectiveFile" element
        std::function<void(KVQuestObjective&)> check;
        std::function<std::string()> error;  // the message expected instead
    };
    const Case cases[] = {
        {"no title, no description", "<name>o</name>", "",
         [](KVQuestObjective& o) {
             EXPECT_EQ(o.title, 0);
             EXPECT_EQ(o.description, 0);
             EXPECT_EQ(o.position.x, 0.0f);
             EXPECT_EQ(o.position.y, 0.0f);
         }},
        {"message and award only from the element",
         "<name>o</name><completemessage>QuestTestHoldDone</completemessage><awardgold>9</awardgold>", "",
         [](KVQuestObjective& o) {
             EXPECT_EQ(o.completeMessage, 0);
             EXPECT_EQ(o.awardGold, 0);
         }},
        {"message and award from the element", "<name>o</name>",
         "<completemessage>QuestTestHoldDone</completemessage><awardgold>-3</awardgold>",
         [](KVQuestObjective& o) {
             EXPECT_EQ(o.completeMessage, GameIndex("QuestTestHoldDone"));
             EXPECT_EQ(o.awardGold, -3);
         }},
        {"the second name wins", "<name>first</name><name>second</name><pos><x>2</x><y>3</y></pos>", "",
         [](KVQuestObjective& o) {
             EXPECT_EQ(o.name, L"second");
             EXPECT_EQ(o.position.x, 2.0f);
             EXPECT_EQ(o.position.y, 3.0f);
         }},
        {"names compared exactly", "<name>o</name><Task><name>t</name></Task><tasks/><Name>x</Name>", "",
         [](KVQuestObjective& o) {
             EXPECT_EQ(o.name, L"o");
             EXPECT_TRUE(o.tasks.empty());
         }},
        {"tasks and regions in document order",
         "<task><name>t1</name></task><discoverregion>r1</discoverregion><task><name>t2</name></task>"
         "<discoverregion>r2</discoverregion><task><name>t3</name></task>",
         "",
         [](KVQuestObjective& o) {
             ASSERT_EQ(o.tasks.size(), 3u);
             EXPECT_EQ(o.tasks[2]->name, L"t3");
             EXPECT_EQ(o.discoverRegions, (std::vector<std::string>{"r1", "r2"}));
         }},
        {"a task's children in any order",
         "<task><kill><name>k1</name><targetfaction>f</targetfaction></kill><rewardgold><gold>5</gold></rewardgold>"
         "<name>t</name><kill><name>k2</name><targetfaction>f</targetfaction></kill><reward/><Kill><name>x</name></Kill>"
         "<critical>true</critical><minsubtaskstocomplete>2</minsubtaskstocomplete>"
         "<completemessage></completemessage><RewardGold/></task>",
         "",
         [](KVQuestObjective& o) {
             const KVQuestTask& t = *o.tasks.at(0);
             EXPECT_EQ(t.name, L"t");
             EXPECT_TRUE(t.critical);
             EXPECT_EQ(t.minSubTasksToComplete, 2u);
             EXPECT_EQ(t.completeMessage, 0);
             EXPECT_EQ(t.description, 0);
             ASSERT_EQ(t.subtasks.Size(), 2u);
             EXPECT_EQ(t.subtasks.begin()->name, L"k1");
             ASSERT_EQ(t.rewards.size(), 2u);
             EXPECT_NE(dynamic_cast<KVQuestRewardGold*>(t.rewards.front().get()), nullptr);
         }},
        {"a title the table lacks", "<name>o</name><title>NoSuchTitle</title>", "", nullptr,
         [] { return ObjectiveError(L"o", MissingKeyMessage("NoSuchTitle")); }},
        {"a task's title the table lacks", "<name>o</name><task><name>t</name><title>NoSuchTitle</title></task>", "",
         nullptr, [] { return ObjectiveError(L"o", TaskError(L"t", MissingKeyMessage("NoSuchTitle"))); }},
        {"a subtask without a name", "<name>o</name><task><name>t</name><discover><scripttag>r</scripttag></discover></task>",
         "", nullptr, [] { return ObjectiveError(L"o", TaskError(L"t", "Subtasks must have a name.")); }},
        {"a message the table lacks", "<name>o</name>", "<completemessage>NoSuchMessage</completemessage>", nullptr,
         [] { return ObjectiveError(L"o", MissingKeyMessage("NoSuchMessage")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = File(c.file);
        if (c.error) {
            EXPECT_EQ(questtest::MessageOf([&] { Read(path, c.extra); }), c.error());
        } else {
            const auto objective = Read(path, c.extra);
            c.check(*objective);
        }
    }
}

// The names a scenario or saved game gives are read only inside the game's
// data folders: anything else fails the objective, saying why, before any
// file is opened.
TEST_F(QuestDefinitions, RefusesObjectiveFilesOutsideTheDataFolders) {
    for (const wchar_t* path : {L"../quests/objective-a.xml", L"/etc/passwd", L"C:x", L"~/x.xml", L"quests/../../x.xml"}) {
        SCOPED_TRACE(ToUTF8(path));
        const std::string message = questtest::MessageOf([&] { Read(path); });
        EXPECT_EQ(message.rfind(ObjectiveError(L"", ""), 0), 0u) << message;
        EXPECT_NE(message.find("cannot be read: a data file may name only a relative path"), std::string::npos) << message;
    }
    // No path at all, and a path that names nothing.
    for (const wchar_t* nothing : {L"", L" \n\t "})
        EXPECT_EQ(questtest::MessageOf([&] { Read(nothing); }), ObjectiveError(L"", "The element names no objective file."));
    EXPECT_EQ(questtest::MessageOf([&] { Read(*questtest::Parse("<ObjectiveFile><x/>quests/objective-a.xml</ObjectiveFile>")); }),
              ObjectiveError(L"", "The element names no objective file."));
    const std::string missing = questtest::MessageOf([&] { Read(L"quests/absent.xml"); });
    EXPECT_NE(missing.find("quests/absent.xml"), std::string::npos) << missing;
    EXPECT_EQ(missing.rfind(ObjectiveError(L"", ""), 0), 0u) << missing;
}

// An objective file of more tasks than any campaign holds is refused as it is read, naming the
// file and the limit; one at the limit reads whole.
TEST_F(QuestDefinitions, AnObjectiveFileOfMoreTasksThanTheLimitIsRefusedNamingTheFileAndTheLimit) {
    const auto tasks = [](std::size_t count) {
        std::string markup = "<name>many</name>";
        for (std::size_t i = 0; i < count; ++i)
            markup += "<task><name>t" + std::to_string(i) + "</name><title>QuestTestHold</title></task>";
        return markup;
    };
    EXPECT_EQ(Read(File(tasks(KVQuestObjective::kMaxTasks)))->tasks.size(), KVQuestObjective::kMaxTasks);
    const std::wstring over = File(tasks(KVQuestObjective::kMaxTasks + 1));
    EXPECT_EQ(questtest::MessageOf([&] { Read(over); }),
              ObjectiveError(L"many", "The objective file '" + ToUTF8(over) + "' holds more than the " +
                                          std::to_string(KVQuestObjective::kMaxTasks) +
                                          " tasks an objective may have."));
}

// The writer leaves out what reads back as its default, but for the fields
// every task carries.
TEST_F(QuestDefinitions, WritesATaskWithoutItsDefaults) {
    KVQuestTask task;
    task.name = L"t";
    RV3XMLTree element;
    element.SetName(L"task");
    RV3Serializer<KVQuestTask>().Bind(&task).WriteXML(element);
    EXPECT_EQ(Text(element),
              "<task><name>t</name><description></description><scriptinit></scriptinit>"
              "<scriptcompleted></scriptcompleted></task>");
}

// SetPosition finds the world patch under the point and its cell of the
// patch's 8 by 8 division; a point off the map lies in no patch.
TEST(QuestObjectivePosition, FindsThePatchAndCellUnderThePoint) {
    // Loaded before the session is made: the map's objects look their texts up as they are made.
    struct BuiltTables {
        BuiltTables() {
            static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &KVLanguageModule()};
            LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        }
    };
    ScopedLanguageTables scoped;
    BuiltTables          tables;
    kvtest::TestSession  session(demoworld::Spec());
    struct Case {
        float x, y;
        uint32_t column, row;
        int32_t cell;
    };
    // The demo map's patches are 32 a side, its cells 4.
    for (const Case& c : {Case{5, 7, 0, 0, 9}, Case{5, 13, 0, 0, 25}, Case{40, 7, 1, 0, 10}, Case{127, 127, 3, 3, 63}}) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        KVQuestObjective objective;
        objective.app = &session;
        objective.manager = session.game->GetQuestManager();
        objective.SetPosition(RV3Vector(c.x, c.y));
        EXPECT_EQ(objective.position.x, c.x);
        EXPECT_EQ(objective.position.y, c.y);
        EXPECT_EQ(objective.patch, session.game->GetWorldPatch(c.column, c.row));
        EXPECT_NE(objective.patch, nullptr);
        EXPECT_EQ(objective.cell, c.cell);
    }
    KVQuestObjective off;
    off.app = &session;
    off.manager = session.game->GetQuestManager();
    off.SetPosition(RV3Vector(-50, 900));
    EXPECT_EQ(off.patch, nullptr);
}

}  // namespace
