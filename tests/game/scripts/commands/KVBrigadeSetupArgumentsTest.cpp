// The lines of "setskills", "addcargo" and "draw": read through each class's
// bound serializer and written back; the per-brigade step of "setskills"; a
// cargo store set by type.

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <type_traits>

#include "BrigadeCommandFixture.h"
#include "CommandSceneFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVBrigadeSetupScriptCommands.h"
#include "game/scripts/KVScriptCommandDraw.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/types/RV3SznErrors.h"

namespace {

using scriptcommandstest::Completed;
using scriptstest::Raised;
using Subclass = KVBrigadeType::Subclass;
// Marks a numeric option that the line did not carry. It has to differ from 0, because 0 is a
// level a script may ask for.
constexpr int32_t kNotGiven = KVScriptCommandSetSkills::kNotGiven;

// The arguments read into the command through its class's bound serializer.
template <class X>
void Read(X& command, const std::wstring& arguments) {
    // The list holds the arguments alone, without the command's name. An error raised while
    // reading passes through to the caller, which lets a test catch it with Raised.
    RV3ParamList params(arguments);
    MakeBoundSerializer(&command).ReadParamNotify(params);
}
// The serializer writes into an empty line and puts a space before each item, so the expected
// texts below begin with one. Callers name X outright when they pass a Completed object, which
// picks the serializer of the command class and not that of the test's wrapper.
template <class X>
std::wstring Written(X& command) {
    std::wstring line;
    MakeBoundSerializer(&command).WriteParamNotify(line);
    return line;
}
// Read, written, read again: the two commands' lines agree. A command whose Execute is not here yet
// is made complete for the test; a whole one is itself.
template <class X>
std::wstring RoundTrip(const std::wstring& arguments) {
    using Made = std::conditional_t<std::is_abstract_v<X>, Completed<X>, X>;
    // Two separate objects, so the second holds nothing but what the written line gave it.
    Made first, second;
    Read<X>(first, arguments);
    const std::wstring line = Written<X>(first);
    Read<X>(second, line);
    // This shows only that the line is stable. A field the writer left out would be missing from
    // both lines and still pass, so callers also compare the returned line with a literal.
    EXPECT_EQ(ToUTF8(Written<X>(second)), ToUTF8(line));
    return line;
}

// Raises the engine's own error to get its message, so the tests need not repeat the text.
std::string EndOfParameters() { return Raised([] { RV3SznThrowEndOfParams(); }); }

TEST(scriptBrigadeSetupArguments, SetSkillsLinesReadTheirOptionsAndWriteThemBack) {
    // The -3 is taken as the value of -logistics and not as another option, and "-heroics 0" is
    // written back because zero counts as given.
    EXPECT_EQ(ToUTF8(RoundTrip<KVScriptCommandSetSkills>(
                  L"-brigade selected -faction kyme -subclass general -relative -initiative 2 -logistics -3 "
                  L"-heroics 0 -engineering 4")),
              " -brigade selected -faction kyme -subclass general -relative -initiative 2 -logistics -3 -heroics 0 "
              "-engineering 4");
    // Options are read in whatever order they come but written in a fixed one, and those not given
    // are left out.
    EXPECT_EQ(ToUTF8(RoundTrip<KVScriptCommandSetSkills>(L"-heroics 1 -brigade 65536")), " -brigade 65536 -heroics 1");

    Completed<KVScriptCommandSetSkills> command;
    // The stray word "false" neither clears the flag nor ends the reading: -initiative after it
    // still arrives.
    Read<KVScriptCommandSetSkills>(command, L"-relative false -initiative 1");
    EXPECT_TRUE(command.relative) << "a flag: the word after it is not its value";
    EXPECT_EQ(command.initiative, 1);
    EXPECT_EQ(command.logistics, kNotGiven);
    EXPECT_EQ(command.subclass, Subclass::None);
    EXPECT_TRUE(command.brigade.empty());

    const std::string usage = std::string("Usage: ") + KVScriptCommandSetSkills::kUsage;
    EXPECT_NE(usage.find("[-relative]"), std::string::npos) << "the flag takes no value";
    // A letter, a word, an unknown sub class and a fraction for a whole number all end in the same
    // usage text, not in the conversion error that "addcargo" lets out.
    for (const wchar_t* arguments : {L"-initiative x", L"-heroics two", L"-subclass captain", L"-logistics 1.5"}) {
        SCOPED_TRACE(ToUTF8(arguments));
        Completed<KVScriptCommandSetSkills> bad;
        EXPECT_EQ(Raised([&] { Read<KVScriptCommandSetSkills>(bad, arguments); }), usage);
    }
}

TEST(scriptBrigadeSetupArguments, AddCargoLinesReadTargetAmountAndType) {
    struct Case {
        const wchar_t*         arguments;
        const char*            written;
        bool                   set;
        KVCmdObject::CargoType type;
    };
    // A type left out reads as supplies, and supplies is not written back, so "700 50 supplies"
    // returns as " 700 50". "none" is a type of its own and is written. -set may stand before or
    // after the other words but is written first.
    const Case cases[] = {
        {L"700 50", " 700 50", false, KVCmdObject::kCargoSupplies},
        {L"-set guards 50 ore", " -set guards 50 ore", true, KVCmdObject::kCargoOre},
        {L"guards 2.5 none -set", " -set guards 2.5 none", true, KVCmdObject::kCargoNone},
        {L"700 50 supplies", " 700 50", false, KVCmdObject::kCargoSupplies},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.arguments));
        KVScriptCommandAddCargo command;
        Read<KVScriptCommandAddCargo>(command, c.arguments);
        EXPECT_EQ(command.set, c.set);
        EXPECT_EQ(command.cargoType, c.type);
        EXPECT_EQ(ToUTF8(RoundTrip<KVScriptCommandAddCargo>(c.arguments)), c.written);
    }
    KVScriptCommandAddCargo command;
    EXPECT_EQ(Raised([&] { Read<KVScriptCommandAddCargo>(command, L"700"); }), EndOfParameters()) << "no amount";
    // The flag is taken out of the list first, which leaves nothing for the target.
    EXPECT_EQ(Raised([&] { Read<KVScriptCommandAddCargo>(command, L"-set"); }), EndOfParameters()) << "no target";
    EXPECT_EQ(Raised([&] { Read<KVScriptCommandAddCargo>(command, L"700 many"); }), "Bad lexical cast.");
    // The wording for an unknown type is left open; the test asks only that something is raised.
    EXPECT_NE(Raised([&] { Read<KVScriptCommandAddCargo>(command, L"700 5 gold"); }), "<nothing raised>");
}

