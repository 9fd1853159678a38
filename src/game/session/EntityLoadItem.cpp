/*
 * Loads the entity files that match a pattern, a slice of time per call. The constructor collects
 * the files, LeaveOut takes single ones out, and Step loads from the front and removes each file
 * it has tried. A refused file does not stop the rest: the first refusal is kept and thrown once
 * no file is left.
 */
#include "game/session/EntityLoadItem.h"

#include <utility>

#include "rv3/app/RV3App.h"
#include "game/session/KVGameText.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"

namespace {

// The game text of the step's title.
constexpr uint32_t kTextEntities = 5388;
// How long one call may go on loading files.
constexpr uint32_t kSliceMs = 30;

}  // namespace

EntityLoadItem::EntityLoadItem(RV3App* app, std::wstring pattern) : LoadItem(app), m_pattern(std::move(pattern)) {
    if (RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr)
        // The folder is part of the pattern: the listing starts there and its results name it.
        files->FindFiles(L"resources\\" + m_pattern, std::wstring(), true, m_files);
    m_total = static_cast<uint32_t>(m_files.size());
}

// Belongs before the first Step: the total is set to the files still waiting, so a later call
// would make the progress fall back.
void EntityLoadItem::LeaveOut(const std::wstring& path) {
    m_files.erase(RV3FileReference(path));
    m_total = static_cast<uint32_t>(m_files.size());
}

int EntityLoadItem::Step(float* progress) {
    // Zero means not started, so the time row covers all calls and not just the last.
    if (m_startMs == 0) m_startMs = plat::MsecNow();
    auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr;
    if (!entities && !m_files.empty())
        RV3_THROW(RV3Exception, std::string("Entity files need the entity manager."), "KVLoadingScene");
    const uint32_t sliceStart = plat::MsecNow();
    int loaded = 0;
    while (!m_files.empty()) {
        try {
            entities->LoadEntityFile(*m_files.begin());
        } catch (const RV3Exception& error) {
            // The refusal names its file.
            if (m_refusal.empty()) m_refusal = error.WideMessage();
        }
        m_files.erase(m_files.begin());
        if (progress) *progress = static_cast<float>(m_total - m_files.size()) / static_cast<float>(m_total);
        ++loaded;
        // Tested after a file is loaded, so each call gets through at least one, however slow.
        if (plat::MsecNow() - sliceStart > kSliceMs) break;
    }
    plat::DebugOutput(FormatString("Num Steps Loaded: %d\n", loaded));
    if (m_files.empty()) WriteLoadTimeRow("Entities/" + ToUTF8(m_pattern), m_startMs, plat::MsecNow());
    // The exchange empties the refusal, so a further call does not throw it again.
    if (m_files.empty() && !m_refusal.empty()) RV3_THROW(RV3Exception, std::exchange(m_refusal, {}), "KVLoadingScene");
    return 1;
}

std::wstring EntityLoadItem::GetStatusText() {
    return KVGameText(kTextEntities);
}

std::wstring EntityLoadItem::GetStatusDetail() { return m_files.empty() ? std::wstring() : m_files.begin()->path; }
