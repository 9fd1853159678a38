/*
 * Starts the game program, serves it while it runs and shuts it down. InitSystems must come first:
 * it makes the file manager, the mounts, the expression manager and the settings that Initialize
 * reads when it builds the display, the other managers, the game and the AI plan manager. A step
 * that fails raises an exception, and the destructor copes with an application built only halfway
 * by checking what exists. The helpers above the class methods read data files, hold the tables of
 * archives and shader constants, and search the window tree. Sound is left to items on a load
 * queue, which look the designer up when they run.
 */
#include "game/app/KVApp.h"

#include "game/KVLanguageModule.h"

#include <exception>
#include <sstream>
#include <typeinfo>
#include <utility>

#include "base/RV3FourCC.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/app/KVEntityClasses.h"
#include "game/app/KVMainLoop.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/audio/KVSoundLoadItems.h"
#include "game/camera/CameraLogic.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scripts/KVScriptCommands.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/scenes/KVInterfaceEvents.h"
#include "game/session/KVGame.h"
#include "game/session/KVLoadQueue.h"
#include "platform/DebugOutput.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3ArchiveSystem.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Not owned, and neither the constructor nor the destructor of KVApp touches it: whoever makes the
// application sets it and takes it back through SetTheApp.
KVApp* gTheApp = nullptr;

// A data file of the program's folders read as a tree through the file manager, which refuses a
// link that leads outside them; a fault in its markup names the file, as LoadFile's do.
void LoadDataTree(RV3App& app, const std::wstring& path, RV3XMLTree& tree) {
    RV3FileManager* files = app.GetFileManager();
    if (!files) RV3_THROW(RV3Exception, L"The file '" + path + L"' cannot be read without the game's folders.", "KVApp");
    // The whole file is taken into memory outside the try, so an error in reading it keeps its own
    // text and only an error in parsing gets the prefix below.
    std::istringstream bytes(files->ReadNamedFile(path));
    try {
        tree.Load(bytes);
    } catch (const RV3Exception& error) {
        RV3_THROW(RV3Exception, L"Error in file '" + path + L"': " + error.WideMessage(), "KVApp");
    }
}

struct ArchiveMount {
    const wchar_t* path;
    // Handed to Mount with the archive as its identifier.
    uint32_t       id;
};

// Mounted in this order, each only when its file is there.
const ArchiveMount kArchiveMounts[] = {
    {L"resources\\entities\\entities.arc", RV3MakeFourCC("ENTS")},
    {L"resources\\data.rva", RV3MakeFourCC("DATA")},
    {L"resources\\sounds.rva", RV3MakeFourCC("SNDS")},
    {L"resources\\images.rva", RV3MakeFourCC("IMAG")},
    {L"resources\\shaders.rva", RV3MakeFourCC("SHDR")},
};

struct ShaderConstant {
    const char* name;
    // One of the three RV3ShaderParam kinds named below.
    int32_t     type;
};

constexpr int32_t kVector = RV3ShaderParam::kVector;
constexpr int32_t kMatrix = RV3ShaderParam::kMatrix;
constexpr int32_t kTexture = RV3ShaderParam::kTexture;

// In index order from KVApp::kFirstShaderParamIndex.
constexpr ShaderConstant kShaderConstants[KVApp::kShaderParamCount] = {
    {"AmbientLightMod", kVector}, {"LineColour", kVector},       {"PortraitSlot", kVector},
    {"UnitColour", kVector},      {"ShieldOffset", kVector},     {"ShieldUVScale", kVector},
    {"ShieldTexture", kTexture},  {"ShieldBumpTexture", kTexture}, {"FaceTexture", kTexture},
    {"UnitDirt", kVector},        {"CropLevel", kVector},        {"ForestTint", kVector},
    {"ForestTintWeight", kVector}, {"ForestOffset", kVector},    {"BurnAxes", kVector},
    {"BurnOffset", kVector},      {"FadeDist", kVector},         {"FogBlend", kVector},
    {"WinterBlend", kVector},     {"OverlayMat", kMatrix},       {"OverlayProj", kVector},
    {"ObjAmbient", kVector},
};

