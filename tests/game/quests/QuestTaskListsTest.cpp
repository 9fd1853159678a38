// A task's subtasks and rewards as items of the task's own element: the two
// registries, the lists' reading and writing, and the factories that bind
// their items.

#include <gtest/gtest.h>

#include <boost/core/demangle.hpp>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "QuestTestSupport.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestTaskLists.h"
#include "rv3/types/RV3CommonSerializer.h"

namespace {

using questtest::MessageOf;
using questtest::Parse;
using questtest::Text;

// Reading typeid through a reference gives the class the object was made as, provided the type is
// polymorphic. A KVQuestSubTask& taken from a list therefore reports "KVQuestSubTaskKill", not the
// base. The demangled text is what the expected names in the tests are compared with.
template <class B>
std::string KindOf(const B& object) {
    return boost::core::demangle(typeid(object).name());
}

// Every item of the task's lists, by class, in list order.
std::vector<std::string> Kinds(KVQuestTask& task) {
    // Subtasks are gathered before rewards, whatever order the document had them in. With 22
    // subtasks read, index 21 is the last subtask and index 22 the first reward.
    std::vector<std::string> kinds;
    for (KVQuestSubTask& subtask : task.subtasks) kinds.push_back(KindOf(subtask));
    for (const auto& reward : task.rewards) kinds.push_back(KindOf(*reward));
    return kinds;
}

// Gives the lists alone as text: the element starts with no children, so the result holds only
// what KVQuestTaskLists::Write adds. Two tasks can then be compared by comparing strings.
std::string WriteTask(KVQuestTask& task) {
    RV3XMLTree element;
    element.SetName(L"task");
    KVQuestTaskLists::Write(task, element);
    return Text(element);
}

// Names the suite and adds nothing to the fixture. GoogleTest builds a new fixture for each test,
// so the inherited task starts with empty lists every time.
class QuestTaskLists : public questtest::QuestTest {};

TEST_F(QuestTaskLists, EveryKeyMakesItsKindInTheRegistrationOrder) {
    // Position is what ties this table to the registry: entry i is the class that kSubTaskKeys[i]
    // must create. A key added in the middle of kSubTaskKeys needs its class added at the same
    // place here. The reward table below follows the same rule.
    const std::vector<std::string> subtaskKinds = {
        "KVQuestSubTaskKill",          "KVQuestSubTaskPressurePlate",   "KVQuestSubTaskCapture",
        "KVQuestSubTaskBlockade",      "KVQuestSubTaskCaptureAllCities", "KVQuestSubTaskCaptureSlaves",
        "KVQuestSubTaskBuild",         "KVQuestSubTaskCreateUnit",      "KVQuestSubTaskSettle",
        "KVQuestSubTaskCreateTradeRoute", "KVQuestSubTaskContainer",    "KVQuestSubTaskGarrison",
        "KVQuestSubTaskGetCargo",      "KVQuestSubTaskCavalryCharge",   "KVQuestSubTaskFlankingPenalty",
        "KVQuestSubTaskMerge",         "KVQuestSubTaskDiscover",        "KVQuestSubTaskEngage",
        "KVQuestSubTaskExtinguish",    "KVQuestSubTaskChangeHome",      "KVQuestSubTaskCreateRelation",
        "KVQuestSubTaskComplete"};
    const std::vector<std::string> rewardKinds = {
        "KVQuestReward",          "KVQuestRewardGold",    "KVQuestRewardBrigade",
        "KVQuestRewardExpand",    "KVQuestRewardObjective", "KVQuestRewardCargo",
        "KVQuestRewardMigrants",  "KVQuestRewardPop",     "KVQuestRewardPreventRebellion",
        "KVQuestRewardCapture",   "KVQuestRewardFillRecruits", "KVQuestRewardHostility",
        "KVQuestRewardIntimidation"};
    KVQuestTaskLists::SubTaskSerializer subtasks;
    KVQuestTaskLists::MapSubTaskKinds(subtasks);
    KVQuestTaskLists::RewardSerializer rewards;
    KVQuestTaskLists::MapRewardKinds(rewards);
    // These have to stop the test when they fail, because the loops run to the length of the
    // expected tables and use the same index on the key arrays. A shorter key array would be read
    // past its end.
    ASSERT_EQ(KVQuestTaskLists::kSubTaskKeys.size(), subtaskKinds.size());
    ASSERT_EQ(KVQuestTaskLists::kRewardKeys.size(), rewardKinds.size());
    for (std::size_t i = 0; i < subtaskKinds.size(); ++i) {
        const wchar_t* key = KVQuestTaskLists::kSubTaskKeys[i];
        auto* factory = subtasks.FindName(key);
        ASSERT_NE(factory, nullptr) << ToUTF8(key);
        // Checks both directions of the mapping: the key must lead to a factory creating this
        // class, and the factory's type must lead back to the same key. Reading depends on the
        // first lookup and writing on the second.
        EXPECT_EQ(KindOf(*factory->Create()), subtaskKinds[i]) << ToUTF8(key);
        // Written back under the same key.
        EXPECT_EQ(subtasks.FindType(factory->GetTypeInfo())->first, key);
    }
    for (std::size_t i = 0; i < rewardKinds.size(); ++i) {
        const wchar_t* key = KVQuestTaskLists::kRewardKeys[i];
        auto* factory = rewards.FindName(key);
        ASSERT_NE(factory, nullptr) << ToUTF8(key);
        EXPECT_EQ(KindOf(*factory->Create()), rewardKinds[i]) << ToUTF8(key);
        EXPECT_EQ(rewards.FindType(factory->GetTypeInfo())->first, key);
    }
    // Keys match whole and by case.
    EXPECT_EQ(subtasks.FindName(L"Kill"), nullptr);
    // "rewardgolds" is a registered key with one letter added, so a lookup that accepted a prefix
    // would find it. "Kill" above differs from its key only in the case of the first letter.
    EXPECT_EQ(rewards.FindName(L"rewardgolds"), nullptr);
}

TEST_F(QuestTaskLists, AKeyMappedTwiceRaisesAndKeepsTheFirstFactory) {
    KVQuestTaskLists::SubTaskSerializer subtasks;
    subtasks.Map(RV3Serializer<KVQuestSubTaskKill>(), L"kill");
    auto* first = subtasks.FindName(L"kill");
    // The second class differs from the first on purpose: had the refused call replaced the
    // factory, Create below would give a KVQuestSubTaskEngage. The message names the key and the
    // kind of list, not the class already mapped.
    EXPECT_EQ(MessageOf([&] { subtasks.Map(RV3Serializer<KVQuestSubTaskEngage>(), L"kill"); }),
              "Serializer named 'kill' already mapped to RV3Serializer<RV3PtrList<T>>");
    EXPECT_EQ(subtasks.FindName(L"kill"), first);
    EXPECT_EQ(KindOf(*first->Create()), "KVQuestSubTaskKill");
    // The same call on an empty registry goes through, which shows that the refusal above comes
    // from the key being taken and not from the class.
    KVQuestTaskLists::SubTaskSerializer fresh;
    EXPECT_EQ(MessageOf([&] { fresh.Map(RV3Serializer<KVQuestSubTaskEngage>(), L"kill"); }), "nothing raised");

    KVQuestTaskLists::RewardSerializer rewards;
    KVQuestTaskLists::MapRewardKinds(rewards);
    // Here the class offered is the one the key already stands for, and it is still refused.
    // Mapping is not idempotent, so running MapRewardKinds twice on one registry would raise.
    EXPECT_EQ(MessageOf([&] { rewards.Map(RV3Serializer<KVQuestRewardGold>(), L"rewardgold"); }),
              "Serializer named 'rewardgold' already mapped to RV3Serializer<RV3SznSmartPtrContainer<T>>");
}

TEST_F(QuestTaskLists, AClassUnderTwoKeysReadsUnderBothAndWritesUnderTheLater) {
    KVQuestTaskLists::RewardSerializer rewards;
    // The order of the two calls decides the result: both keys read, but the key mapped last is
    // the one written. Swapping them would make the write below produce <coins>.
    rewards.Map(RV3Serializer<KVQuestRewardGold>(), L"coins").Map(RV3Serializer<KVQuestRewardGold>(), L"gold");
    KVQuestTaskLists::RewardList list;
    RV3SznSmartPtrContainer handle(&list);
    rewards.Bind(&handle).ReadXML(*Parse("<task><coins><gold>1</gold></coins><gold><gold>2</gold></gold></task>"));
    ASSERT_EQ(list.size(), 2u);
    RV3XMLTree element;
    element.SetName(L"task");
    rewards.Bind(&handle).WriteXML(element);
    // The outer <gold> is the item's key and the inner one its amount field. The item read from
    // <coins> keeps its amount of 1 but comes back under <gold>, so reading and writing once moves
    // data from the earlier key to the later.
    EXPECT_EQ(Text(element), "<task><gold><gold>1</gold></gold><gold><gold>2</gold></gold></task>");
}

TEST_F(QuestTaskLists, AFactoryCloneBindsTheSameObjectThroughItsOwnBinder) {
    using GoldFactory = RV3CommonSerializer<KVQuestRewardGold, KVQuestReward>;
    GoldFactory factory{RV3Serializer<KVQuestRewardGold>()};
    // Cloning a factory that was never bound must work too, and gives a clone with no binder.
    EXPECT_EQ(static_cast<GoldFactory&>(*factory.Clone()).GetBound(), nullptr);
    KVQuestRewardGold gold, more;
    factory.Bind(&more);
    factory.Bind(&gold);  // the first binder goes (the leak check sees it)
    // Cloned after the second Bind, so the clone must refer to gold and not to more. The binders
    // have to be different objects while the bound object is shared. Both rewards are locals, so a
    // binder may only refer to its object and never delete it.
    auto clone = factory.Clone();
    auto* bound = static_cast<GoldFactory&>(*clone).GetBound();
    ASSERT_NE(bound, nullptr);
    EXPECT_NE(bound, factory.GetBound());
    EXPECT_EQ(bound->GetObject(), &gold);
}

// One item of every key, each field away from its default, among the task's
// own fields, text and an element whose name is a key in other letters.
constexpr const char* kEveryItem =
    "<task><name>t</name>"
    "<kill><name>k</name><daystohold>2</daystohold><targettag>x</targettag></kill>"
    "<pressureplate><name>a2</name><daystohold>2</daystohold></pressureplate>"
    "<capture><name>a3</name><daystohold>2</daystohold></capture>"
    "<blockade><name>a4</name><daystohold>2</daystohold></blockade>"
    "<captureallcities><name>a5</name><daystohold>2</daystohold></captureallcities>"
    "<captureslaves><name>a6</name><daystohold>2</daystohold></captureslaves>"
    "<build><name>a7</name><daystohold>2</daystohold></build>"
    "<createunit><name>a8</name><daystohold>2</daystohold></createunit>"
    "<settle><name>a9</name><daystohold>2</daystohold></settle>"
    "<createtraderoute><name>a10</name><daystohold>2</daystohold></createtraderoute>"
    "<container><name>a11</name><daystohold>2</daystohold><minbrigades>2</minbrigades><combatonly>true</combatonly></container>"
    "<garrison><name>a12</name><daystohold>2</daystohold></garrison>"
    "<getcargo><name>a13</name><daystohold>2</daystohold></getcargo>"
    "<cavalrycharge><name>a14</name><daystohold>2</daystohold></cavalrycharge>"
    "<flankingpenalty><name>a15</name><daystohold>2</daystohold></flankingpenalty>"
    "<merge><name>a16</name><daystohold>2</daystohold></merge>"
    "<discover><name>a17</name><daystohold>2</daystohold></discover>"
    "<engage><name>a18</name><daystohold>2</daystohold><targettag>x</targettag></engage>"
    "<extinguish><name>a19</name><daystohold>2</daystohold></extinguish>"
    "<changehome><name>a20</name><daystohold>2</daystohold></changehome>"
    "<createrelation><name>a21</name><daystohold>2</daystohold></createrelation>"
    "<complete><name>a22</name><daystohold>2</daystohold></complete>"
    "some text<Kill><name>no</name></Kill><title>x</title>"
    "<reward><stringincomplete>Strings::RewardGoldIncomplete</stringincomplete>"
    "<stringcomplete>Strings::RewardGoldComplete</stringcomplete></reward>"
    "<rewardgold><gold>500</gold></rewardgold>"
    "<rewardbrigade><brigadetype>Hoplites</brigadetype><specialtype>general</specialtype>"
    "<name>Strings::RewardGoldComplete</name><tooltip>Strings::RewardGoldIncomplete</tooltip>"
    "<pedia>Pedia_Resupply</pedia><tag>b</tag><home>athens</home><container>fort</container>"
    "<initiative>1</initiative><engineering>2</engineering><heroics>3</heroics><logistics>4</logistics></rewardbrigade>"
    "<rewardexpand><tag>b</tag><name>Strings::RewardGoldComplete</name></rewardexpand>"
    "<rewardobjective><objective>o.t</objective></rewardobjective>"
    "<rewardcargo><object>12</object><cargo>2.5</cargo><type>ore</type></rewardcargo>"
    "<rewardmigrants><spawnpoint>well</spawnpoint><size>4</size></rewardmigrants>"
    "<rewardpop><city>athens</city><size>-3</size></rewardpop>"
    "<rewardpreventrebellion><city>athens</city></rewardpreventrebellion>"
    "<rewardcapture><city>sparta</city></rewardcapture>"
    "<rewardfillrecruits><citytag>athens</citytag></rewardfillrecruits>"
    "<rewardhostility><hostility>0.25</hostility><faction>sparta</faction><faction>neutral</faction></rewardhostility>"
    "<rewardintimidation><intimidation>-0.5</intimidation><faction>sparta</faction></rewardintimidation>"
    "</task>";

TEST_F(QuestTaskLists, EveryKindReadsInDocumentOrderAndWritesBackTheSame) {
    // Of everything inside the element, 22 subtasks and 13 rewards count, which makes the 35
    // below. The name, the loose text, <Kill> and <title> match no key and are passed over without
    // an error.
    KVQuestTaskLists::Read(task, *Parse(kEveryItem));
    const std::vector<std::string> kinds = Kinds(task);
    ASSERT_EQ(kinds.size(), 35u);
    EXPECT_EQ(kinds.front(), "KVQuestSubTaskKill");
    EXPECT_EQ(kinds[21], "KVQuestSubTaskComplete");
    EXPECT_EQ(kinds[22], "KVQuestReward");
    EXPECT_EQ(kinds.back(), "KVQuestRewardIntimidation");
    EXPECT_EQ(task.subtasks.Front().name, L"k") << "the element in other letters is no subtask";

    // The first output is compared with a second one, not with kEveryItem, because the source also
    // holds the name, text and unknown elements that Write does not produce.
    const std::string written = WriteTask(task);
    questtest::Task again;
    KVQuestTaskLists::Read(again, *Parse(written));
    EXPECT_EQ(WriteTask(again), written);
    // A field lost on the first read would be missing from both outputs and leave them equal.
    // Looking for actual values of the brigade reward, the one with the most fields, catches that.
    EXPECT_NE(written.find("<rewardbrigade><brigadetype>Hoplites</brigadetype><specialtype>general</specialtype>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<home>athens</home><container>fort</container><initiative>1</initiative>"
                           "<engineering>2</engineering><heroics>3</heroics><logistics>4</logistics>"),
              std::string::npos)
        << written;
}

TEST_F(QuestTaskLists, WrittenItemsFollowTheElementsThereAndSubtasksComeFirst) {
    // The reward stands first and an unknown element parts the two kills, so document order and
    // the expected written order differ.
    KVQuestTaskLists::Read(task, *Parse("<task><rewardgold><gold>5</gold></rewardgold><kill><name>k</name><targettag>x</targettag></kill>"
                                        "<title>x</title><kill><name>j</name><targettag>x</targettag></kill></task>"));
    RV3XMLTree element;
    element.SetName(L"task");
    // Stands for a field already written to the task's element. Write must append after it and
    // leave it in place.
    element.AddChild(new RV3XMLTree(L"name"));
    KVQuestTaskLists::Write(task, element);
    const std::string text = Text(element);
    const auto name = text.find("<name/>"), kill = text.find("<kill>"), gold = text.find("<rewardgold>");
    // A failed find returns npos, the largest value, so the comparison of name with kill would
    // pass even if no <kill> had been written. This check rules that out first.
    ASSERT_NE(kill, std::string::npos);
    EXPECT_LT(name, kill);
    // rfind takes the last <kill>, the one that followed the reward in the source. If even that
    // one precedes <rewardgold>, all subtasks do.
    EXPECT_LT(text.rfind("<kill>"), gold);
}

TEST_F(QuestTaskLists, AFamilyWithoutAKeyFailsTheWriteAfterTheItemsBeforeIt) {
    task.subtasks.PushBack(new KVQuestSubTaskKill());
    task.subtasks.Front().name = L"k";
    task.subtasks.PushBack(new KVQuestSubTaskCounted());
    RV3XMLTree element;
    element.SetName(L"task");
    EXPECT_EQ(MessageOf([&] { KVQuestTaskLists::Write(task, element); }),
              "RV3PtrList<T> contains a type (KVQuestSubTaskCounted) that is not mapped in the serializer.");
    // Writing is not all or nothing: the kill was added before the unmapped item raised, and it
    // stays. A caller that catches the error holds a partly filled element.
    EXPECT_EQ(element.GetChildren().size(), 1u);

    // A reward of a class no key names: the same for the reward list.
    struct Unnamed : KVQuestRewardGold {};
    // Write handles subtasks before rewards, so the unmapped subtask left in its list would raise
    // first and the rewards would never be reached.
    task.subtasks.Clear();
    task.rewards.push_back(std::make_shared<KVQuestRewardGold>());
    // Unnamed derives from a class that has a key, yet the write must still fail. The lookup goes
    // by the object's exact class and does not fall back to its base, which would lose the
    // difference on the next read.
    task.rewards.push_back(std::make_shared<Unnamed>());
    RV3XMLTree rewards;
    rewards.SetName(L"task");
    const std::string message = MessageOf([&] { KVQuestTaskLists::Write(task, rewards); });
    // rfind with position 0 tests for a prefix. Only the start and end of the message are
    // compared, since the printed name of a class local to a function also carries its
    // surroundings.
    EXPECT_EQ(message.rfind("RV3SznSmartPtrContainer<T> contains a type (", 0), 0u) << message;
    EXPECT_NE(message.find("Unnamed) that is not mapped in the serializer."), std::string::npos) << message;
    EXPECT_EQ(rewards.GetChildren().size(), 1u);
}

TEST_F(QuestTaskLists, ReadingAgainReplacesTheItemsAndSparesARewardHeldElsewhere) {
    const auto element = Parse("<task><kill><name>k</name><targettag>x</targettag></kill><rewardgold><gold>5</gold></rewardgold></task>");
    KVQuestTaskLists::Read(task, *element);
    // A second owner beside the list. It keeps the old reward alive through the next read, so its
    // address cannot be reused and the later inequality proves that a new object was made.
    const std::shared_ptr<KVQuestReward> kept = task.rewards.front();
    KVQuestTaskLists::Read(task, *element);
    EXPECT_EQ(task.subtasks.Size(), 1u);
    ASSERT_EQ(task.rewards.size(), 1u);
    EXPECT_NE(task.rewards.front(), kept);
    // A count of 1 means the list gave up its share. The old reward was released, not overwritten,
    // and so still holds its 5 gold.
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_EQ(static_cast<KVQuestRewardGold&>(*kept).gold, 5u);
    // An element without items empties both lists. Reading replaces the contents even when there
    // is nothing to put in their place.
    KVQuestTaskLists::Read(task, *Parse("<task/>"));
    EXPECT_TRUE(task.subtasks.Empty());
    EXPECT_TRUE(task.rewards.empty());
}

}  // namespace
