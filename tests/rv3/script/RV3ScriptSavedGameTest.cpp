/*
 * Saves the scripts and key binds of a script manager as XML and reads them back, comparing the
 * text and the pending commands on both sides. Scripts are made from text, sometimes altered
 * through their command objects, and moved on with Think before the save. The reading cases go the
 * other way: XML built by hand is read into a manager that may already run scripts, and the probe
 * runs, script count and console lines show what happened. The probe record is shared by all
 * managers and is cleared when a fixture is built.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ScriptTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/script/RV3ScriptCommandDelay.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using scripttest::ScriptTest;

namespace savedscripttest {

// A script class of its own, which saved games have no element name for.
struct CutsceneScript : RV3Script {
    using RV3Script::RV3Script;
};

}  // namespace savedscripttest

namespace {

class saved_scripts : public ScriptTest {
protected:
    // Gives each child element as one string, "<name key=value>" followed by its first data child
    // and a line feed, so a whole save compares as a single text. Children that are not trees are
    // skipped, and data after the first child is not shown.
    static std::wstring Text(const RV3XMLTree& element) {
        std::wstring text;
        for (const RV3XMLElement* child : element.GetChildren()) {
            const RV3XMLTree* tree = child->AsTree();
            if (!tree) continue;
            text += L"<" + tree->GetName();
            if (const RV3XMLDataAny* key = tree->FindAttribute(L"key")) {
                text += L" key=";
                text += key->GetString().Get();
            }
            text += L">";
            if (!tree->GetChildren().empty() && tree->GetChildren().front()->AsDataAny())
                text += tree->GetChildren().front()->AsDataAny()->GetString().Get();
            text += L"\n";
        }
        return text;
    }

    RV3XMLTree Save(RV3ScriptManager& manager) {
        RV3XMLTree element(L"scriptmanager");
        MakeBoundSerializer(&manager).WriteXML(element);
        return element;
    }

    // The pending commands of every running script as the writer gives them.
    std::vector<std::wstring> PendingTexts(RV3ScriptManager& manager) {
        // Commands are compared as written text because the objects of two managers are distinct
        // and have no equality here.
        std::vector<std::wstring> texts;
        for (RV3Script& script : manager.GetScripts()) {
            std::wstring text;
            RV3Serializer<RV3Script>(&manager).Bind(&script).ToString(text);
            texts.push_back(text);
        }
        return texts;
    }
};

// In the one Think, "probe first" finishes and the delay takes 40 from its 100, which leaves
// "delay 60" as the first pending line. The binder script finishes as well and leaves only its key
// bind, so two scripts and one shortcut are saved.
TEST_F(saved_scripts, RunningScriptsAndKeyBindsComeBackTheSame) {
    Manager().CreateScript(L"probe first; delay 100; !probe flagged; probe last", L"waiting");
    // The "block" mode answers kBlocked on each run, so this command is still pending when the
    // save is made.
    RV3Script* awkward = Manager().CreateScript(L"probe a block", L"awkward");
    // The tag is set on the object, past the parser, so the writer alone must find the quoting
    // that lets such text be read back.
    auto& tag = dynamic_cast<scripttest::ProbeCommand&>(*awkward->GetCommands().Begin());
    tag.tag = L"semi;colon, trailing blank ";
    auto odd = Manager().CreateCommand(L"probe x");
    // A single backslash at the end of a line would join it to the next one; the writer has to
    // double it.
    dynamic_cast<scripttest::ProbeCommand&>(*odd).tag = L"final backslash\\";
    awkward->AppendCommand(std::move(odd));
    Manager().CreateScript(L"bind \"ctrl k\" \"echo bound; quit\"", L"binder");
    Manager().Think(16.0f, 40.0f);

    const RV3XMLTree saved = Save(Manager());
    // The semicolon brings double quotes around the argument, blanks get a backslash, and the mode
    // "done" is left out because it is the default. The flagged command keeps its "!" in the saved
    // line.
    EXPECT_EQ(Text(saved),
              L"<script>delay 60\n!probe flagged\nprobe last\n\n"
              L"<script>probe \"semi;colon,\\ trailing\\ blank\\ \" block\nprobe final\\ backslash\\\\\n\n"
              L"<shortcut key=00000000>echo bound; quit\n");

    RV3App other;
    RV3ScriptManager& restored = other.GetScriptManager();
    // Commands are registered per manager, so the second one needs "probe" before it reads; the
    // fixture registered it only with its own.
    restored.RegisterCommand<scripttest::ProbeCommand>(L"probe");
    MakeBoundSerializer(&restored).ReadXML(saved);
    EXPECT_EQ(PendingTexts(restored), PendingTexts(Manager()));
    // Saving the restored manager again must give the same text, which also covers the key bind
    // that PendingTexts does not see.
    EXPECT_EQ(Text(Save(restored)), Text(saved));
    for (RV3Script& script : restored.GetScripts()) EXPECT_EQ(script.GetName(), L"");
    EXPECT_EQ(restored.GetShortcuts().size(), 1u);
}

// The old script is dropped when the new ones are read, and its "!" command gets its last run with
// both times 0. Its blocked "probe stay" has no flag and so leaves no run.
TEST_F(saved_scripts, ReadingReplacesTheRunningScriptsAfterTheirLastRuns) {
    Manager().CreateScript(L"!probe goodbye; probe stay block", L"old");
    RV3XMLTree element(L"scriptmanager");
    element.AddChild(new RV3XMLTree(L"script", new RV3XMLCData(L"probe new")));
    // An element of an unknown name is passed over, while a script element without text still
    // makes a script: three children give a count of 2.
    element.AddChild(new RV3XMLTree(L"other"));
    element.AddChild(new RV3XMLTree(L"script"));
    MakeBoundSerializer(&Manager()).ReadXML(element);
    EXPECT_THAT(scripttest::ProbeRuns(), ElementsAre(scripttest::ProbeRun{L"goodbye", 0, 0}));
    EXPECT_EQ(ScriptCount(), 2u);
    // One Think runs "probe new" and clears both scripts away, the empty one included.
    Manager().Think(1.0f, 1.0f);
    EXPECT_EQ(ProbeTags().back(), L"new");
    EXPECT_EQ(ScriptCount(), 0u);
}

// The count is checked before anything is replaced. Were the old scripts cleared first, "goodbye"
// would have been recorded and the old script lost by the time of the throw.
TEST_F(saved_scripts, MoreScriptsThanMayRunAreRefusedLeavingTheRunningOnes) {
    Manager().CreateScript(L"!probe goodbye; probe stay block", L"old");
    auto scripts = [](uint32_t count) {
        auto element = std::make_unique<RV3XMLTree>(L"scriptmanager");
        for (uint32_t i = 0; i < count; ++i) element->AddChild(new RV3XMLTree(L"script", new RV3XMLCData(L"probe new")));
        return element;
    };
    try {
        MakeBoundSerializer(&Manager()).ReadXML(*scripts(RV3ScriptManager::kMaxRunningScripts + 1));
        ADD_FAILURE() << "read";
    } catch (const RV3ScriptException& error) {
        EXPECT_STREQ(error.what(), "The saved game holds 257 scripts; at most 256 may run at once.");
    }
    EXPECT_TRUE(scripttest::ProbeRuns().empty()) << "no last run: the old script still runs";
    ASSERT_EQ(ScriptCount(), 1u);
    EXPECT_EQ(Manager().GetScripts().Begin()->GetName(), L"old");

    // Exactly 256 is still allowed. The old script does not count towards the limit, since it is
    // replaced: the result is 256, not 257.
    MakeBoundSerializer(&Manager()).ReadXML(*scripts(RV3ScriptManager::kMaxRunningScripts));
    EXPECT_EQ(ScriptCount(), RV3ScriptManager::kMaxRunningScripts);
}

// A reader that normalises line ends would read a raw carriage return inside
// an argument as a line feed, and the saved line as two: it is written as a
// character reference, which every reader reads back as it was.
TEST_F(saved_scripts, ACarriageReturnInAnArgumentIsWrittenAsACharacterReference) {
    RV3Script* script = Manager().CreateScript(L"probe x block", L"s");
    dynamic_cast<scripttest::ProbeCommand&>(*script->GetCommands().Begin()).tag = L"one\rtwo";
    RV3XMLTree document(L"scenario");
    // The saved element is put under a root of its own, so after the reload it is found as the
    // root's first child.
    document.AddChild(new RV3XMLTree(Save(Manager())));
    std::stringbuf written;
    document.WriteText(written);
    std::string text = written.str();
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    EXPECT_NE(text.find("one&#13;two"), std::string::npos) << text;
    // Plays the part of a normalising reader. The character reference holds no raw carriage
    // return, so this step must not change what is read below.
    for (char& c : text)
        if (c == '\r') c = '\n';

    RV3XMLTree read;
    read.LoadTextFromMemory(text);
    RV3App other;
    RV3ScriptManager& restored = other.GetScriptManager();
    restored.RegisterCommand<scripttest::ProbeCommand>(L"probe");
    MakeBoundSerializer(&restored).ReadXML(*read.GetChildren().front()->AsTree());
    ASSERT_EQ(restored.GetScripts().Size(), 1u);
    ASSERT_EQ(restored.GetScripts().Begin()->GetCommands().Size(), 1u);
    EXPECT_EQ(dynamic_cast<scripttest::ProbeCommand&>(*restored.GetScripts().Begin()->GetCommands().Begin()).tag,
              L"one\rtwo");
}

// The scripts are written in list order and the shortcuts after them. The throw at the third
// script therefore leaves the first one in the element and no shortcut.
TEST_F(saved_scripts, AScriptOfADerivedClassStopsTheSaveBeforeTheKeyBinds) {
    Manager().CreateScript(L"delay 100", L"first");
    Manager().CreateScript(L"bind \"ctrl k\" \"echo bound\"", L"binder");
    // Lets the binder run and finish, so that a shortcut exists to be missed later; the delay
    // falls from 100 to 84.
    Manager().Think(16.0f, 16.0f);
    ASSERT_EQ(Manager().GetShortcuts().size(), 1u);
    Manager().GetScripts().PushBack(new savedscripttest::CutsceneScript(&Manager(), L"cutscene"));

    RV3XMLTree element(L"scriptmanager");
    std::string message;
    try {
        MakeBoundSerializer(&Manager()).WriteXML(element);
    } catch (const RV3Exception& error) {
        message = error.what();
    }
    // The message carries the qualified type name, so renaming the struct or its namespace changes
    // this text.
    EXPECT_EQ(message,
              "RV3PtrList<T> contains a type (savedscripttest::CutsceneScript) that is not mapped in the serializer.");
    EXPECT_EQ(Text(element), L"<script>delay 84\n\n") << "the scripts before it, no shortcut";
}

// Each case puts one command between two probes. A refused command ends the reading there and
// leaves "probe before" alone, a count of 1; a kept one gives all 3. The same command name can
// fall on either side, depending on its path: absolute ones, ones with a drive letter and ones
// with ".." are refused.
TEST_F(saved_scripts, CommandsThatMayNotRunFromASavedGameAreRefused) {
    struct Case {
        const wchar_t* text;
        const wchar_t* refused;  // null: kept
    };
    const Case cases[] = {
        {L"crash", L"crash"},
        {L"launchbrowser http://x", L"launchbrowser"},
        {L"load /etc/passwd", L"load"},
        {L"load scripts/../../secret.gsc", L"load"},
        {L"fileexists C:/windows", L"fileexists"},
        {L"load scripts/next.gsc", nullptr},
        {L"fileexists saves/x.sav", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.text));
        Manager().GetScripts().Clear();
        // Console lines pile up over the cases, so each case measures only what it adds.
        const std::size_t linesBefore = ConsoleLines().size();
        RV3XMLTree element(L"scriptmanager");
        element.AddChild(new RV3XMLTree(L"script", new RV3XMLCData(std::wstring(L"probe before\n") + c.text + L"\nprobe after\n")));
        MakeBoundSerializer(&Manager()).ReadXML(element);
        ASSERT_EQ(ScriptCount(), 1u);
        const std::vector<std::wstring> lines = ConsoleLines();
        if (c.refused) {
            EXPECT_EQ(Manager().GetScripts().Begin()->GetCommands().Size(), 1u) << "reading stops at the refused line";
            ASSERT_EQ(lines.size(), linesBefore + 1);
            EXPECT_THAT(lines.back(),
                        HasSubstr(L"Command '" + std::wstring(c.refused) + L"' may not run from a saved game."));
        } else {
            EXPECT_EQ(Manager().GetScripts().Begin()->GetCommands().Size(), 3u);
            EXPECT_EQ(lines.size(), linesBefore);
        }
    }
}

}  // namespace

namespace {

// A script file that a scenario or saved game names is made as a saved game's commands are.
TEST_F(saved_scripts, ANamedFileFromASavedGameRefusesWhatASavedGameMayNotStart) {
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete before it is loaded. The manager finds it by its bare name because the fixture
    // mounts the test home.
    std::ofstream(std::string(KESTRION_TEST_HOME) + "/finale.gsc") << "probe first\ncrash\n";
    // Here the refusal is thrown and no script starts, unlike the reading of a saved script above,
    // which logs the refusal and keeps the commands before it.
    EXPECT_THROW(Manager().LoadNamedScriptFile(L"finale.gsc", RV3CommandOrigin::SavedGame), RV3Exception);
    EXPECT_EQ(ScriptCount(), 0u);
    EXPECT_NE(Manager().LoadNamedScriptFile(L"finale.gsc"), nullptr) << "the program's own may";
}

}  // namespace