// Shared buffer sizes in bytes; the lowest detail settings take the small pair.
constexpr uint32_t kSharedVertexBytes = 40'000'000;
// In bytes, while CreateSharedIB is given a count: 3,000,000 / 2 = 1,500,000 indexes, or 750,000
// for the small size.
constexpr uint32_t kSharedIndexBytes = 3'000'000;
constexpr uint32_t kSmallSharedVertexBytes = 20'000'000;
constexpr uint32_t kSmallSharedIndexBytes = 1'500'000;
// The shared index buffer holds 16-bit indexes.
constexpr uint32_t kIndexBytes = 2;
// Position plus one texture coordinate set (D3DFVF_XYZ | D3DFVF_TEX1).
constexpr uint32_t kPositionTexFVF = 258;
// A number of vertices, unlike the byte sizes above. Three position floats and two texture floats
// make 20 bytes, so this comes to 2,500,000 bytes.
constexpr uint32_t kPositionTexVertices = 125'000;

// Being noreturn, it lets a caller go on after a failed check without an else branch.
[[noreturn]] void Fail(const char* message) { RV3_THROW(RV3Exception, std::string(message), "KVApp"); }

// Depth first, each child's subtree before its next sibling.
bool HoldsTitleScene(const RV3GUIWindowHierarchy& window) {
    // Only descendants are tested, not the window passed in. The cast also accepts classes derived
    // from KVTitleSceneWindow, and the first match ends the search.
    for (const auto& child : window.GetChildren()) {
        if (dynamic_cast<const KVTitleSceneWindow*>(child.get())) return true;
        if (HoldsTitleScene(*child)) return true;
    }
    return false;
}

}  // namespace

KVApp* TheApp() { return gTheApp; }

void SetTheApp(KVApp* app) { gTheApp = app; }

// The engine base is complete before this body runs, so its script manager can already take the
// commands.
KVApp::KVApp(void* instanceHandle) : RV3App(instanceHandle) { RegisterScriptCommands(GetScriptManager()); }

KVApp::~KVApp() {
    // Without a file manager InitSystems did not get far enough to read any settings, and there is
    // nothing to write back.
    if (GetFileManager()) {
        try {
            // An exception leaving a destructor would end the program, so a failed save is only
            // reported to the debug output and the teardown goes on.
            m_settings.SaveKeepingGraphicsPresets(*this);
        } catch (const std::exception& error) {
            plat::DebugOutput(L"Could not write the settings: " + ToWide(error.what()) + L"\n");
        }
    }
    // The designer was made over m_settings and this application. Members and engine base are
    // destroyed after this body, so both are still there while it goes.
    m_soundDesigner.reset();
    // Null when the start failed before the manager was made or while it was being initialized.
    if (m_aiPlanManager) m_aiPlanManager->CleanUp();
    m_aiPlanManager.reset();
    m_stepTimeHandle.Unregister();
    m_pauseTimeHandle.Unregister();
    m_slowTimeHandle.Unregister();
}

void KVApp::InitSystems() {
    // Filled in before the file manager is made, which receives a pointer to these texts.
    RV3AppStrings& strings = GetStrings();
    strings.title = L"Kestrion: The Bronze Shores";
    strings.company = L"Kestrion";
    strings.language = L"English";
    strings.product = L"Kestrion";

    AdoptFileManager(std::make_unique<RV3FileManager>(&strings));
    if (GetFileManager()->Initialize() != 1) Fail("Could not initialize file manager.");
    // The plain disk comes first because MountArchives asks the file manager for it.
    GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));

    LoadLanguages(std::string(), KVGameLanguageModules());
    MountArchives();

    // Initialized while still held locally: on failure it is deleted here and the application does
    // not come to hold it.
    auto expressions = std::make_unique<RV3ExpressionManager>();
    if (!expressions->Initialize(this)) Fail("Could not initialize expression manager.");
    AdoptExpressionManager(std::move(expressions));

    LoadSettings(m_settings);
}

