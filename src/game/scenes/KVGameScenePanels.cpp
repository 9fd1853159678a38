// The HUD's panels for the selection, the portraits' share of the
// highlight, the region and season texts, the text size and the pause pulse.

#include <algorithm>
#include <cmath>

#include "game/KVLanguageModule.h"
#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/map/KVMapRegion.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageEntry.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

// The first of the pair naming the season text, by quarter of the year:
// winter, spring, summer, fall.
constexpr uint32_t kSeasonKeys[4] = {1833, 1831, 1832, 1827};
// The second, by third of the quarter: early, middle, late.
constexpr uint32_t kPartKeys[3] = {1828, 1830, 1829};
// The last third starts at 0.668 of the quarter.
constexpr float kThirdOfQuarter = 0.334f;
// Farm rates are shown at this factor.
constexpr float kFarmRateFactor = 5.0f;
constexpr int32_t kSeasonSound = 4;

// The message of a month of the year, with its farm rate (a pointer into the
// tuning) and whether its share of the fall's rate is shown.
struct SeasonMessage {
    int32_t month;
    uint32_t text;
    float KVTuning::*rate;  // null: no rates
    bool    share;          // false: the fall shows "100"
};
constexpr SeasonMessage kSeasonMessages[] = {
    {11, 1341, nullptr, false},
    {0, 1343, &KVTuning::winterFarmRate, true},
    {3, 1342, &KVTuning::springFarmRate, true},
    {6, 1340, &KVTuning::summerFarmRate, true},
    {9, 1339, &KVTuning::fallFarmRate, false},
};

constexpr const char* kHiddenWhenEmpty[] = {"DetailsTitle", "NearRightPillar", "MidRightPillar"};
constexpr const char* kIconGroups[] = {"GUIIcons", "GUIPortraitIcons", "GUITitleIcons"};

void AddTextUnder(RV3XMLTree& tree, const std::wstring& id, const std::wstring& text) {
    if (RV3XMLTree* target = tree.FindChildById(id, true)) target->AddChild(new RV3XMLCData(text));
}

// What a season message shows for a figure that is none: a share of a fall
// that yields nothing, or a rate past any count (rounding either would give
// the integer type's least value).
constexpr const wchar_t* kNoFigure = L"\u2013";

// A figure of a season message, rounded to a whole number.
std::wstring RoundedFigure(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e9) return kNoFigure;
    return std::to_wstring(std::lround(value));
}

void Hide(RV3EntityGUIWindow* window) {
    if (window) window->SetVisible(false);
}

// The object whose panel and command grid the HUD shows: a city for the brigades selected
// inside it, so that its portrait row stays in view and its troop orders (disband, change home,
// load and unload food) go to them; else the first selected object.
KVCmdObject* PanelObjectOf(KVSelection& selection) {
    KVCmdObject* primary = selection.GetPrimarySelection(0);
    if (!primary) return nullptr;
    const KVCmdObject::Ref common = KVCmdObject::GetCommonContainer(selection.GetEntries());
    return common.IsValid() && common->IsKindOf(KVWorldObject::kTypeCity) ? common.Get() : primary;
}

}  // namespace

void KVEntityGameScene::UpdateGUI() {
    KVEntityWorldScene& world = *this;
    world.panelsWanted |= 7;
    world.panelFlags = world.panelsAvailable & world.panelsWanted;
    const KVGame* game = GetSession();
    KVCmdObject* primary = game ? PanelObjectOf(Controls()->GetSelection()) : nullptr;
    if (primary) {
        if (primary->GetID() != panelObjectId) {
            panelObjectId = primary->GetID();
            portraitScroll = portraitScrollTarget = 0.0f;
        }
        KVSelectionPanel::panelFlags = world.panelFlags;
        sceneWindow = this;
        primary->FillSidePanel(*this);
    } else {
        panelObjectId = 0;
        world.panelsWanted &= ~static_cast<uint32_t>(kPanelDetails | kPanelCommands);
        world.panelFlags &= world.panelsWanted;
        KVSelectionPanel::panelFlags = world.panelFlags;
        portraitScroll = portraitScrollTarget = 0.0f;
        if (RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false)) {
            for (const char* name : kHiddenWhenEmpty) Hide(items->FindChild(name, kRV3ClassUNKN, false));
            for (const char* name : kIconGroups)
                if (RV3EntityGUIWindow* icons = items->FindChild(name, kRV3ClassUNKN, false)) {
                    icons->SetVisible(false);
                    icons->SetDisabled(true);
                }
        }
        Hide(scrollUpButton);
        Hide(scrollDownButton);
        for (RV3EntityGUIWindow* button : controlButtons) Hide(button);
        HideInfoPanels();
        Hide(largePortrait);
        for (const PortraitSlot& slot : portraitSlots) Hide(slot.window);
        for (RV3EntityGUIPageLayout* text : unitTexts) Hide(text);
    }
    KVEntityWorldScene::UpdateGUI();
}

