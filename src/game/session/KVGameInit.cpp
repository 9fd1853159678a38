#include <memory>
#include <optional>
#include <string>

#include "base/RV3FourCC.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/session/KVSessionHost.h"
#include "game/session/EntityLoadItem.h"
#include "game/session/GlobalsLoadItem.h"
#include "game/session/KVGame.h"
#include "game/session/KVLoadQueue.h"
#include "game/session/MapLoadItem.h"
#include "game/session/OggConvertLoadItem.h"
#include "game/session/ScenarioLoadItem.h"
#include "game/session/TextureLoadItem.h"
#include "game/session/UnitModeLoadItem.h"
#include "game/session/VectorMapLoadItem.h"
#include "platform/DebugOutput.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

// The scheduler's bins: levels 0 and 1 count frames, 2 to 4 seconds.
constexpr uint32_t kFrameBinPeriods[] = {1, 3};
constexpr float    kTimeBinPeriods[] = {0.1f, 0.5f, 1.0f};

const char* const kStartupEntityFiles[] = {
    "resources\\entities\\gui\\scenes\\loading scene.xnt",
    "resources\\entities\\gui\\gui elements\\cursor.xnt",
};

constexpr uint32_t kLoadingSceneClass = RV3MakeId("LOAD");

// The campaign's forms, most preferred first. The compressed forms are not
// among them: the XML reader refuses gzip, so such a file could only end
// the start.
const wchar_t* const kCampaignFiles[] = {
    L"resources\\entities\\campaigns\\corvane.fi",
};
const wchar_t* const kCampaignFallback = L"resources\\entities\\campaigns\\corvane.xml";

bool FileExists(const std::wstring& path) { return plat::fs::Current().Exists(ToUTF8(path)); }

// Whether a mounted file system holds the file; none is mounted under the
// reference's id counts as no.
bool HasFile(RV3App& app, RV3FileReference reference) {
    RV3FileManager* files = app.GetFileManager();
    if (!files) return false;
    try {
        return files->FindFile(reference, false);
    } catch (const RV3Exception&) {
        return false;
    }
}

}  // namespace

std::wstring KVGame::ChooseScenarioFile() const {
    if (std::optional<std::wstring> saved = CommandLineSavedGame()) return *saved;
    const KVSessionHost* host = GetHost();
    if (host && host->GetArguments().size() >= 2) return host->GetArguments().back();
    for (const wchar_t* candidate : kCampaignFiles)
        if (FileExists(candidate)) return candidate;
    return kCampaignFallback;
}

std::optional<std::wstring> KVGame::CommandLineSavedGame() const {
    const KVSessionHost* host = GetHost();
    if (!host || host->GetArguments().size() < 2) return std::nullopt;
    // Without a saves folder the name can only be a scenario's.
    try {
        std::wstring saved = GetSaveGamePath(host->GetArguments().back(), false);
        if (FileExists(saved)) return saved;
    } catch (const RV3Exception&) {
    }
    return std::nullopt;
}

void KVGame::DefineSchedulerBins() {
    int32_t level = 0;
    for (uint32_t period : kFrameBinPeriods) m_brigadeScheduler.SetFrameBin(level++, period);
    for (float period : kTimeBinPeriods) m_brigadeScheduler.SetTimeBin(level++, period);
}

// The globals are read after every entity file (they name entity types)
// and before the maps, which use them.
void KVGame::QueueLoadItems(KVLoadQueue& screen, const std::wstring& scenarioFile) {
    RV3App* app = m_app;
    screen.AddLoadItem(std::make_unique<OggConvertLoadItem>(app, "*.ogg"));
    if (KVSessionHost* host = GetHost()) host->QueueSoundLoadItems(screen);
    auto definitions = std::make_unique<EntityLoadItem>(app, L"*.xnt");
    for (const char* file : kStartupEntityFiles) definitions->LeaveOut(ToWide(file));
    screen.AddLoadItem(std::move(definitions));
    screen.AddLoadItem(std::make_unique<EntityLoadItem>(app, L"*.ent"));
    screen.AddLoadItem(std::make_unique<GlobalsLoadItem>(app));
    screen.AddLoadItem(std::make_unique<VectorMapLoadItem>(app, KVSessionStrategyMap::kDefaultFile));
    screen.AddLoadItem(std::make_unique<MapLoadItem>(app));
    screen.AddLoadItem(std::make_unique<ScenarioLoadItem>(app, scenarioFile));
    screen.AddLoadItem(std::make_unique<TextureLoadItem>(app));
    screen.AddLoadItem(std::make_unique<UnitModeLoadItem>(app));
}

// The project's data set does not carry the entities archive or the loading
// screen's definition yet; without them the game starts with no loading
// screen (and so no load steps), as it did before the screen existed,
// instead of failing the start.
int KVGame::Initialize() {
    RV3Game::Initialize();
    auto* entities = dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager());
    if (entities)
        for (const char* file : kStartupEntityFiles) {
            // From the entities archive, or without one from the data folders.
            RV3FileReference reference(file, kRV3EntitiesFileSystemId);
            RV3FileReference loose(file);
            if (HasFile(*m_app, reference))
                entities->LoadEntityFile(reference);
            else if (HasFile(*m_app, loose))
                entities->LoadEntityFile(loose);
        }
    MakePathRegionGraph();
    LoadGroundCover();
    DefineSchedulerBins();
    m_tipManager.LoadTips();

    std::unique_ptr<RV3EntityBase> made;
    if (entities && entities->FindType("KVLoadingScene", "KVLoadingScene", kRV3UnknownKindTag))
        made = entities->CreateEntity("KVLoadingScene", "KVLoadingScene", kLoadingSceneClass);
    else
        plat::DebugOutput("No loading screen is defined: the game starts without one.\n");
    if (made) {
        auto* screen = dynamic_cast<RV3EntityGUIScene*>(made.get());
        auto* queue = dynamic_cast<KVLoadQueue*>(made.get());
        if (!screen || !queue) return 0;
        made.release();
        std::unique_ptr<RV3EntityGUIScene> owned(screen);
        queue->SetNextScene("KVGameScene", "KVGameScene");
        QueueLoadItems(*queue, ChooseScenarioFile());
        RV3RootWindow* root = m_app->GetRootWindow();
        owned->SetSize(root->GetWidth() / root->GetHeight(), 1.0f);
        root->AddChild(std::move(owned), std::string(), 0.0f);
    }

    RV3EntityGUIPageLayout::SetDefaultAnchorCallback(
        [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& click) { OnAnchorClicked(click); });
    m_anchorHandlerInstalled = true;
    m_autosaveTimer = 0.0;
    return 1;
}
