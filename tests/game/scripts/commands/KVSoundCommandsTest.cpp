// The sound commands on the game's sound designer: muting and soloing, the
// volume settings, playing a file, the music's intensity and section, and
// reloading and caching the sound definitions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../ScriptCommandFixture.h"
#include "SoundFixtures.h"
#include "TestHome.h"
#include "game/app/settings/KVSettings.h"
#include "game/audio/KVMusicComposer.h"
#include "game/audio/KVObjectSound.h"
#include "game/audio/KVObjectSoundLayer.h"
#include "game/audio/KVSoundDesigner.h"
#include "platform/Clock.h"
#include "platform/null/ManualClock.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundHandleBase.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// Two sections of music, one sound group and two object sound layers (march
// of class feet, drum of class band), an ambient sound, no interface sounds.
class scriptcommandsSound : public scriptstest::ScriptCommandTest {
protected:
    // The order here matters: the definition files and the music level are in place before the
    // designer is made and its Init is run, and the file manager is adopted before the sound
    // manager is initialised with the host. A test that needs other definitions must change the
    // files and then reload them through a command, since Init has already run by the time its
    // body starts.
    scriptcommandsSound() {
        folder = std::filesystem::path(KESTRION_TEST_HOME) / "soundcommands";
        // Tests in this class delete and rewrite these files, so the folder is emptied first; a
        // group cache left by one test would otherwise be found by the next.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "resources" / "sounds");
        host.GetStrings().company = L"KestrionTests";
        host.GetStrings().product = L"SoundCommands";
        auto files = std::make_unique<RV3FileManager>(&host.GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder.string())), 1);
        host.AdoptFileManager(std::move(files));
        host.AdoptSoundManager(std::make_unique<RV3SoundManager>());
        EXPECT_TRUE(host.GetSoundManager()->Init(&host));
        WriteData("resources/sounds/composer.xnt",
                  "<composer><section name=\"Peace\"><looplength>16000</looplength></section>"
                  "<section name=\"War\"><looplength>16000</looplength></section></composer>");
        WriteData("resources/sounds/SoundsGroups.xnt",
                  "<soundgroupcache><soundgroup name=\"steps\"><mintocache>0</mintocache></soundgroup>"
                  "</soundgroupcache>");
        // The march layer stands before the drum layer, and Muted() gives its marks in that order,
        // so swapping them here would turn round every expected pair in the layer test.
        WriteData("resources/sounds/object sounds.xnt",
                  "<!-- one class --><objectsound soundtype=\"walk\">"
                  "<layer layertype=\"looping\" name=\"march\" class=\"feet\"><soundgroup name=\"steps\"/></layer>"
                  "<layer layertype=\"looping\" name=\"drum\" class=\"band\"><soundgroup name=\"steps\"/></layer>"
                  "</objectsound>");
        WriteData("resources/sounds/atmos sounds.xnt", "<!-- none --><envsound name=\"quiet\"/>");
        WriteData("resources/sounds/gui sounds.xnt", "<!-- none --><guisound soundtype=\"link\"/>");
        // The sound lies at the root of the mounted folder, so a script names it "beep.wav" with
        // no path.
        soundfix::WriteBytes((folder / "beep.wav").string(),
                             soundfix::PcmWave(1, 8000, soundfix::Tone(1, 8000, 0.05, 440.0, 0.5)));
        // A level that is neither full (0) nor silent (-80) lets the mute test tell a return to
        // the player's level from a return to full.
        host.settings.MusicVolume = -12.0f;
        designer = std::make_unique<KVSoundDesigner>(&host, &host.settings);
        EXPECT_EQ(designer->Init(), 1);
        // The host gets a plain pointer while the fixture keeps ownership, so the destructor has
        // to take the pointer back before the designer goes.
        host.soundDesigner = designer.get();
    }
    // The host's pointer is cleared first, then the scripts, and the designer is destroyed last,
    // so nothing can reach a deleted designer through the host during the teardown. The base
    // fixture, with the host and its settings that the designer was given, is destroyed only after
    // this body.
    ~scriptcommandsSound() override {
        host.soundDesigner = nullptr;
        Scripts().GetScripts().Clear();
        designer.reset();
    }

    void WriteData(const std::string& relative, const std::string& text) {
        std::ofstream(folder / relative, std::ios::binary) << text;
    }
    // Reads one line and executes it once, directly, against a new empty script, so the result is
    // the command's own answer and not what a script makes of it. The command is created before
    // the script, so a line refused while being read raises its error before any script is made.
    int Run(const std::wstring& line) { return CreateCommand(line)->Execute(33.0f, 33.0f, CreateScript(L"")); }
    // Dereferences without a check, so it may only be used while the object sounds are loaded; the
    // reload test, which deletes them, asks the designer itself.
    KVObjectSound& Walk() { return *designer->GetObjectSound(2); }
    // Each layer's mute mark, in file order.
    std::vector<bool> Muted() {
        std::vector<bool> marks;
        for (const auto& layer : Walk().GetLayers()) marks.push_back(layer->muted);
        return marks;
    }

    std::filesystem::path            folder;
    std::unique_ptr<KVSoundDesigner> designer;
};

