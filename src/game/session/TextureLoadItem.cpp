#include "game/session/TextureLoadItem.h"

#include "game/session/KVGameText.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3TextureHint.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// The game text of the step's title.
constexpr uint32_t kTexturesTitle = 5396;

// A texture whose hint keeps it loaded for the whole session.
const RV3TextureResource* KeptTexture(const RV3Resource& resource) {
    if (resource.GetKind() != RV3ResourceTexture) return nullptr;
    const auto* texture = dynamic_cast<const RV3TextureResource*>(&resource);
    if (!texture || !texture->GetHint() || texture->GetHint()->allowCleanup) return nullptr;
    return texture;
}

}  // namespace

// The scene does not look at a step's answer and calls it again while it is
// not done: a texture that never comes back would hold the loading screen
// for ever, so it is passed over with a line saying which.
bool TextureLoadItem::Preload(RV3ResourceManager& manager, const RV3Resource& resource) {
    std::string reason = "no texture came back";
    RV3TextureResource* texture = nullptr;
    try {
        texture = manager.GetTexture(resource.GetName(), 0);
    } catch (const RV3Exception& error) {
        reason = error.what();
    }
    if (!texture) {
        plat::DebugOutput("Texture '" + resource.GetName() + "' not preloaded (" + reason + "); skipped.\n");
        return false;
    }
    texture->DecRef();
    return true;
}

int TextureLoadItem::Step(float* progress) {
    RV3ResourceManager* manager = RV3ResourceManager::Instance();
    if (m_notStarted) {
        m_startMs = plat::MsecNow();
        m_resources = manager ? &manager->GetResources() : nullptr;
        if (m_resources) m_cursor = m_resources->begin();
        m_notStarted = 0;
    }
    int answer = 1;
    if (!AtEnd()) {
        if (KeptTexture(**m_cursor) && !Preload(*manager, **m_cursor)) answer = 0;
        ++m_visited;
        ++m_cursor;
        if (progress) *progress = static_cast<float>(m_visited) / static_cast<float>(m_resources->size());
    }
    if (AtEnd()) WriteLoadTimeRow("Textures", m_startMs, plat::MsecNow());
    return answer;
}

bool TextureLoadItem::IsDone() { return m_notStarted || AtEnd(); }

std::wstring TextureLoadItem::GetStatusText() {
    return KVGameText(kTexturesTitle);
}

std::wstring TextureLoadItem::GetStatusDetail() {
    if (m_notStarted || AtEnd()) return std::wstring();
    return ToWide((*m_cursor)->GetName());
}
