/*
 * Pins the words that scripts use for enum values, in both directions, through the same bound
 * serializers that turn command fields into text. Small helpers read a word into an enum and write
 * a number back as a word; the tests feed them full word lists, then compare the name tables with
 * the lookups the game classes offer. The last test covers what must fail: misspelt words on
 * reading, and values without a word on writing, each checked by its full error text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ScriptCommandFixture.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVScriptCommandDraw.h"
#include "game/scripts/KVScriptCommandPause.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Utils.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3StringRef.h"

using scriptstest::Raised;

namespace {

// Each vocabulary as the script commands take it: every word, with its value.
using Words = std::vector<std::pair<const char*, int64_t>>;

// Binds a serializer to a local value and lets it parse the word. An unknown word raises out of
// here, so a returned value means the word was accepted.
template <class E>
E Read(const std::string& word) {
    E value{};
    MakeBoundSerializer(&value).FromString(RV3StringRef(ToWide(word)));
    return value;
}

// Takes a plain number rather than an enum value so that tests can also pass numbers no word
// stands for; those raise out of ToString.
template <class E>
std::string Written(int64_t value) {
    E field = static_cast<E>(value);
    std::wstring text;
    MakeBoundSerializer(&field).ToString(text);
    return ToUTF8(text);
}

// Goes both ways for each pair: "truce" must read as 2, and 2 must write "truce". Two words for
// one value could not both pass, since a value writes a single word. Words missing from the list
// are not noticed, so a new word needs a new pair.
template <class E>
void ExpectVocabulary(const Words& words) {
    for (const auto& [word, value] : words) {
        SCOPED_TRACE(word);
        EXPECT_EQ(static_cast<int64_t>(Read<E>(word)), value);
        EXPECT_EQ(Written<E>(value), word);
    }
}

// The expected error for a word outside the vocabulary: the engine's text 13 with the word,
// unchanged, in place of %NAME%.
std::string UnknownWordText(const std::string& word) {
    std::wstring text = scriptstest::EngineText(13);
    ReplaceAll(text, L"%NAME%", ToWide(word));
    return ToUTF8(text);
}

// The counterpart for writing: text 12 with the number in decimal, so the value 9 appears as "9"
// and not as a list of flags.
std::string NamelessValueText(int64_t value) {
    std::wstring text = scriptstest::EngineText(12);
    ReplaceAll(text, L"%NUM%", ToWide(std::to_string(value)));
    return ToUTF8(text);
}

}  // namespace

class scriptVocabularies : public scriptstest::ScriptCommandTest {};

TEST_F(scriptVocabularies, EveryWordReadsToItsValueAndTheValueWritesTheWord) {
    // The numbers have gaps at 3, 59 to 63, 68 to 73 and 79. The gaps matter, because the values
    // are pinned one by one and closing a gap would shift every later word; 3 and 59 return below
    // as values that cannot be written.
    ExpectVocabulary<KVEntityCommandType::KVCommand>(
        {{"unknown", 0}, {"cancel", 1}, {"move", 2}, {"movedrag", 4}, {"walk", 5}, {"run", 6}, {"stop", 7},
         {"attack", 8}, {"attackrange", 9}, {"swarm", 10}, {"disableunit", 11}, {"destroyunit", 12}, {"rout", 13},
         {"formationrotate", 14}, {"formationrotatetarget", 15}, {"formationresizenumrows", 16},
         {"formationresizenumcols", 17}, {"formationcolumn", 18}, {"formationline", 19}, {"formationopen", 20},
         {"formationwedge", 21}, {"formationchevron", 22}, {"formationpincer", 23}, {"formationechelonright", 24},
         {"formationechelonleft", 25}, {"formationcircle", 26}, {"formationring", 27}, {"formationconvex", 28},
         {"formationconcave", 29}, {"formationdiamond", 30}, {"formationmenu", 31}, {"formationadvanced", 32},
         {"formationback", 33}, {"pickupcargo", 34}, {"dropcargo", 35}, {"destroycargo", 36},
         {"extinguishcargo", 37}, {"harvestcrops", 38}, {"burncrops", 39}, {"extinguishcrops", 40}, {"camp", 41},
         {"campbreak", 42}, {"merge", 43}, {"split", 44}, {"detachgenerals", 45}, {"deboardunits", 46},
         {"bribe", 47}, {"surrender", 48}, {"capture", 49}, {"execute", 50}, {"ransom", 51}, {"rebel", 52},
         {"rescue", 53}, {"returnhome", 54}, {"enter", 55}, {"exit", 56}, {"siege", 57}, {"loot", 58},
         {"taunt", 64}, {"dance", 65}, {"createtraderoute", 66}, {"deletetraderoute", 67}, {"buildpyre", 74},
         {"placepyre", 75}, {"collectcorpses", 76}, {"construct", 77}, {"destruct", 78}, {"buildmenu", 80},
         {"buildmenuback", 81}});
    // The one vocabulary here with a negative value, which is why the pairs hold a signed number.
    ExpectVocabulary<KVCmdObject::CargoType>({{"none", -1}, {"supplies", 0}, {"ore", 1}});
    ExpectVocabulary<KVBrigadeType::Subclass>({{"general", 1}, {"worker", 2}, {"catapult", 3}, {"sheep", 4},
                                               {"migrant", 5}, {"caravan", 6}, {"trireme", 7}, {"escort", 8},
                                               {"slave", 9}});
    // "slave" is 4 here but 9 among the brigade subclasses above. Each enum has its own table, so
    // the same word may stand for different numbers.
    ExpectVocabulary<KVBrigade::BrigadeCaptiveState>(
        {{"normal", 1}, {"routing", 2}, {"surrendered", 3}, {"slave", 4}, {"rebel", 5}});
    ExpectVocabulary<KVEntityFactionRelation::Status>({{"friendly", 0}, {"hostile", 1}, {"truce", 2}, {"alliance", 3}});
    // Each layer is a single bit, except "default", which is a sum of ten of them and still has a
    // word of its own.
    ExpectVocabulary<KVEntityWorldScene::DrawFlag>(
        {{"trees", 1}, {"reflect", 2}, {"reflectterrain", 4}, {"units", 8}, {"unitshadows", 16}, {"cities", 32},
         {"supplies", 64}, {"water", 128}, {"props", 256}, {"groundcover", 512}, {"nodes", 1024},
         {"audioenv", 2048}, {"audiounits", 4096}, {"audiobuildings", 8192}, {"unitforces", 16384},
         {"particles", 32768}, {"grid", 65536}, {"supplygrid", 131072}, {"fog", 262144}, {"aiactions", 524288},
         {"frustum", 1048576}, {"pressureplates", 2097152}, {"buffs", 4194304}, {"siegelines", 8388608},
         {"boundary", 16777216}, {"raidroutes", 33554432}, {"shadowmap", 67108864}, {"music", 134217728},
         {"flanking", 268435456}, {"default", 4228027}});
    // The values combine as bits: "all" is 3, which is "user" 1 together with "sys" 2.
    ExpectVocabulary<KVScriptCommandPause::PauseType>({{"user", 1}, {"sys", 2}, {"all", 3}});
    ExpectVocabulary<KVScriptCommandDraw::Mode>({{"on", 0}, {"off", 1}, {"toggle", 2}, {"set", 3}});
}

// The script words of the command kinds are the kinds' own names, lower-cased;
// the layer names are the ones the world scene looks its flags up by.
TEST_F(scriptVocabularies, TheLandedNameTablesAreTheScriptVocabularies) {
    // Walks the serializer's table itself, so an entry added there is compared with the game's own
    // name without any change to this test.
    for (const auto& entry : RV3EnumNames<KVEntityCommandType::KVCommand>::table) {
        SCOPED_TRACE(entry.name);
        // A copy is needed because the lower-casing below works in place.
        std::string name = KVEntityCommandType::GetCommandName(entry.value);
        EXPECT_EQ(ToLowerInPlace(name), entry.name);
    }
    for (const auto& entry : RV3EnumNames<KVEntityWorldScene::DrawFlag>::table)
        EXPECT_EQ(KVEntityWorldScene::DrawFlagOfName(entry.name), static_cast<uint32_t>(entry.value)) << entry.name;
    // Checked once as a number and once as its parts: 1 + 2 + 8 + 16 + 32 + 128 + 256 + 512 +
    // 32768 + 4194304 = 4228027. The number fixes the value behind the script word, the sum says
    // which layers it turns on.
    EXPECT_EQ(KVEntityWorldScene::kDrawDefault, 4228027u);
    EXPECT_EQ(KVEntityWorldScene::kDrawDefault,
              KVEntityWorldScene::kDrawTrees | KVEntityWorldScene::kDrawReflect | KVEntityWorldScene::kDrawUnits |
                  KVEntityWorldScene::kDrawUnitShadows | KVEntityWorldScene::kDrawCities |
                  KVEntityWorldScene::kDrawWater | KVEntityWorldScene::kDrawProps |
                  KVEntityWorldScene::kDrawGroundCover | KVEntityWorldScene::kDrawParticles |
                  KVEntityWorldScene::kDrawBuffs);
}

TEST_F(scriptVocabularies, WordsMatchWholeAndByCaseAndNamelessValuesCannotBeWritten) {
    // The command kinds' definitions read any case; a script does not.
    EXPECT_EQ(KVEntityCommandType::GetCommandByName("MOVEDRAG"), 4);
    // Covers a changed capital, a space on either side, a word cut short and an empty word. None
    // is trimmed, completed or taken as a default; each raises with the word as given.
    for (const char* word : {"Normal", "NORMAL", " normal", "normal ", "norm", ""}) {
        EXPECT_EQ(Raised([&] { Read<KVBrigade::BrigadeCaptiveState>(word); }), UnknownWordText(word)) << word;
    }
    // The same kind that the lookup above found under capitals is refused here, so the two ways of
    // reading a name must not be swapped.
    EXPECT_EQ(Raised([&] { Read<KVEntityCommandType::KVCommand>("MoveDrag"); }), UnknownWordText("MoveDrag"));
    EXPECT_EQ(Raised([&] { Read<KVEntityCommandType::KVCommand>("recruit"); }), UnknownWordText("recruit"));

    // The calls differ in their enum type, so they cannot share a loop. Each runs while the array
    // is built and leaves its error text, and the loop below compares the texts. The flags 1 | 8
    // make 9: a mix of layers is not split into words, and even the default less one layer,
    // 4228026, has none.
    const struct {
        const char* what;
        std::string raised;
        int64_t     value;
    } nameless[] = {
        {"the near move", Raised([] { Written<KVEntityCommandType::KVCommand>(3); }), 3},
        {"recruiting", Raised([] { Written<KVEntityCommandType::KVCommand>(59); }), 59},
        {"the last kind", Raised([] { Written<KVEntityCommandType::KVCommand>(93); }), 93},
        {"no captive state", Raised([] { Written<KVBrigade::BrigadeCaptiveState>(0); }), 0},
        {"no sub class", Raised([] { Written<KVBrigadeType::Subclass>(0); }), 0},
        {"two layers", Raised([] { Written<KVEntityWorldScene::DrawFlag>(1 | 8); }), 9},
        {"default less one layer", Raised([] { Written<KVEntityWorldScene::DrawFlag>(4228027 - 1); }), 4228026},
        {"no pause", Raised([] { Written<KVScriptCommandPause::PauseType>(0); }), 0},
    };
    // A value that was written without an error would leave a different text in its entry, so it
    // fails here under its own label.
    for (const auto& c : nameless) EXPECT_EQ(c.raised, NamelessValueText(c.value)) << c.what;
}