// The player's levels stay in the settings, which are saved at exit: a
// script that silences a channel must not overwrite them.
TEST_F(scriptcommandsSound, MutingSilencesAChannelAndKeepsThePlayersLevelInTheSavedSettings) {
    ASSERT_EQ(Run(L"mute music"), RV3ScriptCommand::kDone);
    // The designer reports the level in effect, -80 while muted, whereas the setting still holds
    // -12; the mute is therefore kept apart from the saved number.
    EXPECT_FLOAT_EQ(designer->GetMusicVolume(), -80.0f);
    EXPECT_FLOAT_EQ(host.settings.MusicVolume, -12.0f);
    EXPECT_NE(host.settings.FileText().find("-12"), std::string::npos) << host.settings.FileText();
    ASSERT_EQ(Run(L"mute music off"), RV3ScriptCommand::kDone);
    EXPECT_FLOAT_EQ(designer->GetMusicVolume(), -12.0f) << "back at the player's level, not at full";

    struct Case {
        const wchar_t* line;
        bool           master, music, atmos;
    };
    // The rows run in order on one designer, so each expected state builds on the row before.
    // "mute atmos on" sets the atmos mark, the gui and cutscene rows leave it set, and only "mute
    // atmos false" clears it. A bare "mute" marks the master alone: the music and atmos marks stay
    // false.
    const Case cases[] = {
        {L"mute", true, false, false},       {L"mute all off", false, false, false},
        {L"mute master", true, false, false}, {L"mute all false", false, false, false},
        {L"mute atmos on", false, false, true}, {L"mute gui", false, false, true},
        {L"mute cutscene off", false, false, true}, {L"mute atmos false", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        ASSERT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        EXPECT_EQ(designer->IsMasterMuted(), c.master);
        EXPECT_EQ(designer->IsMusicMuted(), c.music);
        EXPECT_EQ(designer->IsAtmosMuted(), c.atmos);
        // Checked after every row: both settings stay at 0 whichever marks are set or cleared.
        EXPECT_FLOAT_EQ(host.settings.MasterVolume, 0.0f);
        EXPECT_FLOAT_EQ(host.settings.AtmosVolume, 0.0f);
    }
    ASSERT_EQ(Run(L"mute"), RV3ScriptCommand::kDone);
    for (float level : {designer->GetMasterVolume(), designer->GetEffectsVolume(), designer->GetGUIVolume(),
                        designer->GetMusicVolume(), designer->GetAtmosVolume(), designer->GetCutsceneVolume()})
        EXPECT_FLOAT_EQ(level, -80.0f) << "the master silences every channel";
}

TEST_F(scriptcommandsSound, ObjectLayersAreMutedAndSoloedByNameOrClass) {
    struct Case {
        const wchar_t*    line;
        std::vector<bool> muted;  // march, drum
    };
    // These rows build on each other too. "class" with no names after it covers both layers, and a
    // word that is neither "class" nor "name", such as "march", is taken as a layer's name. "solo
    // atmos" leaves the layers as they were, {true, false}, while "solo objects" with nothing
    // named mutes both. Naming a class or a layer clears the mark on what matches and sets it on
    // the other: "class feet" gives {false, true}.
    const Case cases[] = {
        {L"mute objects on class", {true, true}},
        {L"mute objects off", {false, false}},
        {L"mute objects on class band", {false, true}},
        {L"mute objects off name drum", {false, false}},
        {L"mute objects on march", {true, false}},
        {L"solo atmos", {true, false}},
        {L"solo objects", {true, true}},
        {L"solo objects class feet", {false, true}},
        {L"solo all name drum", {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        ASSERT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        EXPECT_EQ(Muted(), c.muted);
    }
}

// The errors come from CreateCommand, so a bad line fails while it is read and never reaches
// Execute; the last check confirms that nothing was muted on the way.
TEST_F(scriptcommandsSound, AnUnknownWordIsReportedWithTheMuteSyntax) {
    const std::string syntax =
        "\nSyntax: mute [all|atmos|objects|music=all] [on|off=on] [class|name] [class1/name1, class2/name2, ...]";
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"mute loud"); }), "Unnown Sound Engine" + syntax);
    // The channel words are matched with their case, so "Music" is as unknown as "loud".
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"mute Music"); }), "Unnown Sound Engine" + syntax);
    // A bad on/off word fails in the conversion of the value, so its message comes without the
    // syntax text.
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"mute music maybe"); }), "Bad lexical cast.");
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"solo"); }), ToUTF8(scriptstest::EngineText(51)));
    EXPECT_FALSE(designer->IsMasterMuted());
}