void KVApp::MountArchives() {
    // Requires the disk mount from InitSystems; every archive is opened through this same file
    // system.
    auto* disk = GetFileManager()->GetFileSystem<RV3Win32FileSystem>();
    for (const ArchiveMount& archive : kArchiveMounts) {
        // A missing archive is skipped without an error and the later ones are still mounted.
        if (!disk->Exists(archive.path)) continue;
        GetFileManager()->Mount(std::make_unique<RV3ArchiveSystem>(disk, std::wstring(), ToUTF8(archive.path)),
                                archive.id);
    }
}

KVSettingsFileException::~KVSettingsFileException() = default;

void KVApp::LoadSettings(KVSettings& settings) {
    bool read = false;
    try {
        read = settings.ReadFile(*this);
    } catch (const RV3Exception& error) {
        // Raised as a type of its own so that a caller can tell an unreadable settings file from
        // other start failures.
        RV3_THROW(KVSettingsFileException,
                  "Error loading settings file:" + ToUTF8(KVSettings::FilePath(*this)) + "\n" + error.what(), "KVApp");
    }
    if (!read) {
        // No settings were read, which is no error: the values are worked out from the machine.
        settings.AutoDetect(*this);
        return;
    }
    GetInputManager().SetDoubleClickTime(settings.msecDoubleClick);
}

bool KVApp::Initialize() {
    // Checked before anything is built, since the display, resource and shader steps below take
    // their values from these settings.
    if (!m_settings.Verify(*this)) Fail("Could not verify settings.");
    // The order matters: the display brings the device, and the entity manager has to exist before
    // RegisterEntityClasses, which otherwise returns false.
    CreateDisplay();
    CreateResourceManager();
    CreateShaderManager();
    CreateSoundManager();
    GetFontManager().LoadRegistry("resources\\fonts\\fontregistry.xnt");
    KVEntityCommandType::LoadErrorTexts(this);
    CreateEntityManager();
    RegisterEntityClasses();
    BindCursorRegistry();
    LoadKeyBindings();
    RV3App::Initialize();
    CreateGame();
    m_aiPlanManager = std::make_unique<KVAIPlanManager>(this);
    if (m_aiPlanManager->Initialize() != 1) {
        // Dropped before the throw, so the destructor does not call CleanUp on a manager that
        // failed to initialize.
        m_aiPlanManager.reset();
        Fail("Could not initialize ai target manager.");
    }
    return true;
}

void KVApp::CreateDisplay() {
    AdoptDisplay(std::make_unique<RV3Display>(this));
    if (GetDisplay()->Init() != 1) Fail("Could not initialize display object.");
    // Set before the window is created, so that it is in place when the window's first messages
    // arrive.
    GetDisplay()->SetWindowProc(WindowProc);
    GetDisplay()->CreateWindowAndDevice(m_settings.Resolution.x, m_settings.Resolution.y, m_settings.WindowPos.x,
                                        m_settings.WindowPos.y, !m_settings.Windowed);
    // Nothing of the game reads the device's record of its calls: kept, it
    // would turn every call of a long run into text and hold the newest.
    if (gfx9::Device* device = GetDevice()) {
        device->Log().SetEnabled(false);
        // Switched off first, then emptied: this discards what was recorded while the device was
        // being created.
        device->Log().Clear();
    }
}

void KVApp::CreateResourceManager() {
    AdoptResourceManager(std::make_unique<RV3ResourceManager>());
    if (GetResourceManager()->Init(this) != 1) {
        // The manager was adopted before Init, so a failed one has to be taken out again
        // explicitly.
        AdoptResourceManager(nullptr);
        Fail("Could not initialize resource manager.");
    }
    RV3ResourceManager& resources = *GetResourceManager();
    resources.LoadTextureHints("resources\\images\\texturehints.xnt");
    resources.SetTextureDetailScale(m_settings.TextureDetail);
    resources.SetHintSetting("terrainbump", m_settings.TerrainShader == KVSettings::TerrainShader::High);
    resources.SetHintSetting("buildingsbump", m_settings.CityShader == KVSettings::CityShader::High);
    // Any positive distance turns the hint on; zero or less turns it off.
    resources.SetHintSetting("unitbump", m_settings.UnitShaderLODDist > 0.0f);

    // All three must hold. Biases of -100, 10.5 and -21 choose the small buffers; a unit bias of
    // exactly 10 does not, as that comparison is strict.
    const bool lowest = m_settings.BuildingLODBias <= -100.0f && m_settings.UnitLODBias > 10.0f &&
                        m_settings.GroundCoverLODBias < -20.0f;
    resources.CreateSharedVB(lowest ? kSmallSharedVertexBytes : kSharedVertexBytes);
    resources.CreateSharedIB((lowest ? kSmallSharedIndexBytes : kSharedIndexBytes) / kIndexBytes);
    resources.CreateSharedVBForFVF(kPositionTexFVF, kPositionTexVertices);
}

