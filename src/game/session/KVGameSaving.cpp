#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/session/KVSessionHost.h"
#include "game/quests/KVQuestManager.h"
#include "game/session/KVSessionView.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameScenario.h"
#include "game/session/KVGameText.h"
#include "game/session/ScenarioLoadItem.h"
#include "platform/DebugOutput.h"
#include "platform/SystemInfo.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

const std::wstring kSaveExtension = L".KestrionSaveGame";
constexpr uint32_t kThumbnailSize = 256;

// Game texts of saving.
constexpr uint32_t kTextDescription = 1809;
constexpr uint32_t kTextAutoSaveDue = 287;
constexpr uint32_t kTextAutoSaved = 286;
constexpr uint32_t kTextQuickSaved = 1705;
constexpr float    kAutoSaveDueSeconds = 0.1f;
constexpr float    kAutoSavedSeconds = 2.0f;
constexpr float    kQuickSavedSeconds = 3.0f;


// A game text parsed as markup, with the save name appended as "name".
std::unique_ptr<RV3XMLTree> SaveNews(std::wstring text, const std::wstring& saveName) {
    auto tree = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*tree, text);
    if (!saveName.empty()) tree->AddChild(new RV3XMLTree(L"name", new RV3XMLCData(saveName)));
    return tree;
}

}  // namespace

std::wstring KVGame::GetSaveGamePath(const std::wstring& name, bool nameIsPath) const {
    if (nameIsPath) return name;
    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    if (!files) RV3_THROW(RV3Exception, std::string("Saved games need the file manager."), "KVGame");
    return files->GetSavedGamesFolder() + L"/" + name + kSaveExtension;
}

std::wstring KVGame::BuildSaveDescription(const std::wstring& saveTime, double playSeconds) const {
    const auto whole = static_cast<int64_t>(playSeconds);
    std::wstring text = KVGameText(kTextDescription);
    ReplaceAll(text, L"%SAVETIME%", saveTime);
    ReplaceAll(text, L"%PLAYHOURS%", std::to_wstring(static_cast<int64_t>(playSeconds / 60.0 / 60.0)));
    ReplaceAll(text, L"%PLAYMINUTES%", std::to_wstring(whole / 60 % 60));
    ReplaceAll(text, L"%SCENARIO%", m_scenarioName);
    ReplaceAll(text, L"%DIFFICULTY%", GetDifficultyText(m_difficulty));
    return text;
}

// The whole file is made in memory and replaces the old one in one move:
// an error on the way leaves the slot's last save as it was.
void KVGame::SaveGame(const std::wstring& name, bool plain, bool nameIsPath) {
    RV3ProfileScope section("KVGame::SaveGame", __LINE__);
    RV3Profiler::Instance().TagFrame("SavingGame");
    // Every way of saving ends here, the player's own included: the map
    // left by a failed load must not replace a good slot.
    if (m_unsaveable) RV3_THROW(RV3Exception, KVGameText("SaveGameSkipped"), "KVGame");
    const std::wstring path = GetSaveGamePath(name, nameIsPath);
    std::ostringstream file;
    if (!plain) {
        RV3SavedGame header;
        header.ReadGameIdFromResource();
        if (m_app) header.gameName = m_app->GetStrings().title;
        header.saveName = name;
        const int64_t now = plat::UtcSecondsNow();
        const double played = m_playTime + std::fabs(static_cast<double>(now - m_sessionStart));
        header.levelName = BuildSaveDescription(ToWide(plat::FormatLocalTime(now, "%Y-%m-%d %H:%M")), played);
        if (m_app) m_app->CaptureThumbnail(header.thumbnail, kThumbnailSize, kThumbnailSize);
        header.WriteHeader(file);
    }
    RV3XMLTree scenario(L"scenario");
    MakeScenarioSerializer(*this).WriteXML(scenario);
    // Text keeps every number exact, as the binary form does: a load must
    // put the camera and every object back where they were.
    if (plain)
        scenario.WriteExactText(*file.rdbuf());
    else
        scenario.WriteFastInfoset(file);
    // A save killed mid-write leaves its temporary file, unseen in the folder; the writer of a slot
    // takes its own slot's away, and a save takes those of every other slot.
    if (!nameIsPath)
        plat::fs::RemoveStaleTemporaries(plat::fs::Current(), ToUTF8(path.substr(0, path.find_last_of(L"/\\"))));
    std::string reason;
    if (!plat::fs::WriteFileReplacing(plat::fs::Current(), ToUTF8(path), std::move(file).str(), &reason))
        RV3_THROW(RV3Exception, L"Could not open saved game file '" + path + L"'. " + ToWide(reason) + L".", "KVGame");
    m_autosaveTimer = 0.0;
}