TEST_F(scriptcommandsSound, VolumesSetTheirChannelsSettingAndCutsceneNone) {
    struct Case {
        const wchar_t* line;
        float KVSettings::*field;
    };
    // "all" and "master" write the same field. Each row has a level of its own, so a value left by
    // an earlier row cannot pass for the one just set.
    const Case cases[] = {
        {L"soundvolume all -3", &KVSettings::MasterVolume},   {L"soundvolume master -4", &KVSettings::MasterVolume},
        {L"soundvolume objects -5", &KVSettings::EffectsVolume}, {L"soundvolume music -6", &KVSettings::MusicVolume},
        {L"soundvolume atmos -7", &KVSettings::AtmosVolume},   {L"soundvolume gui -8", &KVSettings::GUIVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        ASSERT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        const std::wstring line = c.line;
        // The expected level is read from the line itself, as the text after its last space:
        // "soundvolume gui -8" gives "-8" and so -8.0. A new row must keep the level as its last
        // word.
        EXPECT_FLOAT_EQ(host.settings.*c.field, std::stof(line.substr(line.rfind(L' ') + 1)));
    }
    // Comparing the whole settings text shows that the cutscene line, though accepted and answered
    // as done, changes no saved setting at all.
    const std::string before = host.settings.FileText();
    ASSERT_EQ(Run(L"soundvolume cutscene -20"), RV3ScriptCommand::kDone);
    EXPECT_EQ(host.settings.FileText(), before);
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"soundvolume music"); }),
              ToUTF8(scriptstest::EngineText(51)));
}

TEST_F(scriptcommandsSound, PlayingFollowsTheChannelsProviderAndNothingPlaysWithoutSoundDetail) {
    RV3SoundManager& sounds = *host.GetSoundManager();
    ASSERT_EQ(Run(L"playsound beep.wav -system music -tag blip"), RV3ScriptCommand::kDone);
    ASSERT_EQ(sounds.GetHandles().size(), 1u);
    // A sound played on the music system follows the master's volume provider, not one of the
    // music's own; the objects system below does have its own.
    EXPECT_EQ(sounds.GetHandles().front()->volumeFunction, &KVSoundDesigner::MasterVolumeProvider);
    ASSERT_EQ(Run(L"playsound beep.wav -system objects"), RV3ScriptCommand::kDone);
    ASSERT_EQ(sounds.GetHandles().size(), 2u);
    EXPECT_EQ(sounds.GetHandles().back()->volumeFunction, &KVSoundDesigner::EffectsVolumeProvider);

    host.settings.AdvancedSoundDetail = KVSettings::AdvancedSoundDetail::Off;
    ASSERT_EQ(Run(L"playsound beep.wav"), RV3ScriptCommand::kDone);
    EXPECT_EQ(sounds.GetHandles().size(), 2u);
    // Detail is turned up again so that the lines below play nothing because of their file names
    // and not because of the setting.
    host.settings.AdvancedSoundDetail = KVSettings::AdvancedSoundDetail::High;
    // The second path leads out of the mounted folder and back to the real beep.wav, so that file
    // does exist on disk; it is the path that keeps it from playing.
    for (const wchar_t* line : {L"playsound missing.wav", L"playsound ../soundcommands/beep.wav",
                                L"playsound -stream missing.wav"}) {
        ASSERT_EQ(Run(line), RV3ScriptCommand::kDone) << ToUTF8(line);
    }
    EXPECT_EQ(sounds.GetHandles().size(), 2u) << "files outside the game's folders are not played";
}