TEST(scriptBrigadeSetupArguments, DrawLinesReadTheModeThenEveryLayer) {
    Completed<KVScriptCommandDraw> command;
    Read<KVScriptCommandDraw>(command, L"on trees units");
    EXPECT_EQ(command.mode, KVScriptCommandDraw::kOn);
    // The layers keep the order in which the line names them.
    EXPECT_EQ(command.layers, (std::list<KVEntityWorldScene::DrawFlag>{KVEntityWorldScene::kDrawTrees,
                                                                        KVEntityWorldScene::kDrawUnits}));
    // A layer named twice stays twice, so the written line matches the script's own.
    EXPECT_EQ(ToUTF8(RoundTrip<KVScriptCommandDraw>(L"toggle units trees units")), " toggle units trees units");
    EXPECT_EQ(ToUTF8(RoundTrip<KVScriptCommandDraw>(L"set")), " set") << "no layer at all";

    Completed<KVScriptCommandDraw> bad;
    EXPECT_EQ(Raised([&] { Read<KVScriptCommandDraw>(bad, L""); }), EndOfParameters()) << "no mode";
    EXPECT_NE(Raised([&] { Read<KVScriptCommandDraw>(bad, L"flip trees"); }), "<nothing raised>");
    EXPECT_NE(Raised([&] { Read<KVScriptCommandDraw>(bad, L"on forests"); }), "<nothing raised>");
}

// "setskills"' step over the fixture's brigades.
class scriptSetSkillsStep : public brigadecommandstest::BrigadeCommandTest {
protected:
    // Creates the brigade through the real "addbrigade" command and finds it again by its tag. The
    // counter gives each brigade of a test its own tag (b1, b2 and so on), so the lookup cannot
    // return an earlier one. An empty faction leaves the option out.
    KVBrigade& Make(const std::string& type, const std::string& faction = "") {
        const std::string tag = "b" + std::to_string(++m_made);
        const std::wstring line = L"addbrigade -pos 190 86 -tag " + ToWide(tag) +
                                  (faction.empty() ? L"" : L" -faction " + ToWide(faction)) + L" " + ToWide(type);
        EXPECT_EQ(Run(line), RV3ScriptCommand::kDone);
        return *Tagged(tag);
    }
    static void SetSkills(KVBrigade& brigade, std::array<int32_t, 4> levels) {
        // Skills go by index: the cases below show 0 as initiative, 1 as logistics and 2 as
        // heroics.
        for (int32_t skill = 0; skill < 4; ++skill) brigade.SetSkillLevel(skill, levels[static_cast<std::size_t>(skill)]);
    }

private:
    int m_made = 0;
};

