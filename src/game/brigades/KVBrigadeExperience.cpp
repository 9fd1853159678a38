// Experience: the player's brigades gain it from the defeats of brigades they damaged, rise a level
// for each threshold of the globals' table they pass, and are told so in the message log.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/world/KVTuning.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr uint32_t kXpLevelUpNotice     = 1365;
constexpr uint32_t kXpNoticeUnit        = 1352;
constexpr uint32_t kXpNoticeGroup       = 1355;
constexpr int32_t  kXpFloatingText    = 2317;
constexpr int32_t  kXpLogLevelUp        = 3;
constexpr int32_t  kXpTipLevelUp        = 12;
constexpr float    kXpTagHeight       = 2.0f;

// Markup text of the name, as character data.
std::wstring XpEscapedMarkup(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

void KVBrigade::AddXP(float amount) {
    KVWorldContext* world = GetWorld();
    const std::vector<float>& thresholds = KVTuning::Of(world).xpLevels;
    if (m_condition.level < 0 || static_cast<size_t>(m_condition.level) >= thresholds.size()) return;
    if (!world || GetFactionIndex() != world->Factions().GetPlayerFactionIndex()) return;

    // Every level whose threshold the new total reaches is taken, so that an award passing two
    // thresholds raises two levels and a total left at a threshold catches up.
    const float total = m_condition.xp + amount;
    int32_t level = m_condition.level;
    while (static_cast<size_t>(level) < thresholds.size() && total >= thresholds[static_cast<size_t>(level)]) ++level;

    // The texts are looked up before anything changes: a missing one loses no award.
    std::unique_ptr<RV3XMLTree> notice;
    if (level > m_condition.level) {
        const RV3Language& texts = GetLanguage(kLanguageKV);
        notice = std::make_unique<RV3XMLTree>();
        RV3XMLElement::Parse(*notice, LanguageEntryText(texts.GetString(
                                          texts.GetPairIndex(kXpLevelUpNotice, UsesAlternateMessageText() ? kXpNoticeGroup : kXpNoticeUnit))));
        if (RV3XMLTree* title = notice->FindChildById(L"title", true)) title->AddChild(new RV3XMLCData(GetDisplayName()));
        if (RV3XMLTree* anchor = notice->FindChildById(L"gotoanchor", true))
            anchor->SetAttribute(L"gotopos", new RV3XMLCData(FormatWString(L"%g, %g", static_cast<double>(m_centre.x),
                                                                           static_cast<double>(m_centre.y))));
        if (RV3XMLTree* link = notice->FindChildById(L"leveluplink", true))
            link->SetAttribute(L"script", new RV3XMLCData(FormatWString(L"levelupwindow %u", static_cast<unsigned>(GetID()))));
    }
    RV3MacroString floating;
    const bool shown = IsDiscovered();
    if (shown) {
        floating.SetStringRef(kXpFloatingText, static_cast<int32_t>(kLanguageKV));
        floating.SetArgument(L"%XP%", static_cast<int32_t>(std::lround(amount)));
        (void)floating.Expand();
    }

    KVWorldEvents* events = world->Messages().GetWorldEvents();
    if (notice) {
        const auto perLevel = static_cast<int32_t>(world->Rules().GetTuning().skillPointsPerLevel);
        m_condition.skillpoints += perLevel * (level - m_condition.level);
        m_condition.level = level;
        if (events) {
            events->AddLogMessage(std::move(notice), kXpLogLevelUp);
            events->ShowTip(kXpTipLevelUp);
        }
    }
    if (shown && events)
        events->AddFloatingTag(floating, RV3Vector3D(m_centre.y, kXpTagHeight, m_centre.x), RV3Vector3D(0.707f, 0.707f, 0.0f));
    m_condition.xp = total;
}

void KVBrigade::AwardDefeatXP(float xp) {
    std::wstring report;
    AwardDefeatXP(xp, report);
}

void KVBrigade::AwardDefeatXP(float amount, std::wstring& report) {
    float weights = 0.0f;
    for (const DamageContributor& entry : m_damageContributors) weights += entry.weight;
    // The list is taken first: a share may reach a brigade whose notice ends this one's turn.
    const std::list<DamageContributor> contributors = std::move(m_damageContributors);
    m_damageContributors.clear();
    if (!(weights > 0.0f)) return;
    std::wstring lines;
    for (const DamageContributor& entry : contributors) {
        KVBrigade* brigade = entry.brigade.Get();
        if (!brigade || !brigade->m_brigadeType) continue;
        const KVBrigadeType::BuildValues& build = brigade->m_brigadeType->GetBuildValues();
        if (brigade->GetCaptorFaction() >= 0 && !build.buildForCaptor) continue;
        if (brigade->IsHeldByAlly() || !build.earnsExperience) continue;
        const float share = amount * entry.weight / weights;
        brigade->AddXP(share);
        lines += FormatWString(L"<dd>%ls receives %d XP</dd>", XpEscapedMarkup(brigade->GetDisplayName()).c_str(),
                               static_cast<int32_t>(std::floor(share + 0.4f)));
    }
    if (!lines.empty()) report += L"<dl>" + lines + L"</dl>";
}