void KVApp::CreateShaderManager() {
    AdoptShaderManager(std::make_unique<RV3ShaderManager>());
    if (GetShaderManager()->Init(this) != 1) {
        AdoptShaderManager(nullptr);
        Fail("Could not initialize shader manager.");
    }
    RegisterShaderParams();
    GetShaderManager()->SetPixelShaderVersion(m_settings.PixelShader.major, m_settings.PixelShader.minor);
    GetShaderManager()->SetVertexShaderVersion(m_settings.VertexShader.major, m_settings.VertexShader.minor);
}

void KVApp::CreateSoundManager() {
    AdoptSoundManager(std::make_unique<RV3SoundManager>());
    GetSoundManager()->Init(this);
    // Needs the expression manager from InitSystems.
    GetExpressionManager()->RegisterResolver("sound", GetSoundManager());
}

void KVApp::CreateEntityManager() {
    auto entities = std::make_unique<RV3EntityManager>();
    if (entities->Init(this) != 1) Fail("Could not initialize entity manager.");
    AdoptEntityManager(std::move(entities));
}

// Slots mapped before a missing name stay mapped; the error ends the start.
void KVApp::BindCursorRegistry() {
    RV3XMLTree registry;
    LoadDataTree(*this, L"resources\\data\\cursorregistry.xnt", registry);
    GetCursorManager().ReadRegistry(registry);
}

void KVApp::LoadKeyBindings() {
    const std::wstring userControls = GetFileManager()->GetUserDataFolder() + L"/controls.xml";
    // The player's file wins when it exists. Its path ends in "/controls.xml", so it can't equal
    // the default "controls.xml", and the comparison below tells the two apart.
    const std::wstring path = plat::fs::Current().Stat(ToUTF8(userControls)) ? userControls : L"controls.xml";
    RV3XMLTree tree;
    // The player's own bindings lie in the user's folder; the program's default is a data file.
    if (path == userControls)
        tree.LoadFile(path);
    else
        LoadDataTree(*this, path, tree);
    GiveBindingTexts();
    try {
        GetInputManager().LoadSettings(tree);
    } catch (const RV3Exception& error) {
        // Names the file that was chosen, so the message shows whether the player's bindings or
        // the default ones are at fault.
        RV3_THROW(RV3Exception, "Error loading controls file:" + ToUTF8(path) + "\n" + error.what(), "KVApp");
    }
}

void KVApp::CreateGame() {
    auto game = std::make_unique<KVGame>(this);
    // Kept because ownership moves to the application below while the game is still needed for
    // Initialize.
    KVGame* made = game.get();
    made->SetSettings(&m_settings);
    made->SetWorldEvents(std::make_unique<KVInterfaceEvents>(*made, *made, *made));
    // The session cannot name the camera's class: the program gives the game its controller.
    made->SetCameraLogic(std::make_unique<CameraLogic>(made, made));
    // Nor the strategy map's, which the interface draws.
    made->SetStrategyMap(std::make_unique<KVVectorMap>(this));
    // Adopted before it is initialized, so GetGame and GetScriptContext already answer during
    // Initialize.
    AdoptGame(std::move(game));
    if (made->Initialize() != 1) {
        AdoptGame(nullptr);
        Fail("Could not initialize game object.");
    }
}

