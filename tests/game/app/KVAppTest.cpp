#include "game/app/KVApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include "KVAppTestSupport.h"
#include "game/commands/KVEntityCommandType.h"
#include "rv3/core/RV3Language.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/app/KVEntityClasses.h"
#include "game/app/KVMainLoop.h"
#include "game/session/EntityLoadItem.h"
#include "game/session/KVGame.h"
#include "platform/Clock.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/null/ManualClock.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/input/DirectInput.h"
#include "platform/null/NullWindow.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBResource.h"
#include "rv3/resources/RV3SharedVBResource.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

using apptest::AppFixture;

// Copies the folder `from` to `to`, each file a hard link to its original,
// except the file at `replaced` (relative), which gets `bytes`. Not symbolic
// links: a file a data file names (a font face) must lie inside the game's
// folders where it really is, which a link out to the build's data does not.
void LinkFolderReplacingFile(const std::filesystem::path& from, const std::filesystem::path& to,
                             const std::filesystem::path& replaced, const std::string& bytes) {
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
    // Written over, the hard link would change the build's own file.
    std::filesystem::remove(to / replaced);
    std::ofstream(to / replaced, std::ios::binary) << bytes;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class app_start : public AppFixture {};

TEST_F(app_start, InitializeCreatesEveryManagerTheGameAndTheAITargetManager) {
    KVApp& app = Start();
    EXPECT_NE(app.GetFileManager(), nullptr);
    EXPECT_NE(app.GetExpressionManager(), nullptr);
    EXPECT_NE(app.GetDisplay(), nullptr);
    EXPECT_NE(app.GetGameWindow(), nullptr);
    EXPECT_NE(app.GetResourceManager(), nullptr);
    EXPECT_NE(app.GetShaderManager(), nullptr);
    EXPECT_NE(app.GetSoundManager(), nullptr);
    EXPECT_NE(app.GetEntityManager(), nullptr);
    EXPECT_NE(app.GetRootWindow(), nullptr);
    ASSERT_NE(app.GetGame(), nullptr);
    EXPECT_EQ(app.GetGame()->GetApp(), &app);
    // The game reads the program's settings (the world scene's shader slots and targets need them).
    EXPECT_EQ(app.GetGame()->GetSettings(), &app.GetSettings());
    ASSERT_NE(app.GetAIPlanManager(), nullptr);
    EXPECT_EQ(app.GetAIPlanManager()->GetApp(), &app);
    EXPECT_EQ(app.GetExpressionManager()->FindResolver("sound"), app.GetSoundManager());
    // Without a settings file the settings were detected: the file appears when the application goes.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    const std::string path = SettingsPath();
    SetTheApp(nullptr);
    m_app.reset();
    EXPECT_TRUE(std::filesystem::exists(path));
}

// Nothing of the game reads the device's record of its calls, which would turn every call of a
// long run into text and hold 65,536 of them: the program's device records none.
TEST_F(app_start, TheProgramsDeviceKeepsNoRecordOfItsCalls) {
    KVApp& app = Start();
    gfx9::Device* device = app.GetDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->Log().Recording());
    app.GetShaderManager()->SetRenderState(gfx9::D3DRS_ZENABLE, 0);
    device->Clear(0, nullptr, gfx9::D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_TRUE(device->Log().Records().empty());
}

TEST_F(app_start, GameShaderConstantsAreSetByIndexAndTypeChecked) {
    KVApp& app = Start();
    RV3ShaderManager& shaders = *app.GetShaderManager();
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_NE(shaders.SetVectorParam(40, colour), 0);
    RV3ShaderParam* line = FindShaderParam("LineColour", shaders.Params());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(shaders.GetParam(40), line);
    float* stored = nullptr;
    ASSERT_NE(shaders.EditVectorParam(40, stored), 0);
    EXPECT_EQ(stored[2], 0.75f);

    EXPECT_EQ(shaders.SetVectorParam(61, colour), 0);  // past the table
    EXPECT_EQ(shaders.SetVectorParam(45, colour), 0);  // ShieldTexture is a texture
    EXPECT_NE(shaders.SetMatrixParam(58, matrix), 0);  // OverlayMat
    EXPECT_EQ(shaders.SetVectorParam(58, colour), 0);
    EXPECT_EQ(app.GetShaderParams()[0], FindShaderParam("AmbientLightMod", shaders.Params()));
    EXPECT_EQ(app.GetShaderParams()[21], FindShaderParam("ObjAmbient", shaders.Params()));
}

TEST_F(app_start, EngineClassesComeFirstAndGameRowsWithoutPrototypeAreSkipped) {
    KVApp& app = Start();
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    ASSERT_EQ(GetEngineEntityClasses().size(), 21u);
    for (const RV3EngineEntityClass& entry : GetEngineEntityClasses())
        EXPECT_TRUE(entities.IsClassRegistered(entry.className)) << entry.className;
    ASSERT_EQ(GetGameEntityClasses().size(), 45u);
    EXPECT_STREQ(GetGameEntityClasses()[0].className, "KVWorldScene");
    EXPECT_STREQ(GetGameEntityClasses()[44].className, "diplomacywindow");
    for (const KVEntityClass& entry : GetGameEntityClasses())
        EXPECT_EQ(entities.IsClassRegistered(entry.className), entry.prototype != nullptr) << entry.className;
    // Names are matched exactly, and a second run changes nothing.
    EXPECT_FALSE(entities.IsClassRegistered("GUIWindow"));
    EXPECT_TRUE(app.RegisterEntityClasses());
    EXPECT_TRUE(entities.IsClassRegistered("guiwindow"));
}

TEST_F(app_start, KestrionFramesEndsAHeadlessLoopAfterThatManyFrames) {
    setenv("KESTRION_FRAMES", "5", 1);
    KVApp& app = Start();
    unsetenv("KESTRION_FRAMES");
    plat::ManualClock clock;
    plat::Clock* previous = plat::SetClock(&clock);
    EXPECT_EQ(RunMainLoop(app), 0);
    plat::SetClock(previous);
    EXPECT_EQ(app.GetFrameCount(), 5);
    EXPECT_TRUE(app.GetQuit());
}

// Headless runs start on a clock that moves only when the frame loop lets
// time pass. A test that puts the system clock back afterwards, or any other
// clock, must not make the sound device play the whole span between the two
// clocks' readings (half an hour here).
TEST_F(app_start, StartsAndRunsItsFramesOnAClockThatMovesOnlyWhenTold) {
    plat::ManualClock clock;
    plat::Clock* previous = plat::SetClock(&clock);
    setenv("KESTRION_FRAMES", "3", 1);
    KVApp& app = Start();
    unsetenv("KESTRION_FRAMES");
    EXPECT_EQ(RunMainLoop(app), 0);
    EXPECT_EQ(app.GetFrameCount(), 3);
    auto* device = dynamic_cast<plat::audio::NullDevice*>(app.GetSoundManager()->GetDevice());
    ASSERT_NE(device, nullptr);
    device->MixToNow();
    const size_t played = device->Mixed().size() / 2;
    EXPECT_LE(played, plat::audio::kNullMixRate / 10) << "three frames of about 17 ms";

    plat::ManualClock later;
    later.SetMsec(30 * 60 * 1000);
    plat::SetClock(&later);
    device->MixToNow();
    EXPECT_EQ(device->Mixed().size() / 2, played) << "no time passed on either clock";
    later.Advance(20);
    device->MixToNow();
    EXPECT_EQ(device->Mixed().size() / 2, played + plat::audio::kNullMixRate / 50) << "the new clock's 20 ms";
    SetTheApp(nullptr);
    m_app.reset();
    plat::SetClock(previous);
}

struct BiasCase {
    float    building, unit, groundCover;
    uint32_t vertexBytes, indexBytes;
};

TEST_F(app_start, LowestDetailBiasesHalveTheSharedBuffers) {
    const BiasCase cases[] = {
        {-100.0f, 11.0f, -21.0f, 20'000'000, 1'500'000},
        {-99.9f, 11.0f, -21.0f, 40'000'000, 3'000'000},
        {-100.0f, 10.0f, -21.0f, 40'000'000, 3'000'000},
        {0.0f, 0.0f, 0.0f, 40'000'000, 3'000'000},
    };
    for (const BiasCase& c : cases) {
        SCOPED_TRACE(c.building);
        m_app.reset();
        KVApp& app = StartSystems();
        app.GetSettings().BuildingLODBias = c.building;
        app.GetSettings().UnitLODBias = c.unit;
        app.GetSettings().GroundCoverLODBias = c.groundCover;
        app.Initialize();
        uint32_t total = 0, free = 0, chunks = 0, freeChunks = 0, largest = 0;
        app.GetResourceManager()->GetSharedIBStats(total, free, chunks, freeChunks, largest);
        EXPECT_EQ(total, c.indexBytes / 2);  // 16-bit indices
        app.GetResourceManager()->GetSharedVBStats(0, total, free, chunks, freeChunks, largest);
        EXPECT_EQ(total, c.vertexBytes);
        SetTheApp(nullptr);
        m_app.reset();
        std::filesystem::remove(UserDataFolder() + "/Settings.xml");
    }
}

TEST_F(app_start, HintSettingsFollowTheShaderSettings) {
    KVApp& app = StartSystems();
    app.GetSettings().TerrainShader = KVSettings::TerrainShader::Low;
    app.GetSettings().CityShader = KVSettings::CityShader::High;
    app.GetSettings().UnitShaderLODDist = 0.0f;
    app.Initialize();
    RV3ResourceManager& resources = *app.GetResourceManager();
    ASSERT_NE(resources.FindHintSetting("terrainbump"), nullptr);
    EXPECT_FALSE(*resources.FindHintSetting("terrainbump"));
    EXPECT_TRUE(*resources.FindHintSetting("buildingsbump"));
    EXPECT_FALSE(*resources.FindHintSetting("unitbump"));
}

TEST_F(app_start, SettingsFileIsReadAndItsDoubleClickTimeReachesTheInput) {
    WriteUserFile("Settings.xml", "<Settings><msecDoubleClick>345</msecDoubleClick></Settings>");
    KVApp& app = StartSystems();
    EXPECT_EQ(static_cast<uint32_t>(app.GetSettings().msecDoubleClick), 345u);
    EXPECT_EQ(app.GetInputManager().GetDoubleClickTime(), 345u);
}

TEST_F(app_start, ADamagedSettingsFileStopsTheStartAndStaysAsItWas) {
    const std::string damaged = "<Settings><Windowed>true</Resolution></Settings>";
    WriteUserFile("Settings.xml", damaged);
    try {
        StartSystems();
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        const std::string expected = "Error loading settings file:" + UserDataFolder() + "/Settings.xml\n";
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << error.what();
    }
    std::ifstream in(UserDataFolder() + "/Settings.xml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
}

// A value that does not read stops the start with the file, the element and
// the value named, whichever of the two user files holds it.
TEST_F(app_start, AValueErrorInAUserFileNamesTheFileTheElementAndTheValue) {
    const struct {
        const char* file;
        const char* text;
        const char* element;
        const char* value;
    } cases[] = {
        {"Settings.xml", "<Settings><msecDoubleClick>250ms</msecDoubleClick></Settings>", "'Settings/msecDoubleClick'",
         "'250ms'"},
        {"Settings.xml", "<Settings><Resolution><x>800</x><y>six hundred</y></Resolution></Settings>",
         "'Settings/Resolution/y'", "'six hundred'"},
        {"Settings.xml", "<Settings><EdgePanStyle>Sideways</EdgePanStyle></Settings>", "'Settings/EdgePanStyle'",
         "'Sideways'"},
        {"controls.xml",
         "<controls><binding name='Fire'><button><device>keyboard</device><offset>one</offset></button></binding>"
         "</controls>",
         "'controls/binding[@name=\"Fire\"]/button/offset'", "'one'"},
        {"controls.xml", "<controls><useDirectInputMouse>maybe</useDirectInputMouse></controls>",
         "'controls/useDirectInputMouse'", "'maybe'"},
        {"controls.xml",
         "<controls><binding name='Pan'><axis><device>mouse</device><buttonvkey>VK_WHEEL</buttonvkey></axis>"
         "</binding></controls>",
         "'controls/binding[@name=\"Pan\"]/axis/buttonvkey'", "'VK_WHEEL'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::remove_all(UserDataFolder());
        WriteUserFile(c.file, c.text);
        std::string message;
        try {
            Start();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            message = error.what();
        }
        m_app.reset();
        EXPECT_NE(message.find(UserDataFolder() + "/" + c.file), std::string::npos) << message;
        EXPECT_NE(message.find(c.element), std::string::npos) << message;
        EXPECT_NE(message.find(c.value), std::string::npos) << message;
    }
}

TEST_F(app_start, StartupFailuresNameTheirCause) {
    struct FailureCase {
        const char* name;
        void (*arrange)();
        const char* message;
    };
    const FailureCase cases[] = {
        {"no adapter", [] { gfx9::null::SetAdapters({}); }, "Could not verify settings."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        KVApp& app = StartSystems();
        try {
            app.Initialize();
            ADD_FAILURE() << "no error";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(app_start, AnAdapterWithPixelShaderOnePointFourStopsTheStartWithItsVersions) {
    gfx9::D3DCAPS9 caps = gfx9::null::DefaultCaps();
    caps.PixelShaderVersion = gfx9::D3DPS_VERSION(1, 4);
    gfx9::null::SetCaps(gfx9::D3DDEVTYPE_HAL, caps);
    KVApp& app = StartSystems();
    try {
        app.Initialize();
        ADD_FAILURE() << "no error";
    } catch (const RV3Exception& error) {
        std::wstring expected = LanguageEntryText(GetLanguage(kLanguageKV).GetString(719));
        ReplaceAll(expected, L"%VERTMODEL%", L"3.0");
        ReplaceAll(expected, L"%PIXMODEL%", L"1.4");
        EXPECT_EQ(expected, error.WideMessage());
    }
}

TEST_F(app_start, ARegistryWithoutNoneStopsTheStartWithTheOtherSlotsMapped) {
    const std::filesystem::path registry = "resources/data/cursorregistry.xnt";
    std::string text = ReadWholeFile(std::filesystem::path(KESTRION_BUILD_DATA_DIR) / registry);
    const size_t none = text.find("<cursor name=\"None\"/>");
    ASSERT_NE(none, std::string::npos);
    text.erase(none, std::string("<cursor name=\"None\"/>").size());
    const std::filesystem::path program = m_userFolder + "/program";
    LinkFolderReplacingFile(KESTRION_BUILD_DATA_DIR, program, registry, text);
    std::filesystem::current_path(program);

    KVApp& app = StartSystems();
    try {
        app.Initialize();
        ADD_FAILURE() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Could not find cursor named 'None'");
    }
    const std::vector<RV3Cursor*>& slots = app.GetCursorManager().GetIdMap();
    ASSERT_GE(slots.size(), 35u);
    for (uint32_t slot = 0; slot < 35; ++slot)
        EXPECT_EQ(slots[slot], &app.GetCursorManager().GetCursors().at(RV3CursorManager::kCursorIdNames[slot])) << slot;
    EXPECT_TRUE(slots.size() == 35 || slots[35] == nullptr);
}

TEST_F(app_start, FontsAndEveryCursorSlotAreReadyAfterTheStart) {
    KVApp& app = Start();
    EXPECT_NO_THROW(app.GetFontManager().GetFontFamily("Sans"));
    RV3CursorManager& cursors = app.GetCursorManager();
    ASSERT_EQ(cursors.GetIdMap().size(), RV3CursorManager::kCursorIdCount);
    for (uint32_t slot = 0; slot < RV3CursorManager::kCursorIdCount; ++slot)
        EXPECT_EQ(cursors.GetIdMap()[slot], &cursors.GetCursors().at(RV3CursorManager::kCursorIdNames[slot])) << slot;
    EXPECT_EQ(RV3CursorManager::kCursorIdNames[35], std::string("None"));
}

TEST_F(app_start, TheProjectsCommandErrorTextsAreReadAtTheStart) {
    Start();
    EXPECT_EQ(KVEntityCommandType::GetErrorTextIndex(4), GetLanguage(kLanguageKV).GetIndex("cmderrpathnotfound"));
    EXPECT_EQ(KVEntityCommandType::GetErrorTextIndex(64), GetLanguage(kLanguageKV).GetIndex("cmderrunknown"));
}

// A refused order's line in the message log shows the error's TOOLTIP text (the pair with field 3) as
// markup; an error without one posts no line. Every error the game can raise has one in the data set.
TEST_F(app_start, EveryCommandErrorHasTheTextItsLogLineShows) {
    Start();
    const RV3Language& texts = GetLanguage(kLanguageKV);
    uint32_t field = 0;
    ASSERT_TRUE(texts.TryGetIndex("TOOLTIP", field));
    ASSERT_EQ(field, 3u);
    for (int32_t code = 0; code < KVEntityCommandType::kErrorCodes; ++code) {
        const uint32_t index = KVEntityCommandType::GetErrorTextIndex(code);
        if (index == 0) continue;
        SCOPED_TRACE(texts.GetName(index));
        ASSERT_TRUE(texts.HasPairString(index, field));
        const std::wstring text = LanguageEntryText(texts.GetString(texts.GetPairIndex(index, field)));
        RV3XMLTree markup;
        EXPECT_NO_THROW(RV3XMLElement::Parse(markup, text));
        EXPECT_FALSE(text.empty());
    }
    // The line itself holds the element the error's text goes under.
    RV3XMLTree line;
    RV3XMLElement::Parse(line, LanguageEntryText(texts.GetString(1330)));
    EXPECT_NE(line.FindChildById(L"error", true), nullptr);
}

TEST_F(app_start, InputsShowTheirBindingImages) {
    KVApp& app = Start();
    RV3InputManager& input = app.GetInputManager();
    const auto shows = [](const std::wstring& text, const std::wstring& image) {
        return text.find(image) != std::wstring::npos;
    };
    const auto key = [](uint32_t code, bool twice) { return RV3InputButton{RV3KeyboardDeviceId, code, 1, twice}; };
    const auto mouseAxis = [](const GUID& type, bool positive) {
        return RV3InputAxis(RV3MouseDeviceId, type, positive, 1.0f, 0);
    };
    EXPECT_TRUE(shows(input.FormatButtonText(key(87, false)), L"<img src='BindingKeyW'/>"));
    EXPECT_TRUE(shows(input.FormatButtonText(key(123, false)), L"<img src='BindingKeyF12'/>"));
    EXPECT_TRUE(shows(input.FormatButtonText(key(57, false)), L"<img src='BindingKey9'/>"));
    EXPECT_TRUE(shows(input.FormatButtonText(key(105, false)), L"<img src='BindingKeyNumPad9'/>"));
    EXPECT_TRUE(shows(input.FormatButtonText(key(70, false)), L"<img src='BindingKeyF'/>"));
    EXPECT_TRUE(shows(input.FormatButtonText(key(8, true)), L"<img src='BindingKeyBackspace'/><img src='BindingX2'/>"));
    EXPECT_TRUE(shows(input.FormatButtonText(RV3InputButton{RV3MouseDeviceId, 4, 0, false}),
                      L"<img src='BindingMouseForward'/>"));
    EXPECT_EQ(input.FormatAxisText(mouseAxis(plat::GUID_ZAxis, false)), L"<img src='BindingMouseScrollUp'/>");
    EXPECT_EQ(input.FormatAxisText(mouseAxis(plat::GUID_XAxis, false)), L"<img src='BindingMouseAxisLeft'/>");

    // The shipped wheel binding (its own sensitivity and ids) is shown as one gesture.
    EXPECT_TRUE(shows(input.FormatBindingText(L"GUIScroll", 0, false), L"<img src='BindingMouseZ'/>"));
    RV3InputCallbackBinding walk;
    for (uint32_t code : {87u, 65u, 83u, 68u})
        walk.axes.insert(RV3InputAxis(key(code, false), 2.0f, code));
    input.AddBinding(L"Walk", walk);
    EXPECT_TRUE(shows(input.FormatBindingText(L"Walk", 0, false), L"<img src='BindingWASD'/>"));
}

// Every binding of the program's controls file shows its inputs, as the tooltips and the
// key hints give them: each picture its text names is a sprite type of the data set (read
// by the program's own entity step), never the missing picture's, and no input is unknown.
// Every key the game has a picture for has its sprite too, so a rebound key shows as well.
TEST_F(app_start, EveryBindingShowsPicturesTheDataSetHas) {
    KVApp& app = Start();
    EntityLoadItem definitions(&app, L"*.xnt");
    while (!definitions.IsDone()) definitions.Step(nullptr);
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    const std::function<void(const RV3XMLTree&, std::vector<std::wstring>&, std::wstring&)> collect =
        [&](const RV3XMLTree& tree, std::vector<std::wstring>& images, std::wstring& text) {
            if (tree.GetName() == L"img")
                if (const RV3XMLDataAny* source = tree.FindAttribute(L"src")) images.emplace_back(source->GetString().Get());
            for (const RV3XMLElement* child : tree.GetChildren()) {
                if (const RV3XMLTree* element = child->AsTree())
                    collect(*element, images, text);
                else if (const auto* data = dynamic_cast<const RV3XMLDataAny*>(child))
                    text += data->GetString().Get();
            }
        };
    const auto check = [&](const std::wstring& markup, const std::string& what) {
        RV3XMLTree tree;
        RV3XMLElement::Parse(tree, markup);
        std::vector<std::wstring> images;
        std::wstring text;
        collect(tree, images, text);
        EXPECT_TRUE(!images.empty() || text.find_first_not_of(L" ") != std::wstring::npos) << what << ": nothing shown";
        EXPECT_EQ(text.find(L"Unknown"), std::wstring::npos) << what << ": " << ToUTF8(markup);
        for (const std::wstring& image : images)
            EXPECT_NE(entities.FindEntityType("guisprite", ToUTF8(image), kRV3ClassGSPR), nullptr)
                << what << ": no picture " << ToUTF8(image);
    };
    RV3InputManager& input = app.GetInputManager();
    ASSERT_GT(input.GetBindings().size(), 100u) << "the program's controls file";
    std::map<std::wstring, uint32_t> seen;
    for (const auto& [name, binding] : input.GetBindings()) {
        const uint32_t index = seen[name]++;
        check(input.FormatBindingText(name, index, false), ToUTF8(name) + " " + std::to_string(index));
    }
    for (uint32_t code = 0; code < 256; ++code) {
        const std::wstring text = input.FormatButtonText(RV3InputButton{RV3KeyboardDeviceId, code, 1, false});
        if (text.find(L"<img") != std::wstring::npos) check(text, "key " + std::to_string(code));
    }
}

TEST_F(app_start, ResetDeviceResetsTheDisplayAndFlushesTheEntityTypes) {
    KVApp& app = Start();
    gfx9::Device* device = app.GetDisplay()->GetDevice();
    ASSERT_NE(device, nullptr);
    app.ResetDevice();
    EXPECT_NE(app.GetDisplay()->GetDevice(), nullptr);
    EXPECT_EQ(device->TestCooperativeLevel(), gfx9::D3D_OK);
}

TEST_F(app_start, TimeControlsToggleAndStep) {
    KVApp& app = StartSystems();
    EXPECT_EQ(app.ToggleSlowTime(), KVApp::kTimeSlow);
    EXPECT_EQ(app.ToggleSlowTime(), KVApp::kTimeNormal);
    app.SetTimeMode(KVApp::kTimeFast);
    EXPECT_EQ(app.TogglePause(), KVApp::kTimePaused);
    EXPECT_EQ(app.ToggleSlowTime(), KVApp::kTimeSlow);
    app.StepTime();
    EXPECT_EQ(app.GetTimeMode(), KVApp::kTimePaused);
    EXPECT_TRUE(app.GetSingleStep());
    EXPECT_EQ(app.TogglePause(), KVApp::kTimeNormal);
}

}  // namespace
