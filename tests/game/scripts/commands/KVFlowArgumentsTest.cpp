// The lines of "pause" and "setgamephase": what they read, what they refuse
// and what they write back.

#include <gtest/gtest.h>

#include <string>

#include "../ScriptCommandFixture.h"
#include "game/scripts/KVRuleScriptCommands.h"
#include "game/scripts/KVScriptCommandPause.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3SznErrors.h"

namespace {

// Parses command lines into command objects, compares the fields they set and turns the objects
// back into text. Read stores the parsed command in the fixture and Written writes out that stored
// command, so a Read has to come before each Written. The tables pair a line with its expected
// values and written form, which may be shorter or use another word for the same value.
class scriptFlowArguments : public scriptstest::ScriptCommandTest {
protected:
    RV3ScriptManager& Manager() { return Scripts(); }
    template <class Command>
    Command& Read(const std::wstring& line) {
        // The assignment destroys the command of the previous Read, so a reference returned
        // earlier dangles from here on. If CreateCommand throws, the previous command stays.
        m_command = Manager().CreateCommand(line);
        // The reference cast throws std::bad_cast when the line made a command of another type.
        return dynamic_cast<Command&>(*m_command);
    }
    std::wstring Written(const std::wstring& name) {
        // WriteParam extends this string, so the name goes in first: "pause" becomes "pause true".
        std::wstring written = name;
        Manager().FindCommandFactory(*m_command)->Bind(m_command.get())->WriteParam(written);
        return written;
    }
    static std::string UnknownWord(const std::wstring& word) {
        std::wstring text = scriptstest::EngineText(13);
        ReplaceAll(text, L"%NAME%", word);
        return ToUTF8(text);
    }

private:
    std::unique_ptr<RV3ScriptCommand> m_command;
};

TEST_F(scriptFlowArguments, PauseReadsBothWordsAsOptionalAndWritesBackWhatItNeeds) {
    using P = KVScriptCommandPause;
    struct Case {
        const wchar_t* line;
        bool           pause;
        P::PauseType   type;
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"pause", false, P::kPauseUser, L"pause"},
        {L"pause true", true, P::kPauseUser, L"pause true"},
        {L"pause false user", false, P::kPauseUser, L"pause"},
        {L"pause true all", true, P::kPauseAll, L"pause true all"},
        // The type follows the bool, so the bool at its default stays.
        {L"pause false sys", false, P::kPauseSystem, L"pause false sys"},
        {L"pause false all", false, P::kPauseAll, L"pause false all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        const P& command = Read<P>(c.line);
        EXPECT_EQ(command.pause, c.pause);
        EXPECT_EQ(command.pauseType, c.type);
        const std::wstring written = Written(L"pause");
        EXPECT_EQ(written, c.written);
        // This Read ends the life of the object behind "command", so its checks and Written come
        // first. "pause false user" is written as "pause", which must still read as false and
        // kPauseUser.
        const P& again = Read<P>(written);
        EXPECT_EQ(again.pause, c.pause);
        EXPECT_EQ(again.pauseType, c.type);
    }
}

TEST_F(scriptFlowArguments, PauseRefusesATypeOutsideItsWords) {
    EXPECT_EQ(scriptstest::Raised([&] { Read<KVScriptCommandPause>(L"pause true everyone"); }),
              UnknownWord(L"everyone"));
    // "maybe" stands in the bool's place, so the conversion error is raised and not the
    // unknown-word text.
    EXPECT_EQ(scriptstest::Raised([&] { Read<KVScriptCommandPause>(L"pause maybe"); }), "Bad lexical cast.");
}

TEST_F(scriptFlowArguments, SetGamePhaseReadsOnePhaseByNameAndWritesItsLastName) {
    struct Case {
        const wchar_t*    line;
        KVGame::GamePhase phase;
        const wchar_t*    written;
    };
    // Two words read as Game, and the phase doesn't record which was used: "game" comes back as
    // "corvanelost".
    const Case cases[] = {
        {L"setgamephase intro", KVGame::GamePhase::Intro, L"setgamephase intro"},
        {L"setgamephase rurevuz", KVGame::GamePhase::Rurevuz, L"setgamephase rurevuz"},
        {L"setgamephase game", KVGame::GamePhase::Game, L"setgamephase corvanelost"},
        {L"setgamephase corvanelost", KVGame::GamePhase::Game, L"setgamephase corvanelost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Read<KVScriptCommandSetGamePhase>(c.line).phase, c.phase);
        EXPECT_EQ(Written(L"setgamephase"), c.written);
    }
    // Unlike the words of "pause", the phase has no default.
    EXPECT_THROW(Read<KVScriptCommandSetGamePhase>(L"setgamephase"), RV3ExceptionUnexpectedEndOfParams);
    // Case matters: "game" is accepted above, "Game" is not.
    EXPECT_EQ(scriptstest::Raised([&] { Read<KVScriptCommandSetGamePhase>(L"setgamephase Game"); }),
              UnknownWord(L"Game"));
}

}  // namespace