void KVGame::LoadGame(const std::wstring& name, bool nameIsPath) {
    RV3ProfileScope section("KVGame::LoadGame", __LINE__);
    RV3Profiler::Instance().TagFrame("LoadingGame");
    ScenarioLoadItem item(m_app, GetSaveGamePath(name, nameIsPath), this);
    float progress = 0.0f;
    item.RunToEnd(&progress);
    // Each brigade took its level as it was read, before its container, links and order were: the
    // level it would work out from its whole state once the game is read is the one it goes on at.
    // One that took none (a map's brigade that the scheduler never holds) is left out of the bins.
    for (KVBrigade& brigade : m_brigades)
        if (brigade.GetSchedulerPriority() != -1) brigade.UpdateSchedulerPriority();
    // The brigades were read in as the bins' pass began, which leaves each waiting for the next
    // pass: the first frame after a load would move none. The saved game's brigades had thought
    // in the frame it was saved after, so every bin starts its pass with them.
    m_brigadeScheduler.StartPasses();
    if (m_questManager) m_questManager->MarkChanged();
    m_postLoadPending = true;
    SetPaused(true);
}

void KVGame::RequestLoad(const std::wstring& name, bool nameIsPath) { m_pendingLoad.emplace(name, nameIsPath); }

void KVGame::RunPendingLoad() {
    if (!m_pendingLoad) return;
    const auto [name, nameIsPath] = std::move(*m_pendingLoad);
    m_pendingLoad.reset();
    // The script that asked has gone on since: the failure has no script to end, so the console tells it.
    try {
        LoadGame(name, nameIsPath);
    } catch (const std::exception& error) {
        ReportToConsole(ToWide(error.what()));
    }
}

void KVGame::ReportToConsole(const std::wstring& text) {
    if (m_app)
        m_app->GetScriptManager().GetLog() << text << std::endl;
    else
        plat::DebugOutput(ToUTF8(text) + "\n");
}

void KVGame::ReportSaveFailure(const std::wstring& name, const std::wstring& error) {
    std::wstring text = KVGameText("SaveGameFailed");
    ReplaceAll(text, L"%NAME%", name);
    ReplaceAll(text, L"%ERROR%", error);
    ReportToConsole(text);
    if (KVSessionView* view = KVSessionView::Of(m_gameScene)) {
        KVSessionView::MessageLogItem line;
        line.markup = std::make_unique<RV3XMLTree>(L"p", new RV3XMLCData(text));
        view->AddLogMessage(std::move(line));
    }
}

// A save the player did not ask for at that moment must not end the game:
// a full disk or a read-only folder is reported and play goes on.
bool KVGame::SaveToSlot(std::wstring (KVSettings::*nextName)(RV3App&), uint32_t captionText, float captionSeconds) {
    if (m_unsaveable) {
        ReportToConsole(KVGameText("SaveGameSkipped"));
        return false;
    }
    std::wstring name;
    try {
        KVSettings* settings = m_settings;
        if (!settings)
            if (KVSessionHost* host = GetHost()) settings = &host->GetSettings();
        if (!settings || !m_app) RV3_THROW(RV3Exception, std::string("Saving needs the settings."), "KVGame");
        name = (settings->*nextName)(*m_app);
        SaveGame(name, false, false);
    } catch (const RV3Exception& error) {
        ReportSaveFailure(name, error.WideMessage());
        return false;
    }
    if (KVSessionView* view = KVSessionView::Of(m_gameScene))
        view->QueueCaption(*SaveNews(KVGameText(captionText), name), captionSeconds);
    return true;
}

int KVGame::QuickSave() {
    SaveToSlot(&KVSettings::NextQuickSaveName, kTextQuickSaved, kQuickSavedSeconds);
    return 0;
}

void KVGame::AutoSaveThink(float frameMs) {
    const KVSettings* settings = m_settings;
    if (!settings)
        if (KVSessionHost* host = GetHost()) settings = &host->GetSettings();
    if (!settings || settings->AutoSaveFrequencyMinutes == 0 || settings->NumAutoSaveSlots == 0) return;
    if (static_cast<int32_t>(m_gamePhase) <= 0 || m_gameTime.IsPauseLocked()) return;
    constexpr double kDue = std::numeric_limits<double>::infinity();
    if (m_autosaveTimer != kDue) {
        m_autosaveTimer += frameMs / 1000.0;
        // Compared as a whole number of seconds, as the interval is one.
        if (static_cast<uint64_t>(m_autosaveTimer) < uint64_t{settings->AutoSaveFrequencyMinutes} * 60) return;
        m_autosaveTimer = kDue;
        if (KVSessionView* view = KVSessionView::Of(m_gameScene))
            view->QueueCaption(*SaveNews(KVGameText(kTextAutoSaveDue), std::wstring()), kAutoSaveDueSeconds);
        // The save waits a frame so that the notice is drawn first.
        return;
    }
    // A failed autosave counts its interval again instead of retrying every frame.
    if (!SaveToSlot(&KVSettings::NextAutoSaveName, kTextAutoSaved, kAutoSavedSeconds)) m_autosaveTimer = 0.0;
}