void KVEntityGameScene::DoHighlight() {
    RV3ProfileScope section("KVEntityGameScene::DoHighlight", __LINE__);
    const KVGame* game = GetSession();
    if (!game) return;
    KVSelection& selection = Controls()->GetSelection();
    selection.ClearHighlighted(0);
    const bool boxDrag = dragMode == 0 && dragState == 2;
    if (!mouseOverWorld && !boxDrag && (KVEntityWorldScene::panelFlags & kPanelDetails) && GetApp()) {
        const RV3Vector clip = GetApp()->GetCursorManager().GetClipPosition();
        for (const PortraitSlot& slot : portraitSlots) {
            if (!slot.object.IsValid() || !slot.window || !slot.window->IsVisible() ||
                !slot.window->ContainsScreenPoint(clip))
                continue;
            auto* brigade = dynamic_cast<KVBrigade*>(slot.object.Get());
            if (brigade && brigade->IsGrouped(0)) {
                int walked = 0;
                for (KVBrigade* member = brigade; member && walked < KVBrigade::kMaxGroupWalk;
                     member = member->GetFollower(0), ++walked) {
                    KVCmdObject::Ref ref;
                    member->GetTrackedSelf(ref);
                    selection.Highlight(ref, true);
                }
            } else {
                selection.Highlight(slot.object, false);
            }
            return;
        }
    }
    KVEntityWorldScene::DoHighlight();
}

void KVEntityGameScene::UpdateRegionName() {
    const KVGame* game = GetSession();
    if (!game) return;
    float centre[2] = {0.0f, 0.0f};
    GetViewCentreMapPos(centre);
    regionTimer += game->GetGameTime().GetRealFrameTime() / 1000.0f;
    if (!(regionTimer > 1.0f)) return;
    KVMapRegion* region = game->FindMapRegionAt(RV3Vector(centre[0], centre[1]));
    if (region != GetLastRegion()) {
        RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
        auto* page = items ? dynamic_cast<RV3EntityGUIPageLayout*>(items->FindChild("MapRegion", kRV3ClassGPLO, false))
                           : nullptr;
        if (page) {
            RV3XMLTree& root = page->GetPageTexture().GetXML();
            root.Clear();
            if (region && region->m_discovered && region->m_titleText && !region->m_titleText->text.empty())
                root.AddChild(new RV3XMLCData(region->m_titleText->text));
            page->InvalidateLayout();
        }
        SetLastRegion(region);
    }
    regionTimer = 0.0f;
}

void KVEntityGameScene::UpdateSeasonText() {
    const KVGame* game = GetSession();
    if (!game) return;
    const float day = game->GetGameTime().GetDay();
    const float year = game->GetTuning().daysInYear;
    const float quarter = year * 0.25f;
    const float inYear = std::fmod(day, year);
    const int season = std::clamp(static_cast<int>(std::floor(inYear / quarter)), 0, 3);
    const int third = std::clamp(static_cast<int>(std::floor(std::fmod(inYear / quarter, 1.0f) / kThirdOfQuarter)), 0, 2);
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const auto index = static_cast<int32_t>(texts.GetPairIndex(kSeasonKeys[season], kPartKeys[third]));
    if (index != seasonTextIndex) {
        if (auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("SeasonText", kRV3ClassGPLO, true))) {
            RV3XMLTree markup;
            auto paragraph = std::make_unique<RV3XMLTree>(L"p");
            paragraph->SetAttribute(L"align", new RV3XMLCData(L"center"));
            paragraph->AddChild(new RV3XMLCData(texts.GetString(static_cast<uint32_t>(index))->text));
            markup.AddChild(paragraph.release());
            page->SetXML(markup, true);
        }
        seasonTextIndex = index;
    }

    const auto month = static_cast<uint32_t>(std::floor(day / (year / 12.0f)));
    if (month == game->GetSeasonPart()) return;
    Controls()->SetSeasonPart(month);
    const auto inYearMonth = static_cast<int32_t>(month % 12);
    for (const SeasonMessage& message : kSeasonMessages) {
        if (message.month != inYearMonth) continue;
        auto markup = std::make_unique<RV3XMLTree>();
        markup->LoadTextFromMemory(ToUTF8(texts.GetString(message.text)->text));
        if (message.rate) {
            const KVTuning& tuning = game->GetTuning();
            const float rate = tuning.*message.rate;
            AddTextUnder(*markup, L"rate", RoundedFigure(kFarmRateFactor * rate));
            // A fall that yields nothing has no share to be of.
            const bool fallYields = tuning.fallFarmRate > 0.0f;
            AddTextUnder(*markup, L"ratepercent",
                         !message.share ? std::wstring(L"100")
                         : fallYields   ? RoundedFigure(100.0f * rate / tuning.fallFarmRate)
                                        : std::wstring(kNoFigure));
        }
        MessageLogItem item;
        item.markup = std::move(markup);
        item.sound = kSeasonSound;
        AddLogMessage(std::move(item));
    }
}

void KVEntityGameScene::ApplyFontScale() {
    const KVGame* game = GetSession();
    const float scale = game && game->GetSettings() ? game->GetSettings()->GUIFontScale : 1.0f;
    if (scale == appliedFontScale) return;
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    RV3EntityGUIWindow* pages[] = {items ? items->FindChild("QuestTracker", kRV3ClassGPLO, false) : nullptr,
                                   FindChild("MessageLog", kRV3ClassGPLO, true),
                                   FindChild("Tooltip", kRV3ClassGPLO, false)};
    bool all = true;
    for (RV3EntityGUIWindow* window : pages) {
        auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(window);
        if (!page) {
            all = false;
            continue;
        }
        const RV3EntityGUIPageLayoutType* type = page->GetPageType();
        const RV3ExpressionNode* em = type ? type->GetEmSize() : nullptr;
        page->SetEmSize((em ? em->Evaluate(page, nullptr) : 0.0f) * scale);
    }
    // A page made later is scaled on its first frame, not only once the player's text size changes.
    if (all) appliedFontScale = scale;
}
