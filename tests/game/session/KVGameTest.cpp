/*
 * Checks how a session's saved state passes to scenario XML and back, and how the light's
 * direction is computed. Enum values and the game time go through bound serializers, options and
 * error overrides through the scenario items found by name, and quick select groups through the
 * game's own read and write methods. Many cases write a tree and compare its text, then read a
 * document into a game and look at the state left behind. Failures are compared by their text as
 * well, together with what had already been read when they were raised.
 */
#include "game/session/KVGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"
#include "KVGameTestSupport.h"
#include "game/brigades/KVFormationManager.h"
#include "game/session/KVGameScenario.h"
#include "platform/DebugOutput.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/xml/RV3XMLBasicType.h"

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

// The session's options and its command-error overrides, as the scenario
// document's items of those names write and read them.
constexpr const wchar_t* kOptionItems[] = {L"difficulty", L"recruitment", L"foodproduction", L"gamephase"};
// WriteItems follows this order, so it also fixes the order of the elements in the expected
// documents.
constexpr const wchar_t* kMessageKeyItems[] = {L"buildcatapulterror", L"buildtriremeerror", L"buildphalangiteerror",
                                               L"boundarymsg"};

// Taking the array by reference lets the compiler deduce its length, which the loop needs. The
// found item is used unchecked, so each name must be one that FindScenarioItem knows.
template <size_t N>
void WriteItems(KVGame& game, const wchar_t* const (&names)[N], RV3XMLTree& scenario) {
    KVScenarioContext context{game, false, nullptr};
    for (const wchar_t* name : names) FindScenarioItem(name)->write(context, scenario);
}

// Calls read for each name, also when the document has no such element: that is how absent items
// get their defaults. An exception leaves the names after it unread.
template <size_t N>
void ReadItems(KVGame& game, const wchar_t* const (&names)[N], const RV3XMLTree& scenario) {
    KVScenarioContext context{game, false, nullptr};
    for (const wchar_t* name : names) FindScenarioItem(name)->read(context, scenario);
}

// The key a value is written as, or what writing it raises.
template <class E>
std::string KeyOf(E value) {
    std::wstring text;
    // Raised gives a fixed text when nothing was thrown. Comparing with it decides whether the
    // written key or the error is returned.
    std::string  raised = Raised([&] { MakeBoundSerializer(&value).ToString(text); });
    return raised == "<nothing raised>" ? ToUTF8(text) : raised;
}

// The value a key reads as (as its number), or what reading it raises.
template <class E>
std::string ValueOf(const std::wstring& key) {
    // Starts from the zero value, and the number is returned only if reading raised nothing. A
    // failed read therefore cannot pass for the value 0.
    E          value{};
    const auto raised = Raised([&] { MakeBoundSerializer(&value).FromString(RV3StringRef(key)); });
    return raised == "<nothing raised>" ? std::to_string(static_cast<int32_t>(value)) : raised;
}

class enumGameKeysTest : public testing::Test {
protected:
    szntest::EngineStrings m_strings;
};

// One table covers five enums in both directions. "game" and "corvanelost" both read as phase 5,
// but 5 is written as "corvanelost", so the written key has a column of its own.
TEST_F(enumGameKeysTest, EveryKeyReadsAsItsValueAndEveryValueWritesItsKey) {
    struct Case {
        const char*                                  key;
        int32_t                                      value;
        const char*                                  writtenAs;  // the key the value writes
        // The two functions hide the enum's type, so that rows of different enums fit into one
        // array.
        std::function<std::string(const std::wstring&)> read;
        std::function<std::string(int32_t)>              write;
    };
    // The tag's value is not used; only its type is, to pick the enum that both functions work on.
    auto enumCase = [](auto tag, const char* key, int32_t value, const char* writtenAs) {
        using E = decltype(tag);
        return Case{key, value, writtenAs, [](const std::wstring& k) { return ValueOf<E>(k); },
                    [](int32_t v) { return KeyOf(static_cast<E>(v)); }};
    };
    using Phase = KVGame::GamePhase;
    using Difficulty = KVGame::Difficulty;
    using Rate = KVGame::RecruitmentRate;
    using Food = KVGame::FoodProduction;
    using Link = KVFormationManager::LinkDir;
    const Case cases[] = {
        enumCase(Phase{}, "intro", 0, "intro"),
        enumCase(Phase{}, "readycompanions", 1, "readycompanions"),
        enumCase(Phase{}, "prelude", 2, "prelude"),
        enumCase(Phase{}, "rurevuz", 3, "rurevuz"),
        enumCase(Phase{}, "vidoduvi", 4, "vidoduvi"),
        enumCase(Phase{}, "game", 5, "corvanelost"),
        enumCase(Phase{}, "corvanelost", 5, "corvanelost"),
        enumCase(Difficulty{}, "casual", 0, "casual"),
        enumCase(Difficulty{}, "normal", 1, "normal"),
        enumCase(Difficulty{}, "expert", 2, "expert"),
        enumCase(Rate{}, "off", 0, "off"),
        enumCase(Rate{}, "normal", 1, "normal"),
        enumCase(Rate{}, "high", 2, "high"),
        enumCase(Food{}, "normal", 0, "normal"),
        enumCase(Food{}, "high", 1, "high"),
        enumCase(Link{}, "front", 0, "front"),
        enumCase(Link{}, "left", 1, "left"),
        enumCase(Link{}, "behind", 2, "behind"),
        enumCase(Link{}, "right", 3, "right"),
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::to_string(c.value), c.read(ToWide(c.key))) << c.key;
        EXPECT_EQ(c.writtenAs, c.write(c.value)) << c.key;
    }
}

