#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../ScriptCommandFixture.h"
#include "EveryKindCommand.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/xml/RV3XMLTree.h"

using scriptstest::RecordCommand;

class scriptParamEscapes : public scriptstest::ScriptCommandTest {
protected:
    scriptParamEscapes() {
        const KVScriptCommandRow rows[] = {KVLiveRow<RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
    }

    // Every text of up to three symbols over the characters that escaping and
    // the script reader treat specially, a letter and a surrogate pair.
    static std::vector<std::wstring> Texts() {
        const std::wstring symbols[] = {L" ", L"\t", L"\n", L"\r", L";", L":", L"\"", L"'", L"\\", L"a",
                                        std::wstring{wchar_t(0xD83C), wchar_t(0xDFDB)}};
        std::vector<std::wstring> texts = {L""};
        std::vector<std::wstring> last = {L""};
        for (int length = 1; length <= 3; ++length) {
            std::vector<std::wstring> longer;
            for (const std::wstring& text : last)
                for (const std::wstring& symbol : symbols) longer.push_back(text + symbol);
            texts.insert(texts.end(), longer.begin(), longer.end());
            last = std::move(longer);
        }
        return texts;
    }
};

// A written parameter is one token equal to its text, also at the end of a
// saved script's line, where a trailing backslash would join the next line.
TEST_F(scriptParamEscapes, EveryTextWrittenAsAParameterReadsBackAsOneEqualToken) {
    for (const std::wstring& text : Texts()) {
        std::wstring field = text;
        std::wstring line;
        MakeBoundSerializer(&field).WriteParam(line);
        RV3ParamList params(line);
        ASSERT_EQ(params.Tokens().size(), 1u) << ToUTF8(line);
        ASSERT_EQ(params.Tokens()[0].text, text) << ToUTF8(line);

        auto command = std::make_unique<RecordCommand>();
        command->word = text;
        command->answer = L"done";
        RV3Script* script = CreateScript(L"", L"escapes");
        script->GetCommands().PushBack(command.release());
        const std::wstring saved = WriteScriptText(Scripts(), *script) + L"record next";
        RV3Script* again = CreateScript(L"", L"again");
        ReadSavedScriptText(Scripts(), *again, saved);
        ASSERT_EQ(again->GetCommands().Size(), 2u) << ToUTF8(saved);
        EXPECT_EQ(dynamic_cast<RecordCommand&>(*again->GetCommands().Begin()).word, text) << ToUTF8(saved);
        Scripts().GetScripts().Clear();
    }
}

namespace {

// "pair [-dontcenter] [PAUSE] [TYPE] [TITLE]": a flag read first, as readers read their
// options, then optional values one after another.
class PairCommand : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script*) override { return kDone; }
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-dontcenter", dontCenter);
        args.Optional(pause, false);
        args.Optional(type, L"user");
        args.Optional(title, std::string());
    }
    bool operator==(const PairCommand& other) const {
        return pause == other.pause && type == other.type && title == other.title && dontCenter == other.dontCenter;
    }

    bool         pause = false;
    std::wstring type;
    std::string  title;
    bool         dontCenter = false;
};

}  // namespace

// A value at its default is written when a later one is not at its own, so the
// later one keeps its place; the defaults after the last such value are left out.
TEST_F(scriptParamEscapes, OptionalValuesAtTheirDefaultBeforeAnotherValueAreWritten) {
    const KVScriptCommandRow rows[] = {KVLiveRow<PairCommand>(L"pair")};
    KVRegisterScriptCommandRows(Scripts(), rows);
    struct Case {
        bool           pause;
        const wchar_t* type;
        const char*    title;
        bool           dontCenter;
        const wchar_t* written;  // null: only the round trip is checked
    };
    const Case cases[] = {
        {false, L"user", "", false, L"pair"},
        {false, L"user", "", true, L"pair -dontcenter"},
        {false, L"sys", "", false, nullptr},
        {false, L"user", "Athens", false, nullptr},
        {true, L"user", "", false, nullptr},
        {false, L"", "", false, nullptr},
        {false, L"user", "", true, nullptr},
        {true, L"all", "two words", true, nullptr},
    };
    for (const Case& c : cases) {
        PairCommand command;
        command.pause = c.pause;
        command.type = c.type;
        command.title = c.title;
        command.dontCenter = c.dontCenter;
        std::wstring line = L"pair";
        Scripts().FindCommandFactory(command)->Bind(&command)->WriteParam(line);
        SCOPED_TRACE(ToUTF8(line));
        if (c.written) {
            EXPECT_EQ(line, c.written);
        }
        auto again = CreateCommand(line);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(dynamic_cast<PairCommand&>(*again) == command);
    }
}

// The running scripts as a saved game stores them ("scriptmanager"), read into a
// fresh manager with the same commands, write the same text.
TEST_F(scriptParamEscapes, RunningScriptsWrittenIntoASavedGameReadBackTheSame) {
    const KVScriptCommandRow rows[] = {KVLiveRow<PairCommand>(L"pair"),
                                       KVLiveRow<scriptstest::EveryKindCommand>(L"every")};
    KVRegisterScriptCommandRows(Scripts(), rows);
    CreateScript(L"record first blocked\n!record \"two words\"\npair 0 sys\npair -dontcenter 1 all ''\n"
                 L"addpressureplate -unittag scout -radius 4 camp\naddpressureplate -region 1 gate -region 3\n"
                 L"every -move 1 2 -move 3 4 -count 0 -action '' -dontcenter 1 all '' music off class a ''\n"
                 L"every 0 user '' all on name x\nevery -action RunAttackMelee 0 sys",
                 L"quest");
    CreateScript(L"record \"string:tip_intro\" blocked\necho \"a ; b\"", L"tutorial");
    Think();
    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&Scripts()).WriteXML(element);

    scriptstest::ScriptTestHost other;
    RegisterScriptCommands(other.GetScriptManager());
    const KVScriptCommandRow again[] = {KVLiveRow<RecordCommand>(L"record"), KVLiveRow<PairCommand>(L"pair"),
                                        KVLiveRow<scriptstest::EveryKindCommand>(L"every")};
    KVRegisterScriptCommandRows(other.GetScriptManager(), again);
    MakeBoundSerializer(&other.GetScriptManager()).ReadXML(element);
    RV3XMLTree rewritten(L"scriptmanager");
    MakeBoundSerializer(&other.GetScriptManager()).WriteXML(rewritten);

    std::stringbuf first, second;
    element.WriteText(first);
    rewritten.WriteText(second);
    EXPECT_EQ(second.str(), first.str());
    EXPECT_NE(first.str().find("\npair false sys\n"), std::string::npos) << first.str();
    EXPECT_NE(first.str().find("\nevery false user '' all true name x\n"), std::string::npos) << first.str();
    EXPECT_EQ(other.GetScriptManager().GetScripts().Size(), 2u);
    other.GetScriptManager().GetScripts().Clear();
}
