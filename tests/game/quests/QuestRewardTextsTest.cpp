// The texts the rewards show in the quest log and the completion message,
// against golden files in tests/data/quests ("reward-*.xml": the incomplete
// text on the first line, the complete one on the second);
// KESTRION_WRITE_GOLDEN=1 rewrites them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuestRewardWorld.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "rv3/core/RV3Language.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLElement.h"

namespace {

using questtest::MessageOf;
using questtest::Read;
using questtest::Text;

// Sets the rewards' world up for texts: the base fixture supplies the map, the manager and the
// task, and this one adds the strings, the factions' titles and the objective paths. Texts reads a
// reward from markup and builds both of its texts for the fixture's task, and ExpectGolden
// compares the result with a file.
class QuestRewardTexts : public questtest::QuestRewardAwards {
protected:
    QuestRewardTexts() {
        RV3Language& texts = GetLanguage(kLanguageKV);
        // The strings go in after the base constructor has loaded the built tables, and before
        // anything below asks for a "QuestTest..." index.
        texts.LoadFile(KESTRION_TEST_DATA_DIR "/quests/rewards.str", "English");
        // The factions are named by their articles' titles.
        for (const std::string name : {"Independent", "Kyme", "Teos"}) {
            const uint32_t article = texts.GetIndex("QuestTest" + name);
            // Ties the article and "TITLE" to the entry holding the title, so for Kyme the article
            // QuestTestKyme leads to the text QuestTestKyme::TITLE. The article set on the next
            // line replaces the one the base fixture took from the faction's type name.
            texts.RegisterPair(article, texts.GetIndex("TITLE"), texts.GetIndex("QuestTest" + name + "::TITLE"));
            session.FactionType(name).SetArticleIndex(article);
        }
        // A path to an objective alone resolves with a null task, while "o.t" gives both. The
        // "objective" and "objective-task" rows differ only in this.
        manager->tasks[L"o"] = {&objective, nullptr};
        manager->tasks[L"o.t"] = {&objective, &task};
        objective.title = questtest::GameIndex("QuestTestObjectiveTitle");
        task.title = questtest::GameIndex("QuestTestBrigadeName");
    }

public:
    // The incomplete and the complete text of the reward read from its element.
    template <class Kind>
    std::string Texts(const std::string& markup) {
        // A fresh reward for each call, so no field of an earlier row can show up in a later one.
        Kind reward;
        Read(reward, markup);
        return Text(*reward.BuildIncompleteText(task)) + "\n" + Text(*reward.BuildCompleteText(task)) + "\n";
    }
    void ExpectGolden(const std::string& texts, const std::string& name) {
        const std::string path = KESTRION_TEST_DATA_DIR "/quests/reward-" + name + ".xml";
        // The output stream is a temporary that closes at the end of this statement, so the file
        // is complete before it is opened again for reading. A golden file that does not exist
        // reads as an empty string and fails the comparison, as the texts hold at least their two
        // line ends.
        if (std::getenv("KESTRION_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << texts;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(texts, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) << path;
    }
};

TEST_F(QuestRewardTexts, EveryKindFillsItsDefaultTexts) {
    struct Case {
        const char* golden;
        // A member pointer lets a row choose the reward class at compile time while the loop calls
        // every row alike. The test body is a class derived from the fixture and may not form such
        // a pointer to a protected member through the fixture's name, so Texts has to be public.
        std::string (QuestRewardTexts::*texts)(const std::string&);
        const char* markup;
    } const cases[] = {
        {"plain", &QuestRewardTexts::Texts<KVQuestReward>, "<s/>"},
        {"own-text", &QuestRewardTexts::Texts<KVQuestRewardGold>,
         "<s><stringcomplete>QuestTestOwnText</stringcomplete><gold>7</gold></s>"},
        {"gold", &QuestRewardTexts::Texts<KVQuestRewardGold>, "<s><gold>500</gold></s>"},
        {"brigade", &QuestRewardTexts::Texts<KVQuestRewardBrigade>,
         "<s><brigadetype>cmdfoot</brigadetype><name>QuestTestBrigadeName</name><tag>band</tag>"
         "<home>abdera</home><container>kymefort</container></s>"},
        {"general", &QuestRewardTexts::Texts<KVQuestRewardBrigade>,
         "<s><brigadetype>cmdfoot</brigadetype><specialtype>general</specialtype><name>QuestTestBrigadeName</name>"
         "<pedia>Pedia_Resupply</pedia><tag>band</tag><home>abdera</home></s>"},
        {"expand", &QuestRewardTexts::Texts<KVQuestRewardExpand>,
         "<s><tag>band</tag><name>QuestTestBrigadeName</name></s>"},
        {"objective-task", &QuestRewardTexts::Texts<KVQuestRewardObjective>, "<s><objective>o.t</objective></s>"},
        {"objective", &QuestRewardTexts::Texts<KVQuestRewardObjective>, "<s><objective>o</objective></s>"},
        {"cargo", &QuestRewardTexts::Texts<KVQuestRewardCargo>, "<s><object>abdera</object><cargo>12.9</cargo></s>"},
        {"cargo-by-id", &QuestRewardTexts::Texts<KVQuestRewardCargo>, "<s><object>700</object><cargo>-3.5</cargo></s>"},
        {"cargo-ore", &QuestRewardTexts::Texts<KVQuestRewardCargo>,
         "<s><object>abdera</object><cargo>3</cargo><type>ore</type></s>"},
        {"migrants", &QuestRewardTexts::Texts<KVQuestRewardMigrants>, "<s><spawnpoint>well</spawnpoint></s>"},
        {"migrants-nowhere", &QuestRewardTexts::Texts<KVQuestRewardMigrants>, "<s><spawnpoint>ford</spawnpoint></s>"},
        {"pop", &QuestRewardTexts::Texts<KVQuestRewardPop>, "<s><city>abdera</city><size>-20</size></s>"},
        {"pop-nowhere", &QuestRewardTexts::Texts<KVQuestRewardPop>, "<s><city>nowhere</city><size>20</size></s>"},
        {"prevent-rebellion", &QuestRewardTexts::Texts<KVQuestRewardPreventRebellion>, "<s><city>abdera</city></s>"},
        {"capture", &QuestRewardTexts::Texts<KVQuestRewardCapture>, "<s><city>abdera</city></s>"},
        {"fill-recruits", &QuestRewardTexts::Texts<KVQuestRewardFillRecruits>, "<s><citytag>abdera</citytag></s>"},
        {"hostility", &QuestRewardTexts::Texts<KVQuestRewardHostility>,
         "<s><hostility>-0.25</hostility><faction>Kyme</faction><faction>Teos</faction>"
         "<faction>Independent</faction></s>"},
        {"intimidation", &QuestRewardTexts::Texts<KVQuestRewardIntimidation>,
         "<s><intimidation>0.05</intimidation><faction>Kyme</faction></s>"},
        {"two-cities", &QuestRewardTexts::Texts<KVQuestRewardCapture>,
         "<s><stringincomplete>QuestTestTwoCities</stringincomplete><city>abdera</city></s>"},
    };
    // Set before the spawn point below takes its position from the city.
    abdera->SetPosition(RV3Vector(190.5f, 86.25f));
    // The independents' migrant goal, which their AI keeps, has its spawn point "well" at Abdera.
    KVEntityFaction* independents = game.GetFaction(0);
    ASSERT_NE(independents, nullptr);
    game.GetAISession().Join(*independents);
    auto* migrants = new KVAIGoalManageMigrants(independents);
    KVAIGoalManageMigrants::SpawnPoint well;
    // The tag the "migrants" row asks for. The "migrants-nowhere" row asks for "ford", which is
    // not added here.
    well.scriptTag = L"well";
    well.pos = abdera->GetPosition();
    migrants->GetSpawnPoints().push_back(well);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ExpectGolden((this->*c.texts)(c.markup), c.golden);
    }
}

// The writer joins neighbouring texts: the nodes themselves are looked at here.
TEST_F(QuestRewardTexts, TheSignAndEachFactionAreNodesOfTheirOwn) {
    KVQuestRewardHostility hostility;
    Read(hostility, "<s><hostility>-0.25</hostility><faction>Kyme</faction><faction>Teos</faction>"
                    "<faction>Independent</faction></s>");
    const auto text = hostility.BuildIncompleteText(task);
    // Lists the children of the element with this id one by one, since the written text of the
    // whole element would hide where one node ends.
    const auto nodes = [&](const wchar_t* id) {
        std::vector<std::string> texts;
        for (const RV3XMLElement* node : text->FindChildById(id, true)->GetChildren()) texts.push_back(Text(*node));
        return texts;
    };
    // The -0.25 is shown as a percentage, 0.25 * 100 = 25, with the minus sign in a node before
    // it.
    EXPECT_EQ(nodes(L"hostility"), (std::vector<std::string>{"-", "25"}));
    // Three factions make five nodes: three names in the order of the markup and a separator
    // between neighbours, with none after the last.
    EXPECT_EQ(nodes(L"factions"), (std::vector<std::string>{"Kyme", ", ", "Teos", ", ", "Independent"}));
    KVQuestRewardGold gold;
    Read(gold, "<s><gold>500</gold></s>");
    const auto amount = gold.BuildCompleteText(task);
    const RV3XMLTree* at = amount->FindChildById(L"gold", true);
    // Stops the test here when the count is wrong, because front() on an empty list is undefined.
    ASSERT_EQ(at->GetChildren().size(), 1u);
    // The written form cannot tell an integer node from a text node reading "500", so the node's
    // class is checked.
    EXPECT_NE(dynamic_cast<const RV3XMLInt*>(at->GetChildren().front()), nullptr) << "an integer node";
}

TEST_F(QuestRewardTexts, MissingContainersAndFactionsFailTheText) {
    KVQuestRewardBrigade brigade;
    // With no container element the home is what gets looked up, and its name is the one the
    // message reports.
    Read(brigade, "<s><brigadetype>cmdfoot</brigadetype><name>QuestTestBrigadeName</name><home>atlantis</home></s>");
    EXPECT_EQ(MessageOf([&] { brigade.BuildIncompleteText(task); }), "Brigade reward container atlantis not found.");
    KVQuestRewardHostility hostility;
    // Kyme exists and Atlantis does not: one unknown faction in the list is enough to fail the
    // whole text.
    Read(hostility, "<s><hostility>1</hostility><faction>Kyme</faction><faction>Atlantis</faction></s>");
    EXPECT_EQ(MessageOf([&] { hostility.BuildCompleteText(task); }),
              "Error awarding hostility change. Faction now found: Atlantis");
}

}  // namespace