TEST_F(scriptcommandsSound, TheMusicsIntensityIsHeldAndReleasedAndItsSectionRequested) {
    KVMusicComposer& composer = *designer->GetComposer();
    ASSERT_EQ(Run(L"musicoverrideintensity mid"), RV3ScriptCommand::kDone);
    EXPECT_EQ(composer.GetIntensity(), kMusicMid);
    // While the override holds, an ordinary SetIntensity has no effect, so the composer stays at
    // mid.
    composer.SetIntensity(kMusicCalm);
    EXPECT_EQ(composer.GetIntensity(), kMusicMid) << "held";
    // Unlike the channel words of "mute", the intensity words are accepted in capitals, and a new
    // override replaces the one held.
    ASSERT_EQ(Run(L"musicoverrideintensity HIGH"), RV3ScriptCommand::kDone);
    EXPECT_EQ(composer.GetIntensity(), kMusicHigh);
    ASSERT_EQ(Run(L"musicoverrideintensity"), RV3ScriptCommand::kDone);
    composer.SetIntensity(kMusicCalm);
    EXPECT_EQ(composer.GetIntensity(), kMusicCalm) << "released";
    // "off" is no way to release the override; only the line without a word does that. The failed
    // line leaves the intensity unchanged.
    EXPECT_EQ(scriptstest::Raised([&] { Run(L"musicoverrideintensity off"); }), "Bad intensity string!");
    EXPECT_EQ(composer.GetIntensity(), kMusicCalm);

    // An unknown section is not an error: the command answers done and no request is made.
    ASSERT_EQ(Run(L"musicsetsection Nowhere"), RV3ScriptCommand::kDone);
    EXPECT_EQ(composer.GetNextSection(), nullptr);
    ASSERT_EQ(Run(L"musicsetsection War"), RV3ScriptCommand::kDone);
    ASSERT_NE(composer.GetNextSection(), nullptr);
    EXPECT_EQ(composer.GetNextSection()->GetName(), "War");
}

TEST_F(scriptcommandsSound, TheSectionPlayingIsNoRequestAndLeavesTheOneAskedForBefore) {
    // The composer's loop runs on the sound manager's clock: time goes on from its reading now.
    struct InstalledClock {
        InstalledClock() {
            // The reading is taken before the manual clock is installed, because afterwards
            // MsecNow would answer from the manual clock itself.
            clock.SetMsec(plat::MsecNow());
            previous = plat::SetClock(&clock);
        }
        // A failed ASSERT returns from the test early, and the manual clock is a local object;
        // restoring in a destructor keeps the platform from holding a pointer to a clock that is
        // gone.
        ~InstalledClock() { plat::SetClock(previous); }
        plat::ManualClock clock;
        plat::Clock*      previous = nullptr;
    } installed;
    plat::ManualClock& clock = installed.clock;
    KVMusicComposer& composer = *designer->GetComposer();
    ASSERT_TRUE(composer.SetSection("Peace"));
    // Starts 100 before the end of the loop, so the two frames of 100 below reach the end and then
    // pass it, and Peace goes from requested to playing.
    ASSERT_TRUE(composer.SetLoopTime(composer.GetLoopLength() - 100));
    for (int frame = 0; frame < 2; ++frame) {
        // The clock moves before either Think, so the composer and the sound manager both work
        // with the frame's new time.
        clock.Advance(100);
        composer.Think(100.0f);
        host.GetSoundManager()->Think(100.0f);
    }
    EXPECT_EQ(composer.GetCurrentSection(), composer.FindSection("Peace"));

    // No frame runs from here on, so War stays a waiting request and each later line can be
    // checked against it.
    EXPECT_EQ(Run(L"musicsetsection War"), RV3ScriptCommand::kDone);
    EXPECT_EQ(composer.GetNextSection(), composer.FindSection("War"));
    EXPECT_EQ(Run(L"musicsetsection Peace"), RV3ScriptCommand::kDone);
    EXPECT_EQ(composer.GetNextSection(), composer.FindSection("War")) << "the section playing is asked for nothing";
    EXPECT_EQ(Run(L"musicsetsection"), RV3ScriptCommand::kDone);
    EXPECT_EQ(composer.GetNextSection(), composer.FindSection("War"));
}

