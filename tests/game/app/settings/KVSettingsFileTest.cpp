/*
 * Checks the settings file both ways: XML read into a KVSettings, the text written from one, and
 * the saves that put this text in the user's folder. Read and ReadInto parse text, FileText
 * produces it, and ExpectSameSettings compares two objects. Tests of saving work on the file at
 * SettingsPath and read it back afterwards. Captured debug output and the current file system are
 * shared by the whole process, so a test that changes them has to set them back before the next
 * one runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FailingFileSystem.h"
#include "SettingsTestSupport.h"
#include "platform/DebugOutput.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Exception.h"

namespace settingstest {
namespace {

using settings_file = SettingsFixture;

// Compared byte for byte with the text of a default object, so a new key, a changed default or
// another order of keys needs this file changed too.
const std::string kDefaultsFile = KESTRION_TEST_DATA_DIR "/settings/defaults.xml";

TEST_F(settings_file, DefaultsWriteTheCommittedFileAndReadBackEqual) {
    KVSettings defaults;
    EXPECT_EQ(ReadBytes(kDefaultsFile), defaults.FileText());

    // Read into an object whose every member differs, so that each key must be read.
    KVSettings changed = Read(
        "<Settings><Command>x</Command><UpdateURL>y</UpdateURL><Resolution><x>1</x><y>2</y></Resolution>"
        "<WindowPos><x>3</x><y>4</y></WindowPos><Windowed>true</Windowed>"
        "<VertexShader><major>1</major><minor>1</minor></VertexShader>"
        "<PixelShader><major>1</major><minor>4</minor></PixelShader>"
        "<ShadowMap>false</ShadowMap><ShadowMapSize>1</ShadowMapSize><ShadowVolumes>false</ShadowVolumes>"
        "<EffectsMapSize>2</EffectsMapSize><WaterEffectsMapSize>3</WaterEffectsMapSize>"
        "<TerrainShader>low</TerrainShader><CityShader>low</CityShader><WaterShader>low</WaterShader>"
        "<CityReflections>false</CityReflections><TerrainReflections>false</TerrainReflections>"
        "<UnitReflections>false</UnitReflections><GroundCoverReflections>false</GroundCoverReflections>"
        "<CityRefractions>false</CityRefractions><TerrainRefractions>false</TerrainRefractions>"
        "<UnitRefractions>false</UnitRefractions><GroundCoverRefractions>false</GroundCoverRefractions>"
        "<GroundCoverLODBias>1</GroundCoverLODBias><TextureDetail>2</TextureDetail><UnitLODBias>3</UnitLODBias>"
        "<UnitShaderLODDist>4</UnitShaderLODDist><BuildingLODBias>5</BuildingLODBias>"
        "<MasterVolume>-1</MasterVolume><AtmosVolume>-2</AtmosVolume><EffectsVolume>-3</EffectsVolume>"
        "<GUIVolume>-4</GUIVolume><MusicVolume>-5</MusicVolume><CutsceneVolume>-6</CutsceneVolume>"
        "<AdvancedSoundDetail>off</AdvancedSoundDetail><SoundVariations>0.5</SoundVariations>"
        "<AvoidForestPaths>true</AvoidForestPaths><VerboseMessages>true</VerboseMessages>"
        "<ShowResourceChips>false</ShowResourceChips><GUIFontScale>2</GUIFontScale>"
        "<NextLoadingTip>5</NextLoadingTip><NumAutoSaveSlots>6</NumAutoSaveSlots>"
        "<LastAutoSaveSlot>7</LastAutoSaveSlot><NumQuickSaveSlots>8</NumQuickSaveSlots>"
        "<LastQuickSaveSlot>9</LastQuickSaveSlot><AutoSaveFrequencyMinutes>10</AutoSaveFrequencyMinutes>"
        "<AssetListTab>2</AssetListTab><AssetListSortColumn0>1</AssetListSortColumn0>"
        "<AssetListSortColumn1>2</AssetListSortColumn1><AssetListSortColumn2>3</AssetListSortColumn2>"
        "<AssetListSortReverse0>true</AssetListSortReverse0><AssetListSortReverse1>true</AssetListSortReverse1>"
        "<AssetListSortReverse2>true</AssetListSortReverse2><AssetListFilter0>false</AssetListFilter0>"
        "<AssetListFilter2>true</AssetListFilter2><AssetListFilter11>false</AssetListFilter11>"
        "<MousePanStyle>camera</MousePanStyle><EdgePanStyle>off</EdgePanStyle>"
        "<msecDoubleClick>400</msecDoubleClick><primarySelectionStyle>group</primarySelectionStyle>"
        "<ResupplyMethod>exitradius</ResupplyMethod></Settings>");
    // These two checks prove that the long text above was really taken in. If it had been ignored,
    // the object would still hold defaults and the comparison at the end would pass without
    // testing anything.
    ASSERT_EQ(changed.Command, "x");
    ASSERT_TRUE(changed.GetAssetListFilter(2));
    // Reads over the changed object, not a fresh one. A key the defaults file leaves out must be
    // reset by the read itself, or the value from the text above would remain and the comparison
    // fail.
    ReadInto(changed, ReadBytes(kDefaultsFile));
    ExpectSameSettings(defaults, changed);
}

// Each case reads a small file into fresh settings and checks one outcome:
// either members, or the error that ends the read.
TEST_F(settings_file, ReadingVariants) {
    // A row sets either check or error and leaves the other null; the loop below picks its path by
    // error alone.
    const struct {
        const char*                            what;
        const char*                            xml;
        std::function<void(const KVSettings&)> check;
        const char*                            error;  // what() of the error, or null
    } cases[] = {
        {"keys with defaults take them when missing", "<Settings/>",
         [](const KVSettings& s) {
             EXPECT_TRUE(s.VerboseMessages);
             EXPECT_TRUE(s.ShowResourceChips);
             EXPECT_EQ(s.GUIFontScale, 1.0f);
         },
         nullptr},
        {"the later of two elements decides", "<Settings><Windowed>true</Windowed><Windowed>false</Windowed></Settings>",
         [](const KVSettings& s) { EXPECT_FALSE(s.Windowed); }, nullptr},
        {"a boolean is true or false", "<Settings><Windowed>yes</Windowed></Settings>", nullptr,
         "Bad value 'yes' in element 'Settings/Windowed': expected 'true' or 'false'."},
        {"volumes are clamped",
         "<Settings><MasterVolume>5</MasterVolume><CutsceneVolume>-250</CutsceneVolume></Settings>",
         [](const KVSettings& s) {
             // The range runs from -100 to 0: 5 is above it and becomes 0, -250 is below it and
             // becomes -100.
             EXPECT_EQ(s.MasterVolume, 0.0f);
             EXPECT_EQ(s.CutsceneVolume, -100.0f);
         },
         nullptr},
        {"a time is a whole number", "<Settings><msecDoubleClick>250ms</msecDoubleClick></Settings>", nullptr,
         "Bad value '250ms' in element 'Settings/msecDoubleClick': Bad lexical cast."},
        {"a time", "<Settings><msecDoubleClick>400</msecDoubleClick></Settings>",
         [](const KVSettings& s) { EXPECT_EQ(static_cast<uint32_t>(s.msecDoubleClick), 400u); }, nullptr},
        {"enumeration names are case-sensitive", "<Settings><EdgePanStyle>Auto</EdgePanStyle></Settings>", nullptr,
         "Bad value 'Auto' in element 'Settings/EdgePanStyle': Unknown name 'Auto'."},
        {"a shader version's missing part reads 0",
         "<Settings><PixelShader><minor>1</minor></PixelShader></Settings>",
         [](const KVSettings& s) { EXPECT_TRUE((s.PixelShader == KVSettings::ShaderVersion{0, 1})); }, nullptr},
        {"a point's missing coordinate keeps its value",
         "<Settings><Resolution><x>800</x></Resolution></Settings>",
         [](const KVSettings& s) { EXPECT_TRUE((s.Resolution == RV3Point{800, 7})); }, nullptr},
        {"an element without text keeps the value", "<Settings><AdvancedSoundDetail/></Settings>",
         [](const KVSettings& s) { EXPECT_EQ(s.AdvancedSoundDetail, KVSettings::AdvancedSoundDetail::Low); },
         nullptr},
        {"shader enumerations: 0 is high", "<Settings><TerrainShader>low</TerrainShader></Settings>",
         [](const KVSettings& s) { EXPECT_EQ(static_cast<int32_t>(s.TerrainShader), 1); }, nullptr},
        {"other names and the root's name are ignored", "<Other><windowed>true</windowed><X/></Other>",
         [](const KVSettings& s) { EXPECT_FALSE(s.Windowed); }, nullptr},
    };
    for (const auto& c : cases) {
        // Names the row in the output of a failure, since all rows share the same few lines.
        SCOPED_TRACE(c.what);
        KVSettings settings;
        // Starting values for the rows where something missing must keep its value. With only x
        // given as 800, the result has to be 800 by 7, and the 7 can come from nowhere but here.
        settings.Resolution = {1, 7};
        settings.AdvancedSoundDetail = KVSettings::AdvancedSoundDetail::Low;
        if (c.error) {
            try {
                ReadInto(settings, c.xml);
                // Reached only when the read raised nothing, which for these rows is a failure.
                ADD_FAILURE() << "no error";
            } catch (const std::exception& error) {
                EXPECT_STREQ(c.error, error.what());
            }
            // Rows with an error have no check, and calling an empty std::function would throw.
            continue;
        }
        ReadInto(settings, c.xml);
        c.check(settings);
    }
}

// Writes an object with values at and off their defaults, looks for single elements in the text,
// then reads the text back and compares the objects.
TEST_F(settings_file, WritingLeavesDefaultedKeysOutAndWritesTheRestAsTheyAre) {
    KVSettings settings;
    // 1.25 is exact in binary, so the expected text does not depend on rounding.
    settings.GUIFontScale = 1.25f;
    settings.msecDoubleClick = 400;
    settings.VerboseMessages = false;  // off its default: one element, not two
    settings.MasterVolume = 3.0f;  // written unclamped
    settings.SetAssetListFilter(2, true);
    settings.PixelShader = {3, 0};
    const std::string text = settings.FileText();
    // The tab and the line break are part of the search, so it also fixes the indentation and that
    // the element has a line to itself.
    EXPECT_NE(std::string::npos, text.find("\t<GUIFontScale>1.25</GUIFontScale>\n"));
    EXPECT_NE(std::string::npos, text.find("\t<msecDoubleClick>400</msecDoubleClick>\n"));
    EXPECT_NE(std::string::npos, text.find("\t<MasterVolume>3</MasterVolume>\n"));
    EXPECT_NE(std::string::npos, text.find("\t<AssetListFilter2>true</AssetListFilter2>\n"));
    // A minor version of 0 is not written. This loses nothing, because a missing part of a shader
    // version reads as 0.
    EXPECT_NE(std::string::npos, text.find("\t<PixelShader>\n\t\t<major>3</major>\n\t</PixelShader>\n"));
    // Counts the opening tags. The next search starts one character past the last hit, or it would
    // find the same tag for ever.
    EXPECT_EQ(1u, [&] {
        std::size_t count = 0;
        for (std::size_t at = text.find("<VerboseMessages>"); at != std::string::npos;
             at = text.find("<VerboseMessages>", at + 1))
            ++count;
        return count;
    }());
    const KVSettings read = Read(text);
    EXPECT_EQ(0.0f, read.MasterVolume);
    // The one value that does not survive the round trip: 3 was written as it stood and clamped to
    // 0 on reading. The original is set to the same before the comparison, so that any other
    // difference still shows.
    settings.MasterVolume = 0.0f;
    ExpectSameSettings(settings, read);

    // Verbose messages are on unless the player turns them off, like a file without the key.
    EXPECT_TRUE(KVSettings().VerboseMessages);
    // The default is expressed by leaving the key out, which the read turns back into true.
    EXPECT_EQ(std::string::npos, KVSettings().FileText().find("VerboseMessages"));
}

TEST_F(settings_file, AssetListAccessorsRefuseIndexesPastTheirTables) {
    KVSettings settings;
    // Uses the highest valid indexes, 2 for the sort columns and 11 for the filters. The refused
    // calls below use 3 and 12, the first ones past the end, so a bound that is off by one fails
    // on one side or the other.
    settings.SetAssetListSortColumn(2, 5);
    settings.SetAssetListSortReverse(0, true);
    settings.SetAssetListFilter(11, false);
    EXPECT_EQ(5u, settings.GetAssetListSortColumn(2));
    EXPECT_TRUE(settings.GetAssetListSortReverse(0));
    EXPECT_FALSE(settings.GetAssetListFilter(11));
    // Wrapped in lambdas so that one loop can run getters and setters through the same try block.
    const std::function<void()> refusedTabs[] = {
        [&] { settings.GetAssetListSortColumn(3); }, [&] { settings.SetAssetListSortColumn(3, 1); },
        [&] { settings.GetAssetListSortReverse(3); }, [&] { settings.SetAssetListSortReverse(3, true); }};
    for (const auto& call : refusedTabs) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ("Invalid asset list tab.", error.what());
        }
    }
    EXPECT_THROW(settings.GetAssetListFilter(12), RV3Exception);
    try {
        settings.SetAssetListFilter(12, true);
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("Invalid asset list filter.", error.what());
    }
}

TEST_F(settings_file, SaveReplacesTheFileWholeOrLeavesItAsItWas) {
    KVSettings settings;
    // A plain save first, so that the failures below have an existing file to spoil.
    settings.Save(m_app);
    EXPECT_EQ(settings.FileText(), ReadBytes(SettingsPath()));
    const std::string before = ReadBytes(SettingsPath());

    // Makes the text differ from the stored one, so a save that goes through can be told from one
    // that does not.
    settings.Windowed = true;
    FailingFileSystem failing(plat::fs::Current());
    // Declared after `failing` and therefore destroyed before it, so the failing file system
    // outlives its use as the current one.
    plat::fs::ScopedCurrent current(failing);
    plat::CaptureDebugOutput(true);
    const std::pair<FailingFileSystem::Failure, const char*> failures[] = {
        {FailingFileSystem::Failure::Create, "Permission denied"},
        {FailingFileSystem::Failure::DiskFull, "No space left on device"},
        {FailingFileSystem::Failure::Move, "Read-only file system"}};
    for (const auto& [failure, reason] : failures) {
        SCOPED_TRACE(static_cast<int>(failure));
        const std::string told = "Could not write the settings file '" + SettingsPath() + "': " + reason +
                                 ". Changed settings are not kept.";
        // Taken anew in each round, because a round ends with a save that succeeds and replaces
        // the file.
        const std::string stored = ReadBytes(SettingsPath());
        plat::ClearCapturedDebugOutput();
        failing.Fail(failure);
        testing::internal::CaptureStderr();
        settings.Save(m_app);
        // Writing again (every new save name does) is not told again.
        settings.Save(m_app);
        // Two failed saves, but one message. It goes to standard error with a plain line feed and
        // to the debug output with a carriage return as well.
        EXPECT_EQ(told + "\n", testing::internal::GetCapturedStderr());
        EXPECT_EQ(std::vector<std::string>{told + "\r\n"}, plat::CapturedDebugOutput());
        EXPECT_EQ(stored, ReadBytes(SettingsPath()));
        // No other name may be in the user's folder: a save that fails halfway must not leave a
        // partly written file beside the settings.
        EXPECT_EQ(std::vector<std::string>{"Settings.xml"}, UserFolderNames());

        // A write that succeeds ends the failures: the next one is told again.
        failing.Fail(FailingFileSystem::Failure::None);
        // Without this success the next round would find its failure already reported, and its
        // expected message would be missing.
        settings.Save(m_app);
        EXPECT_TRUE(Read(ReadBytes(SettingsPath())).Windowed);
    }
    // Capturing is switched off again because it would otherwise stay on for the tests that
    // follow.
    plat::CaptureDebugOutput(false);
    EXPECT_NE(before, ReadBytes(SettingsPath()));
    EXPECT_EQ(std::vector<std::string>{"Settings.xml"}, UserFolderNames());
}

// A user's file that turns a pass on with no map for it (which the world would refuse to start
// with) starts with that pass off and says so in the log; the other passes and sizes are read as
// they stand.
TEST_F(settings_file, AFilesPassWithoutAMapIsTurnedOffWhenTheFileIsRead) {
    // Turns off seven of the eight water switches. TerrainRefractions is left out, so that a row
    // can add it as true or false and show that a single pass left on is enough for the message.
    const std::string waterOff = "<CityReflections>false</CityReflections><TerrainReflections>false</TerrainReflections>"
                                 "<UnitReflections>false</UnitReflections>"
                                 "<GroundCoverReflections>false</GroundCoverReflections>"
                                 "<CityRefractions>false</CityRefractions>"
                                 "<UnitRefractions>false</UnitRefractions>"
                                 "<GroundCoverRefractions>false</GroundCoverRefractions>";
    const std::string shadowLine = "Shadow map size must be greater than zero if shadow maps are turned on. Shadow "
                                   "maps are turned off.";
    const std::string waterLine = "Water effects texture size must be greater than zero if reflections or "
                                  "refractions are turned on. Reflections and refractions are turned off.";
    // One flag stands for all eight water switches, as each row expects them to end up alike. The
    // row with every pass already off expects no message, since nothing had to be turned off. A
    // map size of 1 counts as a map.
    const struct {
        const char*              what;
        std::string              body;
        bool                     shadowMap;
        bool                     waterPasses;  // every reflection and refraction switch
        std::vector<std::string> told;
    } cases[] = {
        {"no water map with the default passes on", "<WaterEffectsMapSize>0</WaterEffectsMapSize>", true, false,
         {waterLine}},
        {"no water map with one refraction on",
         "<WaterEffectsMapSize>0</WaterEffectsMapSize>" + waterOff + "<TerrainRefractions>true</TerrainRefractions>",
         true, false, {waterLine}},
        {"no water map and no water pass", "<WaterEffectsMapSize>0</WaterEffectsMapSize>" + waterOff +
                                               "<TerrainRefractions>false</TerrainRefractions>",
         true, false, {}},
        {"no shadow map with shadow maps on", "<ShadowMapSize>0</ShadowMapSize>", false, true, {shadowLine}},
        {"neither map", "<ShadowMapSize>0</ShadowMapSize><WaterEffectsMapSize>0</WaterEffectsMapSize>", false, false,
         {shadowLine, waterLine}},
        {"small maps", "<ShadowMapSize>1</ShadowMapSize><WaterEffectsMapSize>1</WaterEffectsMapSize>", true, true, {}},
    };
    plat::CaptureDebugOutput(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row goes through a real file and ReadFile instead of parsing text, because the
        // message names the path of the file.
        WriteSettingsFile("<Settings>" + c.body + "</Settings>");
        plat::ClearCapturedDebugOutput();
        testing::internal::CaptureStderr();
        KVSettings settings;
        ASSERT_TRUE(settings.ReadFile(m_app));
        // Also ends the capture. Google Test allows one capture of standard error at a time, so
        // this must happen before the next row starts another.
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.ShadowMap, c.shadowMap);
        for (bool on : {settings.TerrainReflections, settings.CityReflections, settings.UnitReflections,
                        settings.GroundCoverReflections, settings.TerrainRefractions, settings.CityRefractions,
                        settings.UnitRefractions, settings.GroundCoverRefractions})
            EXPECT_EQ(on, c.waterPasses);
        // The same lines are expected in both places. The debug output is a list with one entry
        // for each message, while standard error is a single text, which is why the printed lines
        // are joined before comparing. Shadow comes before water in both.
        std::vector<std::string> logged, printed;
        for (const std::string& line : c.told) {
            logged.push_back("Settings file '" + SettingsPath() + "': " + line + "\r\n");
            printed.push_back("Settings file '" + SettingsPath() + "': " + line + "\n");
        }
        EXPECT_EQ(plat::CapturedDebugOutput(), logged);
        std::string printedText;
        for (const std::string& line : printed) printedText += line;
        EXPECT_EQ(stderrText, printedText);
    }
    plat::CaptureDebugOutput(false);
}

// A save that writes the live settings but takes the graphics presets from the file already
// stored. A group counts as stored only if its values match a preset; otherwise the live values
// are written.
TEST_F(settings_file, SavingKeepsTheStoredFilesGraphicsPresets) {
    KVSettings live;
    live.TextureDetail = 0.5f;  // texture preset 1
    live.ShadowMapSize = 512;   // no shadow preset
    live.ShadowVolumes = false;
    live.UnitLODBias = 4.0f;    // a model-detail value: written from the live object
    live.SoundVariations = 0.0f;

    // The stored texture detail matches no preset, so the live one is written.
    WriteSettingsFile("<Settings><TextureDetail>0.7</TextureDetail></Settings>");
    live.SaveKeepingGraphicsPresets(m_app);
    KVSettings written = Read(ReadBytes(SettingsPath()));
    // 0.7 is no texture preset, so the live 0.5 replaces it.
    EXPECT_EQ(written.TextureDetail, 0.5f);

    // Shadow preset 1 in the file (map off, volumes on, sizes ignored by the match).
    WriteSettingsFile(
        "<Settings><ShadowMap>false</ShadowMap><ShadowMapSize>77</ShadowMapSize><ShadowVolumes>true</ShadowVolumes>"
        "<UnitLODBias>15</UnitLODBias><SoundVariations>1</SoundVariations><Windowed>true</Windowed></Settings>");
    // Kept to show at the end that the merge worked on another object and left the live settings
    // unchanged.
    const KVSettings before = live;
    live.SaveKeepingGraphicsPresets(m_app);
    written = Read(ReadBytes(SettingsPath()));
    // The file holds the values of the matched preset, not the stored numbers: the map is off and
    // both sizes are 0, although the old file said 77 for one of them.
    EXPECT_FALSE(written.ShadowMap);
    EXPECT_EQ(written.ShadowMapSize, 0u);
    EXPECT_EQ(written.EffectsMapSize, 0u);
    EXPECT_TRUE(written.ShadowVolumes);
    // These three are outside the kept presets, so the live object decides: 4 replaces 15, 0
    // replaces 1, and the window mode goes back to the live false.
    EXPECT_EQ(written.UnitLODBias, 4.0f);
    EXPECT_EQ(written.SoundVariations, 0.0f);
    EXPECT_FALSE(written.Windowed);
    // Without the key the stored object keeps its default 1.0, which is texture preset 2.
    EXPECT_EQ(written.TextureDetail, 1.0f);
    ExpectSameSettings(before, live);
}

TEST_F(settings_file, AFileThatCannotBeReadCountsAsAbsentWhenSaving) {
    KVSettings live;
    // Off the default, so the written file can be told from one made of default settings.
    live.ShadowMap = false;
    live.ShadowMapSize = 9;
    // The first text is not well-formed, as its root is never closed; the second is, but holds a
    // bad boolean. Both kinds of damage must end the same way: one message, and the live settings
    // written whole.
    for (const char* damaged : {"<Settings><ShadowMap>maybe</ShadowMap>", "<Settings><ShadowMap>maybe</ShadowMap></Settings>"}) {
        WriteSettingsFile(damaged);
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
        live.SaveKeepingGraphicsPresets(m_app);
        EXPECT_EQ(1u, plat::CapturedDebugOutput().size());
        plat::CaptureDebugOutput(false);
        EXPECT_EQ(live.FileText(), ReadBytes(SettingsPath())) << damaged;
    }
}

// With two or more slots the next number is last + 1, so with 3 slots a last of 1 gives 2. A last
// at or past the number of slots starts again at 1: 3 gives 1, and so does 7. With one slot or
// none the name has no number and the stored last stays as it was, even the 5.
TEST_F(settings_file, SaveNamesCountThroughTheSlotsAndStoreTheSettings) {
    const struct {
        uint32_t    slots;
        uint32_t    last;
        std::string suffix;
        uint32_t    lastAfter;
    } cases[] = {
        {3, 3, " 1", 1}, {3, 7, " 1", 1}, {3, 0, " 1", 1}, {3, 1, " 2", 2}, {1, 0, "", 0}, {0, 5, "", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots << " slots, last " << c.last);
        KVSettings settings;
        settings.NumAutoSaveSlots = c.slots;
        settings.LastAutoSaveSlot = c.last;
        // Both counters start from the same numbers. The quick save below still gives the suffix
        // of this row, which shows that taking an auto save name did not move the quick save
        // counter.
        settings.NumQuickSaveSlots = c.slots;
        settings.LastQuickSaveSlot = c.last;
        // The file is removed before each call, so reading it afterwards proves that this very
        // call stored the settings. Removing a file that is not there is no error.
        std::filesystem::remove(SettingsPath());
        EXPECT_EQ(GameText(285) + ToWide(c.suffix), settings.NextAutoSaveName(m_app));
        EXPECT_EQ(c.lastAfter, settings.LastAutoSaveSlot);
        EXPECT_EQ(c.lastAfter, Read(ReadBytes(SettingsPath())).LastAutoSaveSlot);
        std::filesystem::remove(SettingsPath());
        EXPECT_EQ(GameText(1704) + ToWide(c.suffix), settings.NextQuickSaveName(m_app));
        EXPECT_EQ(c.lastAfter, settings.LastQuickSaveSlot);
        EXPECT_EQ(c.lastAfter, Read(ReadBytes(SettingsPath())).LastQuickSaveSlot);
    }
}

}  // namespace
}  // namespace settingstest
