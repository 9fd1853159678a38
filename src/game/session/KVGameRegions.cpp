#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/session/KVSessionView.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/world/KVTagBase.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Game texts of a discovery: the caption, and the log line with its camera link.
constexpr uint32_t kRegionCaptionText = 415;
constexpr uint32_t kRegionLogText     = 1338;
constexpr float    kRegionCaptionSeconds = 4.0f;
constexpr int32_t  kRegionLogSound = 4;

// A game text parsed as markup, the region's name added to its element "region".
std::unique_ptr<RV3XMLTree> RegionNews(uint32_t text, const std::wstring& regionName) {
    auto tree = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*tree, KVGameText(text));
    if (RV3XMLTree* slot = tree->FindChildById(L"region", true)) slot->AddChild(new RV3XMLCData(regionName));
    return tree;
}

// Floor division: fog cells left of or above the map's origin still name
// the patch they lie in.
int32_t FloorDiv(int32_t value, int32_t divisor) {
    return value / divisor - ((value % divisor != 0 && value < 0) ? 1 : 0);
}

int32_t FloorMod(int32_t value, int32_t divisor) { return value - FloorDiv(value, divisor) * divisor; }

// Map files give the runs, so their ends may lie any distance apart.
int32_t RunLength(const KVMapRegion::FogRun& run) {
    const int64_t length = int64_t{run.lastColumn} - run.firstColumn + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX));
}

}  // namespace

void KVGame::MarkWorldPatchDirty(KVWorldPatch& patch) {
    // Patch (c, r) covers the strategy map's fog texels from (8c - 108, 8r - 56),
    // 8 by 8; the area takes 2 texels more before and 1 after on each axis.
    const int32_t x0 = 8 * static_cast<int32_t>(patch.gridX) - 108;
    const int32_t y0 = 8 * static_cast<int32_t>(patch.gridZ) - 56;
    m_fogRedrawArea[0] = std::min(m_fogRedrawArea[0], x0 - 2);
    m_fogRedrawArea[1] = std::min(m_fogRedrawArea[1], y0 - 2);
    m_fogRedrawArea[2] = std::max(m_fogRedrawArea[2], x0 + 9);
    m_fogRedrawArea[3] = std::max(m_fogRedrawArea[3], y0 + 9);
    patch.queued = true;
    m_fogRedrawQueue.push_back(&patch);
}

// A saved game's reader calls this for regions it has already marked
// discovered: they get their fog and rectangle back without news.
void KVGame::DiscoverRegion(KVMapRegion* region) {
    if (!region) return;
    if (!region->m_discovered) {
        if (KVSessionView* view = KVSessionView::Of(m_gameScene)) {
            const std::wstring name = LanguageEntryText(region->m_titleText);
            const std::unique_ptr<RV3XMLTree> caption = RegionNews(kRegionCaptionText, name);
            view->QueueCaption(*caption, kRegionCaptionSeconds);
            view->ForgetShownRegion();

            KVSessionView::MessageLogItem line;
            line.markup = RegionNews(kRegionLogText, name);
            if (RV3XMLTree* link = line.markup->FindChildById(L"gotoanchor", true)) {
                // Numbers as a wide stream writes a float by default: six significant digits.
                const RV3Vector& anchor = region->m_centre;
                link->SetAttribute(L"script", new RV3XMLCData(FormatWString(L"cameramove -move %g %g -zoom 3.0",
                                                                            static_cast<double>(anchor.x),
                                                                            static_cast<double>(anchor.y))));
            }
            line.sound = kRegionLogSound;
            line.continued = false;
            view->AddLogMessage(std::move(line));
        }
        if (m_questManager) {
            m_questManager->NotifyDiscoverSubTasks(region->m_name);
            for (KVQuestObjective* objective : region->m_objectives) {
                if (!objective->IsDiscovered()) m_questManager->PostDiscoveredMessage(*objective, nullptr);
                objective->Start();
            }
        }
    }
    region->m_discovered = true;
    if (!m_tuning.fogOfWar) return;

    constexpr int32_t kCells = static_cast<int32_t>(KVWorldPatch::kFogCellsPerSide);
    KVWorldPatch* patch = nullptr;
    int32_t patchX = 0, patchZ = 0;
    for (const KVMapRegion::FogRun& run : region->m_fogRuns) {
        const int32_t x = FloorDiv(run.firstColumn, kCells), z = FloorDiv(run.row, kCells);
        if (!patch || x != patchX || z != patchZ) {
            patch = (x < 0 || z < 0) ? nullptr : GetWorldPatch(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
            patchX = x;
            patchZ = z;
        }
        if (patch)
            patch->ClearUnexploredRun(static_cast<uint32_t>(FloorMod(run.row, kCells)),
                                      static_cast<uint32_t>(FloorMod(run.firstColumn, kCells)),
                                      RunLength(run));
    }
    const RV3StaticPoly& outline = region->m_outline;
    for (uint32_t i = 0; i < outline.GetCount(); ++i) {
        const RV3Vector& point = outline.GetPoints()[i];
        m_discoveredArea.left = std::min(m_discoveredArea.left, point.x);
        m_discoveredArea.top = std::min(m_discoveredArea.top, point.y);
        m_discoveredArea.right = std::max(m_discoveredArea.right, point.x);
        m_discoveredArea.bottom = std::max(m_discoveredArea.bottom, point.y);
    }
}

void KVGame::ShowTip(int32_t topic) {
    if (topic < 0 || static_cast<std::size_t>(topic) >= KVTipManager::kTopicCount) return;
    m_tipManager.ShowTip(static_cast<std::size_t>(topic), m_gameScene);
}

void KVGame::DismissTag(KVTagBase& tag) { tag.Dismiss(); }

void KVGame::AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category, int32_t flags) {
    KVSessionView* view = KVSessionView::Of(m_gameScene);
    if (!view || !markup) return;
    KVSessionView::MessageLogItem line;
    line.markup = std::move(markup);
    line.sound = category;
    line.continued = flags != 0;
    view->AddLogMessage(std::move(line));
}
