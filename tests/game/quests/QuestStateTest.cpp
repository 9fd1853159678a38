// The quest state a scenario or saved game carries: its "quest" element read
// into the game's own manager and written back. The objective files are
// tests/data/quests/state/*.xml; "shuffled.xml" holds every section out of the
// writer's order, records of every kind, records nothing claims and an
// objective marked "onload"; "written.xml" is what the writer makes of it
// (KESTRION_WRITE_GOLDEN=1 rewrites it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "QuestTestSupport.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestState.h"
#include "game/quests/KVQuestTask.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace queststatetest {

using questtest::MessageOf;
using questtest::Parse;
using questtest::Text;

const std::string kFolder = KESTRION_TEST_DATA_DIR "/quests/state/";

std::string FileText(const std::string& name) {
    std::ifstream in(kFolder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class QuestStateTest : public ::testing::Test {
protected:
    QuestStateTest() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        GetLanguage(kLanguageKV).LoadFile(KESTRION_TEST_DATA_DIR "/quests/log.str", "English");
        Reset();
    }

    // The world reset: a fresh manager, as the game clears its own.
    KVQuestManager& Reset() {
        auto owned = std::make_unique<KVQuestManager>(&session, session.game);
        manager = owned.get();
        session.game->SetQuestManager(std::move(owned));
        return *manager;
    }
    void Read(const RV3XMLTree& quest) { MakeBoundSerializer(manager).ReadXML(quest); }
    void Read(const std::string& markup) { Read(*Parse(markup)); }
    std::string Written() {
        RV3XMLTree root;
        root.SetName(L"scenario");
        MakeBoundSerializer(manager).WriteElementNotify(L"quest", root);
        return Text(*root.GetChildren().front()->AsTree());
    }
    std::vector<std::string> SectionNames() {
        RV3XMLTree quest;
        quest.SetName(L"quest");
        MakeBoundSerializer(manager).WriteXML(quest);
        std::vector<std::string> names;
        for (const RV3XMLElement* child : quest.GetChildren()) names.push_back(ToUTF8(child->AsTree()->GetName()));
        return names;
    }
    KVQuestTaskData* TaskRecord(const std::wstring& name) {
        for (KVQuestTaskData& record : manager->GetTaskData())
            if (record.name == name) return &record;
        return nullptr;
    }

    ScopedLanguageTables tables;
    kvtest::TestSession  session{{.files = kvtest::SessionFiles::DataFolder,
                                  .dataFolder = KESTRION_TEST_DATA_DIR,
                                  .factions = {"neutral", "athens", "sparta"},
                                  .playerFaction = 1}};
    KVQuestManager*      manager = nullptr;
};

// An empty manager writes the script file's empty element alone; a filled one its sections in
// order: script file, objective files, objective records, task records, progress records.
TEST_F(QuestStateTest, TheWriterPutsTheSectionsInOrder) {
    EXPECT_EQ("<quest><CriticalCompleteScriptFile/></quest>", Written());
    Read(FileText("shuffled.xml"));
    const std::vector<std::string> names = SectionNames();
    const std::vector<std::string> expected = {
        "CriticalCompleteScriptFile", "ObjectiveFile", "ObjectiveFile", "ObjectiveFile",
        "ObjectiveData", "ObjectiveData", "ObjectiveData", "ObjectiveData",
        "TaskData", "TaskData", "TaskData", "TaskData",
        "SubTaskCountedUniqueData", "SubTaskCountedData", "SubTaskSimpleData", "SubTaskIncrementalData",
        "SubTaskCaptureData", "SubTaskData", "SubTaskSimpleData"};
    EXPECT_EQ(expected, names);
}

// Sections in any order read to the state the writer writes in its own; that form reads and
// writes again to the same bytes, as text and as Fast Infoset. Records nothing claims stay, an
// objective's award and complete message survive, "onload" has become "true", a record with only
// a name is a task not yet discovered, and the records linking made for what had none follow.
TEST_F(QuestStateTest, TheStateComesBackTheSameThroughEitherForm) {
    Read(FileText("shuffled.xml"));
    const std::string written = Written() + "\n";
    if (std::getenv("KESTRION_WRITE_GOLDEN")) std::ofstream(kFolder + "written.xml", std::ios::binary) << written;
    EXPECT_EQ(FileText("written.xml"), written);
    ASSERT_NE(nullptr, TaskRecord(L"scout"));
    EXPECT_FALSE(TaskRecord(L"scout")->discovered);
    EXPECT_FALSE(TaskRecord(L"scout")->tracked);
    EXPECT_TRUE(TaskRecord(L"ghost")->tracked) << "a record nothing claims";
    EXPECT_EQ(L"scripts/won.txt", manager->GetCriticalCompleteScriptFile());

    Reset();
    Read(FileText("written.xml"));
    EXPECT_EQ(written, Written() + "\n");

    RV3XMLTree quest = *Parse(FileText("written.xml"));
    std::stringstream binary;
    quest.WriteFastInfoset(binary);
    RV3XMLTree fromBinary;
    fromBinary.ReadFastInfoset(binary);
    Reset();
    Read(fromBinary);
    EXPECT_EQ(written, Written() + "\n");
}

// A discovery state is one of its three names, case and all: "True" or "1" fails with engine
// text 13 naming it, the later sections are not read and nothing is linked. A task record's
// flag is "true" or "false", as the bool binder reads them.
TEST_F(QuestStateTest, AStateNameOutsideTheTableEndsTheReadBeforeTheLink) {
    for (const char* name : {"True", "1", "onLoad"}) {
        Reset();
        const std::string message = MessageOf([&] {
            Read(std::string("<quest><ObjectiveFile>quests/state/c.xml</ObjectiveFile><ObjectiveData><name>C</name>"
                             "<discovered>") + name + "</discovered></ObjectiveData><TaskData><name>t</name></TaskData></quest>");
        });
        EXPECT_NE(std::string::npos, message.find(std::string("'") + name + "'")) << message;
        EXPECT_EQ(1u, manager->GetObjectives().Size()) << "the objective files were read";
        EXPECT_TRUE(manager->GetTaskData().empty()) << "the task records were not";
        EXPECT_TRUE(manager->GetObjectivesByName().empty()) << "nothing was linked";
    }
    Reset();
    const std::string message =
        MessageOf([&] { Read("<quest><TaskData><name>t</name><tracked>maybe</tracked></TaskData></quest>"); });
    EXPECT_NE(std::string::npos, message.find("Expected values 'true' or 'false'")) << message;
}

// What the reader refuses of a section: an objective file outside the data folders, which fails
// as a file that cannot be read (5400, saying why), and a progress record without a name.
TEST_F(QuestStateTest, UnreadableSectionsFailWithTheirMessages) {
    const struct {
        const char* quest;
        const char* message;
    } cases[] = {
        {"<quest><ObjectiveFile>../state/a.xml</ObjectiveFile></quest>", "../state/a.xml"},
        {"<quest><ObjectiveFile>/etc/passwd</ObjectiveFile></quest>", "/etc/passwd"},
        {"<quest><ObjectiveFile>quests/state/none.xml</ObjectiveFile></quest>", "none.xml"},
        {"<quest><SubTaskData><complete>true</complete></SubTaskData></quest>", "Subtask data must have a name."},
        {"<quest><SubTaskCountedUniqueData><name>a.b.c</name><idscounted>true</idscounted></SubTaskCountedUniqueData>"
         "</quest>",
         "was expected to have an attribute named 'id'"},
    };
    for (const auto& c : cases) {
        Reset();
        const std::string message = MessageOf([&] { Read(c.quest); });
        EXPECT_NE(std::string::npos, message.find(c.message)) << c.quest << "\n" << message;
    }
}

}  // namespace queststatetest