// Case, surrounding spaces and digits all count as a mismatch. "high" and "off" are keys of other
// enums, so each enum has to look in its own names.
TEST_F(enumGameKeysTest, KeysMatchExactlyAndValuesWithoutAKeyCannotBeWritten) {
    const std::vector<std::wstring> badDifficulties = {L"Normal", L" normal", L"normal ", L"1", L"", L"high"};
    for (const std::wstring& key : badDifficulties)
        EXPECT_EQ("RV3Exception: Unknown name '" + ToUTF8(key) + "'.", ValueOf<KVGame::Difficulty>(key));
    EXPECT_EQ("RV3Exception: Unknown name 'off'.", ValueOf<KVGame::FoodProduction>(L"off"));

    EXPECT_EQ("RV3Exception: No name for the value 4.", KeyOf(static_cast<KVFormationManager::LinkDir>(4)));
    // The value is printed as unsigned 32 bits, so -1 appears as 4294967295.
    EXPECT_EQ("RV3Exception: No name for the value 4294967295.", KeyOf(static_cast<KVFormationManager::LinkDir>(-1)));
    // The phases end at 5, so 6 is the first value past them, as 4 is for the link directions.
    EXPECT_EQ("RV3Exception: No name for the value 6.", KeyOf(static_cast<KVGame::GamePhase>(6)));
}

TEST_F(enumGameKeysTest, TheCommandLineFormIsThePhasesKey) {
    KVGame::GamePhase phase = KVGame::GamePhase::Prelude;
    std::wstring      line;
    // The written form begins with a space, so that it can be appended to a line that already
    // holds other words.
    MakeBoundSerializer(&phase).WriteParamNotify(line);
    EXPECT_EQ(L" prelude", line);

    // The phase still holds Prelude here, so Vidoduvi can only come from the read.
    RV3ParamList params(L"vidoduvi");
    MakeBoundSerializer(&phase).ReadParamNotify(params);
    EXPECT_EQ(KVGame::GamePhase::Vidoduvi, phase);
    RV3ParamList none(L"");
    EXPECT_THROW(MakeBoundSerializer(&phase).ReadParamNotify(none), RV3ExceptionUnexpectedEndOfParams);
}