TEST_F(scriptcommandsSound, ReloadsReadObjectAmbientAndInterfaceSoundsInThatOrderAndMusicNothing) {
    // With its file gone, each kind of sound prints an error of its own when read, so the printed
    // text shows which kinds were read and in what order.
    for (const char* file : {"object sounds.xnt", "atmos sounds.xnt", "gui sounds.xnt"})
        std::filesystem::remove(folder / "resources" / "sounds" / file);
    struct Case {
        const wchar_t* line;
        const char*    printed;
    };
    const Case cases[] = {
        {L"soundreload music", ""},
        {L"soundreload cutscene", ""},
        {L"soundreload gui", "Error Loading GUI Sound File\n"},
        {L"soundreload all",
         "Error Loading object Sound File\nError Loading environment Sound File\nError Loading GUI Sound File\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        testing::internal::CaptureStdout();
        // The answer is kept and checked only after the capture has ended, so a failure message
        // cannot end up in the captured text.
        const int answer = Run(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(answer, RV3ScriptCommand::kDone);
    }
    EXPECT_EQ(designer->GetObjectSound(2), nullptr) << "the object sounds were deleted first";
}

TEST_F(scriptcommandsSound, TheGroupCacheIsWrittenAndReadAgainWithCachingOn) {
    const std::filesystem::path cache = folder / "resources" / "sounds" / "SoundsGroups.xnt";
    // The constructor wrote this file, so it is removed first; finding it again proves that the
    // command wrote it.
    std::filesystem::remove(cache);
    // Turned off so that the later check can only pass if "loadsoundcache" turns it on again.
    designer->SetLoadingSoundGroups(false);
    ASSERT_EQ(Run(L"savesoundcache"), RV3ScriptCommand::kDone);
    ASSERT_TRUE(std::filesystem::exists(cache));
    std::ifstream in(cache);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"steps\""), std::string::npos) << text;
    ASSERT_EQ(Run(L"loadsoundcache"), RV3ScriptCommand::kDone) << "groups defined before are read anew";
    EXPECT_TRUE(designer->IsLoadingSoundGroups());
    EXPECT_TRUE(designer->FindSoundGroup("steps").IsValid());
}

TEST_F(scriptcommandsSound, EveryCommandOfTheDesignerFailsWithoutOne) {
    // Only the host's pointer is cleared; the designer itself still exists. The commands find it
    // through the host, so the lines can still be created and fail when executed.
    host.soundDesigner = nullptr;
    for (const wchar_t* line : {L"soundreload all", L"mute", L"solo objects", L"musicoverrideintensity",
                                L"musicsetsection War", L"savesoundcache", L"loadsoundcache"}) {
        EXPECT_EQ(Run(line), RV3ScriptCommand::kFailed) << ToUTF8(line);
    }
    EXPECT_EQ(Run(L"soundvolume music -3"), RV3ScriptCommand::kDone) << "a setting needs no designer";
    EXPECT_FLOAT_EQ(host.settings.MusicVolume, -3.0f);
}

}  // namespace
