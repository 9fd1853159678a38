/*
 * Checks the text forms of three enumerations used as script arguments: the sound channel, the
 * unit action and the name class. Tables pair a word or number with the expected result, and two
 * helpers turn a conversion into text, either the value or the error's message, so that one column
 * can hold both outcomes. The name class is tested through whole lines instead, because what it
 * leaves on the line matters as much as its value.
 */
#include <gtest/gtest.h>

#include <string>

#include "../ScriptCommandFixture.h"
#include "game/scripts/KVSoundScripts.h"
#include "game/units/KVUnitAction.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3StringRef.h"

using scriptstest::Raised;

class scriptArgumentTypes : public scriptstest::ScriptCommandTest {
protected:
    template <class E>
    static std::string Read(const std::wstring& word) {
        E value{};
        const std::string raised = Raised([&] { MakeBoundSerializer(&value).FromString(RV3StringRef(word)); });
        return raised == "<nothing raised>" ? std::to_string(static_cast<int32_t>(value)) : raised;
    }
    // Takes a number and not an enumerator, so a table can also ask for values that have no name,
    // such as 6 for a channel.
    template <class E>
    static std::string Written(int32_t value) {
        E field = static_cast<E>(value);
        std::wstring line;
        const std::string raised = Raised([&] { MakeBoundSerializer(&field).WriteParam(line); });
        return raised == "<nothing raised>" ? ToUTF8(line) : raised;
    }
};

// Two words read as 0 but only one is written for it, so a line that said master comes back as
// all. Letter case matters: Music raises where music gives 1.
TEST_F(scriptArgumentTypes, TheSoundChannelReadsItsNamesExactlyAndWritesMasterAsAll) {
    const struct {
        const wchar_t* word;
        const char*    read;
    } reads[] = {
        {L"all", "0"},    {L"master", "0"}, {L"music", "1"},  {L"objects", "2"},
        {L"atmos", "3"},  {L"gui", "4"},    {L"cutscene", "5"}, {L"Music", "Unnown Sound Engine"},
        {L"ALL", "Unnown Sound Engine"}, {L"", "Unnown Sound Engine"},
    };
    for (const auto& c : reads) EXPECT_EQ(Read<SoundScripts::SoundEngine>(c.word), c.read) << ToUTF8(c.word);
    // The leading space belongs to the written form, since each parameter is appended to a line
    // with its own separator.
    const struct {
        int32_t     value;
        const char* written;
    } writes[] = {{0, " all"}, {1, " music"}, {5, " cutscene"}, {6, "Unnown Sound Engine"}, {-1, "Unnown Sound Engine"}};
    for (const auto& c : writes) EXPECT_EQ(Written<SoundScripts::SoundEngine>(c.value), c.written) << c.value;
    // Caught by hand because Raised keeps only the message, and the source file named in the
    // exception is checked here.
    try {
        SoundScripts::SoundEngineFromString(L"Music");
        ADD_FAILURE() << "no error";
    } catch (const RV3ScriptException& error) {
        EXPECT_STREQ(error.SourceFile(), "KVSoundScripts");
    }
}

// Names in any letter case; no action is the empty text both ways.
TEST_F(scriptArgumentTypes, AUnitActionReadsInAnyCaseAndNoActionRoundTripsAsTheEmptyText) {
    const struct {
        const wchar_t* word;
        const char*    read;
    } reads[] = {
        {L"Idle", "0"}, {L"idle", "0"}, {L"IDLE", "0"}, {L"RunAttackMelee", "15"}, {L"dance", "30"}, {L"", "-1"},
        {L"Undefined", "Unrecognized unit action: Undefined."}, {L"Idle ", "Unrecognized unit action: Idle ."},
    };
    // The word is compared whole: the trailing space in the last entry is not trimmed and makes it
    // unknown.
    for (const auto& c : reads) EXPECT_EQ(Read<KVUnitAction::ActionType>(c.word), c.read) << ToUTF8(c.word);
    EXPECT_EQ(Written<KVUnitAction::ActionType>(15), " RunAttackMelee");
    EXPECT_EQ(Written<KVUnitAction::ActionType>(-1), " ''");
    // Undefined is written for 31 but raises when read, so unlike NoType it does not survive a
    // round trip.
    EXPECT_EQ(Written<KVUnitAction::ActionType>(31), " Undefined");

    // Written and read again through a command line, no action stays no action.
    for (int32_t value : {-1, 0, 15, 30}) {
        auto field = static_cast<KVUnitAction::ActionType>(value);
        std::wstring line;
        MakeBoundSerializer(&field).WriteParam(line);
        RV3ParamList params(line);
        auto back = KVUnitAction::Idle;
        // The variable must start with something other than the expected action, or a read that
        // did nothing would pass. For 0, which is Idle, it therefore starts as Dance.
        if (value == 0) back = KVUnitAction::Dance;
        MakeBoundSerializer(&back).ReadParamNotify(params);
        EXPECT_EQ(back, field) << ToUTF8(line);
    }
}

// With a default, a word that is neither name nor class stays on the line for the next argument,
// as Class does in "Class x"; without one the same line raises.
TEST_F(scriptArgumentTypes, TheNameClassIsAnOptionalWordWithADefaultAndRequiredWithout) {
    struct Case {
        const wchar_t* line;
        bool           withDefault;
        const char*    result;  // the value and the first token left, or the error
    };
    const Case cases[] = {
        {L"class x", false, "1 x"},
        {L"name x", true, "0 x"},
        {L"class", true, "1 "},
        {L"Class x", true, "0 Class"},
        {L"x", true, "0 x"},
        {L"", true, "0 "},
        {L"Class x", false, "Neither name nor class specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        RV3ParamList params(c.line);
        KVNameClass value = kNameClassName;
        std::string result = Raised([&] {
            auto bound = c.withDefault ? MakeBoundSerializer(&value, kNameClassName) : MakeBoundSerializer(&value);
            bound.ReadParamNotify(params);
        });
        // At the end of the line nothing follows the space, so "class" alone gives "1 " and the
        // empty line gives "0 ".
        if (result == "<nothing raised>") {
            result = std::to_string(value) + " " + (params.AtEnd() ? "" : ToUTF8(params.CurrentText()));
        }
        EXPECT_EQ(result, c.result);
    }
    // Without a default the end of the line is the parameter list's own error.
    RV3ParamList empty(L"");
    KVNameClass value = kNameClassClass;
    EXPECT_THROW(MakeBoundSerializer(&value).ReadParamNotify(empty), RV3ExceptionUnexpectedEndOfParams);

    // Written always, also at the default.
    for (const auto& [v, written] : {std::pair{kNameClassName, " name"}, std::pair{kNameClassClass, " class"}}) {
        KVNameClass field = v;
        std::wstring line;
        // Unlike an option, the word is written even at its default. If it were left out, a
        // following argument spelled class would be read back as the name class.
        MakeBoundSerializer(&field, kNameClassName).WriteParam(line);
        EXPECT_EQ(ToUTF8(line), written);
    }
}