void KVApp::ResetDevice() {
    if (GetDisplay()) GetDisplay()->ResetDevice();
    // A reset can come before there is a game or a terrain; the strategy map is rebuilt only when
    // both exist.
    if (KVGame* game = GetGame(); game && game->GetTerrain()) game->RebuildStrategyMap();
    RV3App::ResetDevice();
}

bool KVApp::RegisterEntityClasses() {
    if (!RV3App::RegisterEntityClasses()) return false;
    // The getter returns an interface. The cast gives null both for an absent manager and for one
    // of another class, and either case returns false.
    auto* entities = dynamic_cast<RV3EntityManager*>(GetEntityManager());
    if (!entities) return false;
    RegisterGameEntityClasses(*entities);
    return true;
}

void KVApp::RegisterShaderParams() {
    RV3ShaderManager* shaders = GetShaderManager();
    // Slot i belongs to index 39 + i: "PortraitSlot" at i = 2 is 41, and the last, "ObjAmbient" at
    // i = 21, is 60.
    for (uint32_t i = 0; i < kShaderParamCount; ++i)
        m_shaderParams[i] = RegisterShaderParam(kShaderConstants[i].name, kShaderConstants[i].type, shaders->Params());
    shaders->SetRegisteredParams(m_shaderParams.data(), kShaderParamCount);
}

// The unchecked cast relies on CreateGame, which adopts a KVGame; null stays null.
KVGame* KVApp::GetGame() const { return static_cast<KVGame*>(RV3App::GetGame()); }

KVScriptContext* KVApp::GetScriptContext() const {
    KVGame* game = GetGame();
    // The one context object is pointed at the present game on every call, so a pointer obtained
    // earlier refers to that same object.
    return game ? &m_scriptContext.Over(*game) : nullptr;
}

bool KVApp::IsTitleSceneShown() const {
    const RV3RootWindow* root = GetRootWindow();
    return root && HoldsTitleScene(*root);
}

bool KVApp::IsCutsceneRunning() {
    RV3PtrList<RV3Script>& scripts = GetScriptManager().GetScripts();
    // The search starts at the first script, and the end position means none was found.
    return GetScriptManager().FindScript(L"cutscene", scripts.Begin()) != scripts.End();
}

int32_t KVApp::ToggleSlowTime() {
    // The earlier mode is not remembered: from paused (3) a first call gives slow (1) and a second
    // gives normal (0).
    m_timeMode = m_timeMode == kTimeSlow ? kTimeNormal : kTimeSlow;
    return m_timeMode;
}

int32_t KVApp::TogglePause() {
    // Pausing during slow time and calling again ends in normal time: 1, then 3, then 0.
    m_timeMode = m_timeMode == kTimePaused ? kTimeNormal : kTimePaused;
    return m_timeMode;
}

void KVApp::StepTime() {
    // A flag and not a counter: a second call before it is cleared adds no further step.
    m_singleStep = true;
    m_timeMode = kTimePaused;
}

// The previous designer, if there is one, is deleted here; passing null leaves none.
void KVApp::SetSoundDesigner(std::unique_ptr<KVSoundDesigner> designer) { m_soundDesigner = std::move(designer); }

void KVApp::QueueSoundLoadItems(KVLoadQueue& queue) {
    // These functions capture this application, so it must outlive the queued items that hold
    // them.
    KVSoundDesignerSlot slot{[this] { return m_soundDesigner.get(); },
                             [this](std::unique_ptr<KVSoundDesigner> designer) { SetSoundDesigner(std::move(designer)); }};
    queue.AddLoadItem(std::make_unique<SoundDesignerLoadItem>(
        this, slot, [this](RV3App*) { return std::make_unique<KVSoundDesigner>(this, &m_settings); }));
    // Looked up when an item calls it, not while queueing, because the designer may not exist
    // until the first item has made it.
    const auto designer = [this] { return m_soundDesigner.get(); };
    // Queued behind the item that makes the designer, as this one and the next ask for it.
    queue.AddLoadItem(std::make_unique<SoundGroupLoadItem>(this, designer));
    queue.AddLoadItem(std::make_unique<ComposerLoadItem>(this, designer));
}