TEST_F(enumGameKeysTest, SessionOptionsAtTheirDefaultsAreNotWrittenAndAbsentOnesReadAsDefaults) {
    KVGame game;
    // A new game starts at the first phase; the saved form's default is the last.
    game.SetGamePhase(KVGame::GamePhase::Game);
    RV3XMLTree defaults(L"scenario");
    WriteItems(game, kOptionItems, defaults);
    EXPECT_EQ("<scenario/>", Xml(defaults));

    // Each option is moved off its saved default, so all four elements have to appear.
    game.SetDifficulty(KVGame::Difficulty::Expert);
    game.SetRecruitmentRate(KVGame::RecruitmentRate::Off);
    game.SetFoodProduction(KVGame::FoodProduction::High);
    game.SetGamePhase(KVGame::GamePhase::Intro);
    RV3XMLTree written(L"scenario");
    WriteItems(game, kOptionItems, written);
    EXPECT_EQ(
        "<scenario><difficulty>expert</difficulty><recruitment>off</recruitment>"
        "<foodproduction>high</foodproduction><gamephase>intro</gamephase></scenario>",
        Xml(written));

    // The game still holds the values just written. Reading a document without the elements must
    // put the defaults in their place, not leave the old values standing.
    ReadItems(game, kOptionItems, Parse("<scenario/>"));
    EXPECT_EQ(KVGame::Difficulty::Normal, game.GetDifficulty());
    EXPECT_EQ(KVGame::RecruitmentRate::Normal, game.GetRecruitmentRate());
    EXPECT_EQ(KVGame::FoodProduction::Normal, game.GetFoodProduction());
    EXPECT_EQ(KVGame::GamePhase::Game, game.GetGamePhase());
}

// The default is set before the key is looked up. Casual is replaced by Normal, then the capital N
// makes the key unknown and raises, and Normal stays.
TEST_F(enumGameKeysTest, ABadKeyLeavesTheDefaultNotTheOldValue) {
    KVGame game;
    game.SetDifficulty(KVGame::Difficulty::Casual);
    EXPECT_EQ("RV3Exception: Unknown name 'Normal'.",
              Raised([&] {
                  ReadItems(game, kOptionItems, Parse("<scenario><difficulty>Normal</difficulty></scenario>"));
              }));
    EXPECT_EQ(KVGame::Difficulty::Normal, game.GetDifficulty());
}

class propertyMessageKeyTest : public testing::Test {
protected:
    void SetUp() override {
        // Static, so that the array stays valid after SetUp returns.
        static const char* const names[] = {"TITLE", "BuildCatapultRefused", "EdgeOfTheWorld"};
        GetLanguage(kLanguageKV).RegisterNames(names);
    }

    // As a member it is constructed before SetUp runs, so the names are registered while it is in
    // force.
    ScopedLanguageTables m_tables;
};

TEST_F(propertyMessageKeyTest, ASetSlotIsWrittenAsTheKeyNameOfItsString) {
    KVGame game;
    RV3XMLTree none(L"scenario");
    WriteItems(game, kMessageKeyItems, none);
    EXPECT_EQ("<scenario/>", Xml(none));

    // The boundary slot is set first but written last: the order comes from the list of items, not
    // from the calls.
    game.SetCommandErrorText(KVGame::kBoundaryMessageSlot, "EdgeOfTheWorld");
    game.SetCommandErrorText(KVGame::kBuildCatapultErrorSlot, "BuildCatapultRefused");
    EXPECT_EQ("EdgeOfTheWorld", game.GetCommandErrorText(KVGame::kBoundaryMessageSlot));
    // Set and then removed again, so this slot must leave no element in the document below.
    game.SetCommandErrorText(KVGame::kBuildTriremeErrorSlot, "TITLE");
    game.SetCommandErrorText(KVGame::kBuildTriremeErrorSlot, "");
    EXPECT_EQ("", game.GetCommandErrorText(KVGame::kBuildTriremeErrorSlot)) << "the empty key removes it";
    RV3XMLTree tree(L"scenario");
    WriteItems(game, kMessageKeyItems, tree);
    EXPECT_EQ(
        "<scenario><buildcatapulterror>BuildCatapultRefused</buildcatapulterror>"
        "<boundarymsg>EdgeOfTheWorld</boundarymsg></scenario>",
        Xml(tree));
}

TEST_F(propertyMessageKeyTest, ReadingSetsThePresentSlotsAndClearsTheAbsentOnes) {
    KVGame game;
    // This slot is filled beforehand and missing from the document, so that its being empty
    // afterwards shows the clearing.
    game.SetCommandErrorText(KVGame::kBuildTriremeErrorSlot, "TITLE");
    ReadItems(game, kMessageKeyItems,
              Parse("<scenario><buildphalangiteerror>EdgeOfTheWorld</buildphalangiteerror></scenario>"));
    EXPECT_EQ("EdgeOfTheWorld", game.GetCommandErrorText(KVGame::kBuildPhalangiteErrorSlot));
    EXPECT_EQ("", game.GetCommandErrorText(KVGame::kBuildTriremeErrorSlot));

    // "Nowhere" is not among the registered names, and reading refuses it with the language's own
    // exception type.
    EXPECT_THROW(ReadItems(game, kMessageKeyItems, Parse("<scenario><boundarymsg>Nowhere</boundarymsg></scenario>")),
                 RV3LanguageException);
}

