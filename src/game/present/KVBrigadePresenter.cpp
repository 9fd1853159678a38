// What a brigade shows on the selection panel besides what every commandable object shows:
// the side panel (the mixed selection, the ship or group leader whose panel stands for the
// selection, a dummy's group or its own contents), its portrait slot with its status rows, and
// the skill pips of its entry rows.
#include "game/present/KVBrigadePresenter.h"

#include <algorithm>
#include <array>
#include <list>
#include <utility>

#include "game/brigades/KVBrigade.h"
#include "game/present/KVCmdObjectPresenter.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

// The panel's layout, in the interface's screen units.
constexpr float kSideListLeft = 0.41093746f;
constexpr float kSideRightPanel = 0.196875f;
constexpr float kSideFrameGap = 0.00625f;
constexpr float kStatGap = 0.0140625f;
constexpr float kTwoRowTop = 0.8625f;
constexpr float kOneRowTop = 0.925f;

const KVCmdObject* Outermost(const KVCmdObject& object) {
    const KVCmdObject* top = &object;
    for (int guard = 0; guard < KVBrigade::kMaxGroupWalk && top->GetContainer().IsValid(); ++guard)
        top = top->GetContainer().Get();
    return top;
}

RV3EntityGUIWindow* SidePanelItems(const KVSelectionPanel& panel) {
    return panel.sceneWindow ? panel.sceneWindow->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
}

RV3EntityGUIWindow* SidePanelChild(RV3EntityGUIWindow* items, const char* name) {
    return items ? items->FindChild(name, kRV3ClassUNKN, false) : nullptr;
}

float SidePanelWidth(const KVSelectionPanel& panel) {
    return panel.sceneWindow ? panel.sceneWindow->GetSize().x : 0.0f;
}

// Skill pips: cells of the 16 by 16 interface atlas in row v, of a general, of others, empty.
constexpr float kPipSize = 0.015f;
constexpr float kPipCell = 0.0605469f;
constexpr float kPipRowV = 0.2509766f;
constexpr int32_t kPipGeneral = 8;
constexpr int32_t kPipOwn = 9;
constexpr int32_t kPipEmpty = 10;
constexpr int32_t kPipCount = 5;

}  // namespace

void KVBrigadePresenter::FillSidePanel(KVBrigade& brigade, KVSelectionPanel& panel) {
    KVWorldContext* world = brigade.GetWorld();
    if (!world) return;
    const uint32_t k = world->Selection().CountSelected(KVWorldObject::kTypeBrigade);
    const uint32_t mask = SelectionRefreshMask(brigade);
    bool mixed = brigade.IsDraggingFormation();
    const KVCmdObject* top = Outermost(brigade);
    RV3EntityGUIWindow* items = SidePanelItems(panel);
    RV3EntityGUIWindow* nearPillar = SidePanelChild(items, "NearRightPillar");
    RV3EntityGUIWindow* midPillar = SidePanelChild(items, "MidRightPillar");

    if (k >= 2 && !mixed) {
        for (const KVCmdObject::Ref& entry : world->Selection().GetSelectedObjects()) {
            const KVCmdObject* object = entry.Get();
            if (!object) continue;
            if (Outermost(*object) != top) top = nullptr;
            const auto* selected = dynamic_cast<const KVBrigade*>(object);
            if (!selected || selected->GetGroupLeader(0) != &brigade) mixed = true;
        }
        if (top) mixed = false;
    }

    if (mask == KVSelectionRefresh::kRefreshAll) {
        for (RV3EntityGUIWindow* window : panel.controlButtons)
            if (window) window->SetVisible(false);
        if (nearPillar) nearPillar->SetVisible(false);
        if (midPillar) midPillar->SetVisible(false);
        panel.HideInfoPanels();
    }

    const float width = SidePanelWidth(panel);
    const float listWidth = width - kSideRightPanel - kStatGap - kSideFrameGap - kSideListLeft;
    if (k >= 2) {
        if (top && top != &brigade) {
            const_cast<KVCmdObject*>(top)->FillSidePanel(panel);
            return;
        }
        KVBrigade* leader = brigade.GetGroupLeader(0);
        if (!mixed && !brigade.HasValidLinkAt(0) && !top && leader && leader != &brigade) {
            leader->FillSidePanel(panel);
            return;
        }
    }
    if (k >= 2 && mixed) {
        world->Selection().SetSidePanelMode(1);
        if (mask & KVSelectionRefresh::kRefreshPortraits) {
            const float at[2] = {kSideListLeft, kTwoRowTop};
            brigade.FillPortraitIcons(panel, at, width - kSideRightPanel - kSideFrameGap - kSideListLeft, 2,
                              world->Selection().GetSelectedObjects(), 2);
        }
    } else {
        const bool groupPanel = brigade.IsDummy() && brigade.HasValidLinkAt(0);
        world->Selection().SetSidePanelMode(groupPanel ? 2 : 0);
        if (mask & KVSelectionRefresh::kRefreshPortraits) {
            if (brigade.IsDummy()) {
                std::list<KVCmdObject::Ref> members;
                int guard = 0;
                // The dummy stands for the group; its members are the brigades that follow it.
                for (KVBrigade* member = brigade.GetFollower(0); member && guard < KVBrigade::kMaxGroupWalk;
                     member = member->GetFollower(0), ++guard) {
                    KVCmdObject::Ref ref;
                    member->GetTrackedSelf(ref);
                    members.push_back(ref);
                }
                const float at[2] = {kSideListLeft, kTwoRowTop};
                brigade.FillPortraitIcons(panel, at, listWidth, 2, members, 3);
            } else {
                const float at[2] = {kSideListLeft, kOneRowTop};
                brigade.FillPortraitIcons(panel, at, listWidth, 1, brigade.GetContents(), 1);
            }
        }
    }
    brigade.FillPortraitSlot(panel);
}