TEST_F(scriptSetSkillsStep, TakesUpTheBrigadesItsFiltersLetThroughAndMovesTheirSkills) {
    using Levels = std::array<int32_t, 4>;
    struct Case {
        const char*    what;
        const wchar_t* arguments;
        const char*    type;
        const char*    faction;  // of the brigade
        int32_t        found;    // the faction index the run found
        Levels         after;    // from 2, 2, 2, 2
        int            counted;
    };
    // From level 2, a relative 3 gives 5, held at 4, and a relative -5 gives -3, held at 0.
    // Without -relative, 7 is cut to 4, -1 leaves the level alone and 0 is set as given. Adding
    // 2147483647 to 2 does not fit in 32 bits, yet the result must be 4 and not wrap round to a
    // negative sum held at 0.
    const Case cases[] = {
        {"a faction filter keeps its own", L"-faction kyme -initiative 3", "cmdfoot", "kyme", 2, {3, 2, 2, 2}, 1},
        {"and skips another's", L"-faction kyme -initiative 3", "cmdfoot", "", 2, {2, 2, 2, 2}, 0},
        {"no faction named: any", L"-initiative 3", "cmdfoot", "teos", 2, {3, 2, 2, 2}, 1},
        {"a sub class filter skips others", L"-subclass general -initiative 3", "cmdfoot", "", 1, {2, 2, 2, 2}, 0},
        {"and keeps its own", L"-subclass general -initiative 3", "cmdgeneral", "", 1, {3, 2, 2, 2}, 1},
        {"no experience: kept", L"-initiative 3", "cmdguard", "", 1, {2, 2, 2, 2}, 0},
        {"no experience but a worker: kept", L"-initiative 3", "cmdworker", "", 1, {2, 2, 2, 2}, 0},
        {"unset fields untouched", L"-heroics 1", "cmdfoot", "", 1, {2, 2, 1, 2}, 1},
        {"relative up, held at 4", L"-relative -initiative 3 -logistics 1", "cmdfoot", "", 1, {4, 3, 2, 2}, 1},
        {"relative down, held at 0", L"-relative -initiative -5", "cmdfoot", "", 1, {0, 2, 2, 2}, 1},
        {"absolute, capped at 4; negative ignored", L"-initiative 7 -logistics -1 -heroics 0", "cmdfoot", "", 1,
         {4, 2, 0, 2}, 1},
        {"relative at the 32-bit top", L"-relative -initiative 2147483647", "cmdfoot", "", 1, {4, 2, 2, 2}, 1},
        {"relative at the 32-bit bottom", L"-relative -initiative -2147483647", "cmdfoot", "", 1, {0, 2, 2, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new brigade for each case, so no levels carry over from the one before.
        KVBrigade& brigade = Make(c.type, c.faction);
        // Starting at 2 leaves room both ways, so the upper and the lower limit can each be seen.
        SetSkills(brigade, {2, 2, 2, 2});
        Completed<KVScriptCommandSetSkills> command;
        Read<KVScriptCommandSetSkills>(command, c.arguments);
        int32_t counter = 0;
        // The step is called directly, without Execute, so the faction index comes from the table.
        // It adds to the caller's counter, which is read after the call.
        const KVScriptCommandSetSkills::ApplyToBrigade step{command, c.found, counter};
        step(brigade);
        EXPECT_EQ(brigade.GetSkillLevels(), c.after);
        // The count tells a brigade that was taken up from one passed over; those passed over must
        // also keep all four levels.
        EXPECT_EQ(counter, c.counted);
    }
}

TEST_F(scriptSetSkillsStep, SettingACargoStoreOutsideTheObjectsStoresChangesNothing) {
    KVBrigade& brigade = Make("cmdfoot");
    brigade.SetCargoAmount(KVCmdObject::kCargoOre, 50.0f);
    EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoOre), 50.0f);
    // The supplies are read, not assumed, since the brigade may start with some.
    const float supplies = brigade.GetCargo(KVCmdObject::kCargoSupplies);
    // These indices name no store of the brigade. Setting one must neither raise nor spill its 7
    // into the two real stores.
    for (int32_t outside : {static_cast<int32_t>(KVCmdObject::kCargoNone), 2, 31}) {
        brigade.SetCargoAmount(outside, 7.0f);
        EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoSupplies), supplies) << outside;
        EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoOre), 50.0f) << outside;
    }
}

}  // namespace