class gametimeSelectGroupTest : public testing::Test {
protected:
    szntest::EngineStrings m_strings;
};

TEST_F(gametimeSelectGroupTest, GroupsWithLiveMembersAreWrittenBySlotWithTheirMembersInOrder) {
    KVGame            game;
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so it survives only if IDs
    // stay unsigned both ways.
    kvtest::FakeWorld world(game, {101, 205, 300, 4000000000u});
    // The IDs run downwards, so that a writer which sorted them would be noticed. Once 205 is
    // destroyed, group 2 is written as 300, 101.
    game.GetSelectGroup(2).members = {world.Ref(300), world.Ref(205), world.Ref(101)};
    game.GetSelectGroup(7).members = {world.Ref(205)};
    game.GetSelectGroup(5).members = {world.Ref(4000000000u)};
    world.Destroy(205);  // group 7 holds only a dead member now

    RV3XMLTree tree(L"scenario");
    game.WriteQuickSelectGroups(tree);
    RV3XMLTree slot2 = *tree.FindChild(L"quickselect", false);
    EXPECT_EQ("<quickselect slot='2'><obj>300</obj><obj>101</obj></quickselect>", Xml(slot2));
    // Slots 2 and 5 give the two elements. Group 7 has no live member left and gets none.
    EXPECT_EQ(2u, tree.GetChildren().size());

    KVGame read;
    // The second game has to know the world's objects before the read, which looks up each saved
    // ID.
    world.RegisterWith(read);
    read.ReadQuickSelectGroups(tree);
    EXPECT_EQ("300 101", kvtest::MemberIds(read.GetSelectGroup(2)));
    EXPECT_EQ("4000000000", kvtest::MemberIds(read.GetSelectGroup(5)));
    for (uint32_t slot : {0u, 1u, 3u, 7u, 9u}) EXPECT_EQ("", kvtest::MemberIds(read.GetSelectGroup(slot))) << slot;
}

// A group without a slot attribute goes to slot 0, where the member 3 is kept and 1 is appended
// twice: neither old members nor repeats are dropped.
TEST_F(gametimeSelectGroupTest, ReadingAppendsToTheGroupItsSlotNames) {
    KVGame           game;
    kvtest::FakeWorld world(game, {1, 2, 3});
    game.GetSelectGroup(0).members = {world.Ref(3)};
    plat::CaptureDebugOutput(true);
    // Drops lines captured earlier, so that the count of one below covers this read alone.
    plat::ClearCapturedDebugOutput();
    game.ReadQuickSelectGroups(Parse(
        "<scenario><quickselect><obj>1</obj><obj>1</obj></quickselect>"
        "<quickselect slot='12'><obj>2</obj></quickselect>"
        "<quickselect slot='9'><obj>2</obj></quickselect></scenario>"));
    // Copied before the capture is switched off again.
    const std::vector<std::string> lines = plat::CapturedDebugOutput();
    plat::CaptureDebugOutput(false);

    EXPECT_EQ("3 1 1", kvtest::MemberIds(game.GetSelectGroup(0)));
    EXPECT_EQ("2", kvtest::MemberIds(game.GetSelectGroup(9)));
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("Quick select group in slot 12 skipped: slots run from 0 to 9.\n", lines[0]);
}

TEST_F(gametimeSelectGroupTest, AMemberIdThatNamesNoCommandObjectEndsTheRead) {
    // IDs are unsigned: a binary saved game holds 0xFFFFFFFF as the integer -1.
    auto obj = [](RV3XMLElement* content) { return new RV3XMLTree(L"obj", content); };
    struct Case {
        RV3XMLElement* member;
        const char*    raised;
    };
    const Case cases[] = {
        {obj(new RV3XMLInt(77)), "RV3Exception: Error loading quick select object (77)."},
        {obj(new RV3XMLInt(-1)), "RV3Exception: Error loading quick select object (4294967295)."},
        {obj(nullptr), "RV3Exception: Error loading quick select object (0)."},
    };
    // Each case gets a fresh game, so that group 0 starts empty and shows just what this read put
    // there.
    for (const Case& c : cases) {
        KVGame            game;
        kvtest::FakeWorld world(game, {5});
        // The bad member stands between two good ones. The first 5 is already in the group when
        // the read raises and the last is not reached, so the group ends as "5" and not "5 5".
        const RV3XMLTree  tree(L"scenario", new RV3XMLTree(L"quickselect", obj(new RV3XMLInt(5)), c.member,
                                                            obj(new RV3XMLInt(5))));
        EXPECT_EQ(c.raised, Raised([&] { game.ReadQuickSelectGroups(tree); })) << Xml(tree);
        EXPECT_EQ("5", kvtest::MemberIds(game.GetSelectGroup(0))) << Xml(tree);
    }
}

