// The camera and sound commands in saved games and in the game's folders: a
// script saved with their lines pending reads back to the same commands; a
// saved script may not name a file outside the game's folders nor reload or
// write the sound definitions; a camera path is read only from the game's
// folders, whoever names it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommandSceneFixture.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/scripts/KVCameraScriptCommands.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/scripts/KVSoundScriptCommands.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/types/RV3Serializer.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace {

using scriptstest::RecordCommand;

// The running scripts as a saved game holds them.
RV3XMLTree Saved(RV3ScriptManager& scripts) {
    // WriteXML fills an element it is given instead of making one, so the root is made here.
    // LoadingHost::Load later hands this same element back to ReadXML.
    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&scripts).WriteXML(element);
    return element;
}

using savedtext::Text;

// A second program that loads the saved game: the game's commands and "record".
class LoadingHost {
public:
    // The commands are registered before anything is loaded, because the words in a saved script
    // are looked up among them. The scripts in these tests begin with a "record" line, a test
    // command that the game's own registration does not bring, so it is added here by hand.
    LoadingHost() {
        RegisterScriptCommands(host.GetScriptManager());
        const KVScriptCommandRow rows[] = {KVLiveRow<RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(host.GetScriptManager(), rows);
    }
    // The body of the destructor runs before the members are destroyed, so the scripts and their
    // commands go while the host they refer to is still whole.
    ~LoadingHost() { host.GetScriptManager().GetScripts().Clear(); }

    // The saved element must hold at least one script, since the front of the list is taken
    // unchecked. The reference points into this host's list and lasts until the scripts are
    // cleared or the LoadingHost ends.
    RV3Script& Load(const RV3XMLTree& saved) {
        MakeBoundSerializer(&host.GetScriptManager()).ReadXML(saved);
        return host.GetScriptManager().GetScripts().Front();
    }

    scriptstest::ScriptTestHost host;
};

// Adds "record" to the scene's script manager, so that a script can hold itself at its first line,
// and clears the scripts before the base class takes the scene down.
class scriptcommandsCameraSoundSaved : public scriptcommandstest::CommandSceneTest {
protected:
    scriptcommandsCameraSoundSaved() {
        const KVScriptCommandRow rows[] = {KVLiveRow<RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
    }
    ~scriptcommandsCameraSoundSaved() override { Scripts().GetScripts().Clear(); }

    // The words of the lines a script holds, written back.
    std::vector<std::wstring> Lines(RV3Script& script) {
        std::vector<std::wstring> lines;
        for (RV3ScriptCommand& command : script.GetCommands()) {
            // The line starts as the command's registered word and WriteParam appends the
            // parameters to it, so "record" grows to "record second". The name is dereferenced
            // unchecked: the command must be of a registered class.
            std::wstring line = *Scripts().FindCommandName(command);
            Scripts().FindCommandFactory(command)->Bind(&command)->WriteParam(line);
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(scriptcommandsCameraSoundSaved, PendingLinesReadBackFromASavedGameAsTheyWereWritten) {
    // The first line blocks, so every other line is still pending when the game is saved.
    const std::vector<std::wstring> lines = {
        L"record first blocked",
        L"cameramove -zoom 2 -angle 1.5 -autoangle -move 100 200 -move 300 400 -unit scout -obj %playercapital "
        L"-instant -timescale 0.5",
        L"camerareport", L"cameratrack -noslide \"west gate\"", L"cameradisable", L"cameraclear",
        L"cameraforceupdate", L"cameraloadpath paths/flight.xml", L"camerasavepos home", L"camerarecallpos -jump",
        L"camerarecallpos home -jump", L"cameraclearpos home", L"lastknownpos 12 -zoom 2 -instant",
        L"playsound sounds/horn.wav -stream -volume -6 -tag horn -L10n -system music", L"soundvolume master -10",
        L"mute objects on class x", L"mute music off", L"mute", L"solo objects class feet band",
        L"musicoverrideintensity Mid", L"musicoverrideintensity", L"musicsetsection War"};
    // One text line becomes one command, so an index into the list above is also the index of the
    // loaded command. The checks below depend on that order.
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    CreateScript(text, L"quest");
    Think();
    const RV3XMLTree saved = Saved(Scripts());

    LoadingHost loading;
    RV3Script& loaded = loading.Load(saved);
    // Saving the loaded scripts again must give the same text. This alone would miss a value
    // dropped in both directions, or one written and read under the same wrong meaning, so single
    // fields are checked afterwards.
    EXPECT_EQ(Text(Saved(loading.host.GetScriptManager())), Text(saved));
    // Stops the test on a wrong count, because the lambda below steps through the list without
    // looking for its end.
    ASSERT_EQ(loaded.GetCommands().Size(), lines.size());

    // Counts from zero, with the blocking "record" at 0 and "cameramove" at 1. The casts on its
    // result are to references, so a command of another class throws instead of giving null. New
    // lines belong at the end of the list, or these numbers shift.
    auto at = [&](std::size_t index) -> RV3ScriptCommand& {
        auto it = loaded.GetCommands().begin();
        for (std::size_t i = 0; i < index; ++i) ++it;
        return *it;
    };
    const auto& move = dynamic_cast<KVScriptCommandCamera&>(at(1));
    // Both -move options are kept, in the order written; the second does not replace the first.
    EXPECT_EQ(move.move, (std::list<RV3Vector>{{100.0f, 200.0f}, {300.0f, 400.0f}}));
    EXPECT_EQ(move.units, (std::list<std::string>{"scout"}));
    // The variable is saved by its name and not by what it stands for at the time of saving.
    EXPECT_EQ(move.object, "%playercapital");
    EXPECT_EQ(move.zoom, 2.0f);
    EXPECT_EQ(move.angle, 1.5f);
    EXPECT_TRUE(move.autoAngle && move.instant);
    EXPECT_EQ(move.timescale, 0.5f);
    const auto& track = dynamic_cast<KVScriptCommandCameraTrack&>(at(3));
    // The quoted words come back as one name without the quotes, so the writer has to put them
    // back around a name with a space.
    EXPECT_EQ(track.brigade, "west gate");
    EXPECT_TRUE(track.noSlide);
    const auto& oddName = dynamic_cast<KVScriptCommandCameraRecallPos&>(at(9));
    EXPECT_EQ(oddName.name, L"-jump");
    EXPECT_FALSE(oddName.jump);
    const auto& recall = dynamic_cast<KVScriptCommandCameraRecallPos&>(at(10));
    EXPECT_EQ(recall.name, L"home");
    EXPECT_TRUE(recall.jump);
    const auto& last = dynamic_cast<KVScriptCommandLastKnownPos&>(at(12));
    EXPECT_EQ(last.brigadeId, 12u);
    EXPECT_EQ(last.zoom, 2.0f);
    EXPECT_TRUE(last.instant);
    const auto& play = dynamic_cast<RV3ScriptCommandPlaySound&>(at(13));
    EXPECT_EQ(play.fileName, "sounds/horn.wav");
    EXPECT_TRUE(play.stream && play.l10n);
    // The word after -volume is its value, so "-6" is read as a number although it starts with a
    // dash.
    EXPECT_EQ(play.volume, -6.0f);
    EXPECT_EQ(play.tag, L"horn");
    EXPECT_EQ(play.system, SoundScripts::kMusic);
    const auto& mute = dynamic_cast<KVScriptCommandSoundMute&>(at(15));
    EXPECT_EQ(mute.channel, SoundScripts::kObjects);
    EXPECT_TRUE(mute.on);
    EXPECT_EQ(mute.matchBy, kNameClassClass);
    EXPECT_EQ(mute.names, (std::vector<std::string>{"x"}));
    const auto& unmute = dynamic_cast<KVScriptCommandSoundMute&>(at(16));
    EXPECT_EQ(unmute.channel, SoundScripts::kMusic);
    EXPECT_FALSE(unmute.on);
    // The words that follow "class" are all names, here two of them.
    const auto& solo = dynamic_cast<KVScriptCommandSoundSolo&>(at(18));
    EXPECT_EQ(solo.matchBy, kNameClassClass);
    EXPECT_EQ(solo.names, (std::vector<std::string>{"feet", "band"}));
    EXPECT_EQ(dynamic_cast<KVScriptCommandMusicOverrideIntensity&>(at(19)).intensity, "Mid");
    EXPECT_EQ(dynamic_cast<KVScriptCommandMusicSetSection&>(at(21)).section, "War");
}

// A saved game comes from outside: a line naming a file outside the game's
// folders, or acting on the sound definitions outside the session, ends the
// reading of its script there, and the lines before it stay.
TEST_F(scriptcommandsCameraSoundSaved, ASavedScriptIsRefusedAtALineThatMayNotRunFromIt) {
    const wchar_t* const refused[] = {L"cameraloadpath /etc/passwd", L"cameraloadpath ../x.xml",
                                      L"playsound ../x.wav", L"playsound /tmp/x.wav", L"soundreload all",
                                      L"savesoundcache", L"loadsoundcache"};
    for (const wchar_t* line : refused) {
        SCOPED_TRACE(ToUTF8(line));
        // Drops the script of the previous round, so that the one made next is at the front of the
        // saved list, where Load looks.
        Scripts().GetScripts().Clear();
        // The line under test stands third, between lines that are acceptable. The running script
        // takes it without complaint; the refusal comes when the saved text is read back.
        CreateScript(std::wstring(L"record first blocked\nrecord second\n") + line + L"\nrecord third", L"quest");
        Think();
        const RV3XMLTree saved = Saved(Scripts());
        LoadingHost loading;
        auto log = std::make_unique<std::wostringstream>();
        // SetLog takes ownership of the stream, so a bare pointer is kept to read it afterwards.
        // It is good only while the console script of this LoadingHost holds that log.
        std::wostringstream* written = log.get();
        loading.host.GetScriptManager().GetConsoleScript().SetLog(std::move(log));
        RV3Script& loaded = loading.Load(saved);
        // "record third" is missing although nothing is wrong with it: reading stops at the
        // refused line instead of skipping over it.
        EXPECT_EQ(Lines(loaded), (std::vector<std::wstring>{L"record first blocked", L"record second"}));
        EXPECT_NE(written->str().find(L"may not run from a saved game"), std::wstring::npos) << ToUTF8(written->str());
    }
    // The counterpart of the refusals: the same two commands with relative paths inside the
    // folders load in full, so it is the path that was refused and not the command.
    for (const wchar_t* line : {L"cameraloadpath paths/flight.xml", L"playsound sounds/beep.wav"}) {
        SCOPED_TRACE(ToUTF8(line));
        Scripts().GetScripts().Clear();
        CreateScript(std::wstring(L"record first blocked\n") + line, L"quest");
        Think();
        LoadingHost loading;
        EXPECT_EQ(loading.Load(Saved(Scripts())).GetCommands().Size(), 2u) << "a path inside the game's folders";
    }
}

TEST_F(scriptcommandsCameraSoundSaved, ACameraPathIsReadOnlyFromTheGamesFolders) {
    auto files = std::make_unique<RV3FileManager>(&host.GetStrings());
    // The test data directory is mounted as the game's folder, so "camera/flight.xml" is looked up
    // beneath it.
    files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_TEST_DATA_DIR)), 1);
    host.AdoptFileManager(std::move(files));
    Camera().Init(scene.get());
    // Creates the command and executes it directly with an empty script as its owner. No saved
    // game is involved, so the path rule is shown to hold for live lines too.
    const auto run = [&](const std::wstring& line) {
        return CreateCommand(line)->Execute(33.0f, 33.0f, CreateScript(L""));
    };
    EXPECT_EQ(scriptstest::Raised([&] { run(L"cameraloadpath ../data/camera/flight.xml"); }),
              "The file '../data/camera/flight.xml' cannot be read: a data file may name only a relative path "
              "inside the game's folders, without \"..\".");
    // A path of the proper form that names no file gets a different message from one refused for
    // its form.
    EXPECT_EQ(scriptstest::Raised([&] { run(L"cameraloadpath camera/none.xml"); }),
              "The file 'camera/none.xml' is not a file in the game's folders.");
    // Checked before the good line runs: the two refused lines must not have put an action in the
    // path slot.
    EXPECT_EQ(Camera().GetAction(CameraLogic::kSlotPath), nullptr);
    ASSERT_EQ(run(L"cameraloadpath camera/flight.xml"), RV3ScriptCommand::kDone);
    EXPECT_NE(dynamic_cast<CameraLogic::ActionPath*>(Camera().GetAction(CameraLogic::kSlotPath)), nullptr);
    // The camera was given a bare pointer to the scene, so it is made to let go of it before the
    // fixture ends.
    Camera().Init(nullptr);
}

}  // namespace
