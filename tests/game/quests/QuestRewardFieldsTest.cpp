// The reward kinds' fields in their elements: round trips, defaults that are
// not written, the brigade's container and page checks.

#include <gtest/gtest.h>

#include <string>

#include "QuestTestSupport.h"
#include "game/quests/KVQuestRewardKinds.h"

namespace {

using questtest::MessageOf;
using questtest::Read;
using questtest::Write;

class QuestRewardFields : public questtest::QuestTest {};

// Reads the markup, writes it, and reads and writes that text once more through a second, fresh
// object, so nothing left in the first can hide a field that was lost. It returns the first
// written text for the caller to compare with what it expects.
template <class Kind>
std::string RoundTrip(const std::string& markup) {
    Kind reward;
    Read(reward, markup);
    const std::string written = Write(reward);
    Kind again;
    Read(again, written);
    EXPECT_EQ(Write(again), written);
    return written;
}

// Every field away from its default is written back as it was read, in the
// kind's element order.
TEST_F(QuestRewardFields, EveryKindRoundTrips) {
    struct Case {
        std::string (*roundTrip)(const std::string&);
        std::string markup;
    };
    // The comparison is by text, so a value at its default would vanish and fail its case. That is
    // why the cargo type is ore and not supplies, the migrants' size is not 1 and no skill is -1.
    // The fractions, such as 0.25 and 2.5, are exact in binary and print back unchanged.
    const Case cases[] = {
        {&RoundTrip<KVQuestReward>,
         "<s><stringincomplete>Strings::RewardGoldIncomplete</stringincomplete>"
         "<stringcomplete>Strings::RewardGoldComplete</stringcomplete></s>"},
        {&RoundTrip<KVQuestRewardGold>, "<s><gold>500</gold></s>"},
        {&RoundTrip<KVQuestRewardBrigade>,
         "<s><brigadetype>Hoplites</brigadetype><specialtype>general</specialtype>"
         "<name>Strings::RewardGoldComplete</name><tooltip>Strings::RewardGoldIncomplete</tooltip>"
         "<pedia>Pedia_Resupply</pedia><tag>b</tag><home>athens</home><container>fort</container>"
         "<initiative>1</initiative><engineering>2</engineering><heroics>3</heroics><logistics>4</logistics></s>"},
        {&RoundTrip<KVQuestRewardExpand>, "<s><tag>b</tag><name>Strings::RewardGoldComplete</name></s>"},
        {&RoundTrip<KVQuestRewardObjective>, "<s><objective>o.t</objective></s>"},
        {&RoundTrip<KVQuestRewardCargo>, "<s><object>12</object><cargo>2.5</cargo><type>ore</type></s>"},
        {&RoundTrip<KVQuestRewardMigrants>, "<s><spawnpoint>well</spawnpoint><size>4</size></s>"},
        {&RoundTrip<KVQuestRewardPop>, "<s><city>athens</city><size>-3</size></s>"},
        {&RoundTrip<KVQuestRewardPreventRebellion>, "<s><city>athens</city></s>"},
        {&RoundTrip<KVQuestRewardCapture>, "<s><city>sparta</city></s>"},
        {&RoundTrip<KVQuestRewardFillRecruits>, "<s><citytag>athens</citytag></s>"},
        {&RoundTrip<KVQuestRewardHostility>,
         "<s><hostility>0.25</hostility><faction>sparta</faction><faction>neutral</faction></s>"},
        {&RoundTrip<KVQuestRewardIntimidation>, "<s><intimidation>-0.5</intimidation><faction>sparta</faction></s>"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.roundTrip(c.markup), c.markup);
}

// Values at their defaults are left out; the fields without a default are
// always written, and read 0 when absent.
TEST_F(QuestRewardFields, DefaultsAreNotWrittenAndFieldsWithoutOneAreZeroWhenAbsent) {
    EXPECT_EQ(RoundTrip<KVQuestReward>("<s/>"), "<s/>");
    // A gold amount of 0 is still written, unlike the population size below, which is left out at
    // 0.
    EXPECT_EQ(RoundTrip<KVQuestRewardGold>("<s/>"), "<s><gold>0</gold></s>");
    // Supplies is the default type and disappears, while the absent cargo amount is read as 0 and
    // written out.
    EXPECT_EQ(RoundTrip<KVQuestRewardCargo>("<s><object>a</object><type>supplies</type></s>"),
              "<s><object>a</object><cargo>0</cargo></s>");
    EXPECT_EQ(RoundTrip<KVQuestRewardMigrants>("<s><spawnpoint>w</spawnpoint><size>1</size></s>"),
              "<s><spawnpoint>w</spawnpoint></s>");
    EXPECT_EQ(RoundTrip<KVQuestRewardPop>("<s><city>c</city></s>"), "<s><city>c</city></s>");
    EXPECT_EQ(RoundTrip<KVQuestRewardHostility>("<s/>"), "<s><hostility>0</hostility></s>");
    EXPECT_EQ(RoundTrip<KVQuestRewardIntimidation>("<s/>"), "<s><intimidation>0</intimidation></s>");
    // The expand reward's name has no default: 0 is an empty element.
    EXPECT_EQ(RoundTrip<KVQuestRewardExpand>("<s><tag>b</tag></s>"), "<s><tag>b</tag><name></name></s>");
    // The elements are given in another order than the writer's, and the result comes back in the
    // writer's. None and -1 are the defaults of the special type and of a skill. The type H and
    // home h are accepted as plain text here; whether they exist is checked when the reward is
    // given.
    EXPECT_EQ(RoundTrip<KVQuestRewardBrigade>("<s><brigadetype>H</brigadetype><name>Strings::RewardGoldComplete</name>"
                                              "<home>h</home><specialtype>none</specialtype><initiative>-1</initiative></s>"),
              "<s><brigadetype>H</brigadetype><name>Strings::RewardGoldComplete</name><home>h</home></s>");
    // Reading sets what the element lacks: a reused object forgets its values.
    KVQuestRewardMigrants migrants;
    migrants.size = 9;
    migrants.stringcomplete = 5;
    Read(migrants, "<s/>");
    // The size returns to its default of 1, not to 0, so a migrants reward without a size still
    // orders one.
    EXPECT_EQ(migrants.size, 1u);
    EXPECT_EQ(migrants.stringcomplete, 0);
}

TEST_F(QuestRewardFields, AnAbsentContainerIsTheHomeAndIsNotWritten) {
    KVQuestRewardBrigade brigade;
    Read(brigade, "<s><home>athens</home></s>");
    // Reading copies the home into the container, so code that uses the reward can rely on the
    // container alone. The writer in turn has to leave out a container that was filled in this
    // way, or the saved text would gain an element that was never in it.
    EXPECT_EQ(brigade.container, "athens");
    EXPECT_EQ(Write(brigade).find("<container>"), std::string::npos);
    // The same object is read again: a container given in the element takes the place of the home
    // copied before.
    Read(brigade, "<s><home>athens</home><container>fort</container></s>");
    EXPECT_EQ(brigade.container, "fort");
}

// Texts, pedia pages and cargo types are resolved while reading, so a wrong one raises there and
// not at the award.
TEST_F(QuestRewardFields, UnknownNamesAndPagesWithoutATitleFailTheRead) {
    KVQuestRewardBrigade brigade;
    // This name is a valid text, as other tests here use it as one, but it has no article title
    // and so is refused as a page.
    EXPECT_EQ(MessageOf([&] { Read(brigade, "<s><pedia>Strings::RewardGoldComplete</pedia></s>"); }),
              "Error loading brigade reward. Given brigade pedia page (Strings::RewardGoldComplete) does not exist "
              "(Missing Article Title).");
    KVQuestRewardGold gold;
    EXPECT_NE(MessageOf([&] { Read(gold, "<s><stringcomplete>NoSuchText</stringcomplete></s>"); }), "nothing raised");
    KVQuestRewardCargo cargo;
    // Gold is a reward kind of its own, not a type of cargo.
    EXPECT_NE(MessageOf([&] { Read(cargo, "<s><type>gold</type></s>"); }), "nothing raised");
}

}  // namespace