// Both refuse with the same message, whether asked for their text or for a command-line parameter.
TEST_F(gametimeSelectGroupTest, GroupsAndTheGameTimeHaveNoTextForm) {
    KVGame::SelectGroup group;
    KVGameTime          time;
    std::wstring        text;
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { RV3Serializer<KVGame::SelectGroup>().Bind(&group).ToString(text); }));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&time).WriteParam(text); }));
}

class gametimeSerializerTest : public testing::Test {};

TEST_F(gametimeSerializerTest, TheDayIsTheOneSavedValue) {
    KVGameTime time;
    // 12.5, like 123.25 and 7 below, is exact in binary, so both the text and the floats can be
    // compared without a tolerance.
    time.SetDay(12.5f);
    RV3XMLTree tree(L"scenario");
    MakeBoundSerializer(&time).WriteElementNotify(L"time", tree);
    EXPECT_EQ("<scenario><time><day>12.5</day></time></scenario>", Xml(tree));

    struct Case {
        const char* document;
        float       day;
    };
    // A missing day, or a missing time element, leaves the 7 that was set before. This differs
    // from the session's options, which fall back to their defaults.
    const Case cases[] = {
        {"<scenario><time><day>123.25</day></time></scenario>", 123.25f},
        {"<scenario><time/></scenario>", 7.0f},
        {"<scenario/>", 7.0f},
    };
    for (const Case& c : cases) {
        KVGameTime read;
        read.SetDay(7.0f);
        MakeBoundSerializer(&read).ReadElementNotify(L"time", Parse(c.document));
        EXPECT_EQ(c.day, read.GetDay()) << c.document;
    }
    KVGameTime binary;
    // Reads the tree as it was written, without turning it into text and parsing it again.
    MakeBoundSerializer(&binary).ReadElementNotify(L"time", tree);
    EXPECT_EQ(12.5f, binary.GetDay());
}

}  // namespace

TEST(sessionLightDirectionTest, TheDirectionIsAUnitVectorEvenWithoutAHorizontalPart) {
    struct Case {
        gfx9::D3DXVECTOR3 light, expected;
    };
    // With a horizontal length of 1, the height is held between sin 35, about 0.5736, and sin 85,
    // about 0.9962, and the vector is then normalized. Straight up gives (1, 0.9962, 0), of length
    // 1.4115, hence 0.708453 and 0.705758. Without a horizontal part the x axis is used. In the
    // fifth row the height is 0.6875 of the horizontal part, between the limits.
    const Case cases[] = {
        {{0, 1, 0}, {0.708453f, 0.705758f, 0}},   // straight up: held at 85 degrees
        {{1, 5, 0}, {0.708453f, 0.705758f, 0}},   // steeper than its horizontal length
        {{0, -1, 0}, {0.867439f, 0.497543f, 0}},  // straight down: raised to 35
        {{0, 0, 0}, {0.867439f, 0.497543f, 0}},
        {{1, 0.25f, 0}, {0.824042f, 0.566529f, 0}},
        {{0, 0.1f, 1}, {0, 0.497543f, 0.867439f}},
    };
    for (const Case& c : cases) {
        // Starts from values no unit vector can have, so that a component left unwritten is
        // noticed.
        gfx9::D3DXVECTOR3 out(9, 9, 9);
        KVComputeLightDirection(out, c.light);
        // The expected numbers are rounded to six decimals, so the tolerance is a little wider
        // than that.
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f) << c.light.x << "," << c.light.y << "," << c.light.z;
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f) << c.light.x << "," << c.light.y << "," << c.light.z;
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f) << c.light.x << "," << c.light.y << "," << c.light.z;
    }
}