void KVBrigadePresenter::FillPortraitSlot(KVBrigade& brigade, KVSelectionPanel& panel) {
    const KVWorldContext* world = brigade.GetWorld();
    const int32_t mode = world ? world->Selection().GetSidePanelMode() : 0;
    if (mode == 2 && !brigade.HasValidLinkAt(0)) {
        KVBrigade* leader = brigade.GetGroupLeader(0);
        if (leader && leader != &brigade) {
            leader->FillPortraitSlot(panel);
            return;
        }
    }
    KVCmdObjectPresenter::FillPortraitSlot(brigade, panel);
    if (!(SelectionRefreshMask(brigade) & KVSelectionRefresh::kRefreshStatusIcons)) return;
    auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(SidePanelChild(SidePanelItems(panel), "GUIIcons"));
    if (!icons) return;
    icons->SetVisible(panel.IsShown());
    icons->ClearSprites();
    const float width = SidePanelWidth(panel) - kSideRightPanel - kStatGap - kSideFrameGap - kSideListLeft;
    // One row for each of the brigade's panel entries: counted by its men, a general's panel
    // showed his strength alone and never his skills, a brigade of three no experience, and one of
    // a dozen four empty rows that ran its second line off the panel.
    const auto rows = static_cast<uint32_t>(std::max(brigade.GetPanelEntryCount(), 0));
    brigade.FillPortraitBars(panel, *icons, mode == 1 ? 0u : rows, width);
    icons->UpdateVertexBuffer();
}

void KVBrigadePresenter::FillSkillStars(const KVBrigade& brigade, int32_t entry, RV3EntityGUISpriteGroup& group,
                                        float x, float y) {
    // The skill of a panel row, as an index of the skill levels (initiative, logistics, heroics, engineering).
    static constexpr std::array<std::pair<int32_t, int32_t>, 4> kRows = {{{10, 1}, {11, 0}, {12, 3}, {13, 2}}};
    const auto row = std::find_if(kRows.begin(), kRows.end(), [entry](const auto& r) { return r.first == entry; });
    if (row == kRows.end()) return;
    const auto skill = static_cast<size_t>(row->second);
    const int32_t own = brigade.GetSkillLevels()[skill] + 1;
    int32_t general = 0;
    for (const KVCmdObject::Ref& content : brigade.GetContents()) {
        const auto* carried = dynamic_cast<const KVBrigade*>(content.Get());
        if (carried && carried->IsOfSubclass(KVBrigadeType::Subclass::General))
            general = std::max(general, carried->GetSkillLevels()[skill] + 1);
    }
    const auto pips = [&](float& px, float py, int32_t count, int32_t column) {
        const float u = static_cast<float>(column) * 0.0625f + 1.0f / 1024.0f;
        for (int32_t i = 0; i < count; ++i, px += kPipSize)
            group.AddSprite(px, py, kPipSize, kPipSize, u, kPipRowV, kPipCell, kPipCell, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    };
    const float left = x + 0.025f + 0.00625f;
    float px = left;
    const float py = y + 0.005f - (general > 0 ? 0.00375f : 0.0f);
    pips(px, py, own, brigade.IsOfSubclass(KVBrigadeType::Subclass::General) ? kPipGeneral : kPipOwn);
    pips(px, py, std::max(0, kPipCount - own), kPipEmpty);
    if (general > 0) {
        float gx = left + 0.0075f;
        pips(gx, py + 0.0075f, general, kPipGeneral);
    }
}
