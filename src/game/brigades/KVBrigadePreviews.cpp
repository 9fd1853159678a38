/*
 * Puts a trial formation into a brigade's preview slot and leaves its target formations as they
 * are. PreviewFormation builds a new formation of the requested kind, while BeginFormationPreview
 * copies the target formation, for a whole group when it is called on a dummy leader. Both join
 * the game's preview list through StartPreviewing, and the flag set there also tells
 * BeginFormationPreview that a brigade has been seeded already, so a repeated call keeps the
 * running preview and only adjusts its kind or unit count.
 */
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

bool IsPreviewing(const KVBrigade& brigade) { return (brigade.GetFlags() & KVBrigade::kFlagInPreviewList) != 0; }

// Joins the game's preview list once; the flag guards it.
void StartPreviewing(KVBrigade& brigade) {
    if (IsPreviewing(brigade)) return;
    brigade.BeginPreview();
    brigade.SetFlags(brigade.GetFlags() | KVBrigade::kFlagInPreviewList);
}

// Layer 1 starts as a copy of the real group. Every member copies its own
// side, so the copy stays symmetric once the whole group has copied.
void CopyLinksToPreviewLayer(KVBrigade& brigade) {
    KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir)
        links.SetLinkOneSided(dir, 1, links.GetLinkRef(dir, 0));
}

// The unit count may have changed since the preview was copied. A brigade without a preview
// formation is left alone, and a formation that already fits is not laid out again.
void FitPreviewCount(KVBrigade& brigade) {
    KVEntityFormation* preview = brigade.GetGroupLinks().GetFormation(KVBrigade::FormationSlotPreview);
    const uint32_t units = brigade.GetEffectiveUnitCount();
    if (preview && preview->GetCount() != units) preview->SetUnitCount(units);
}

}  // namespace

void KVBrigade::PreviewFormation(FormationKind kind) {
    const int index = static_cast<int>(kind);
    if (IsDummy())
        RV3_THROW(RV3Exception, FormatString("Group leaders cannot preview a formation type (%d).", index), "KVBrigade");
    // A missing brigade type and a type without this kind of formation both end in the throw
    // below.
    KVEntityFormationType* type = m_brigadeType ? m_brigadeType->GetFormationType(kind) : nullptr;
    if (!type)
        RV3_THROW(RV3Exception,
                  FormatString("Formation (%d) not defined for brigadetype: %s", index,
                               m_brigadeType ? m_brigadeType->GetTypeName().c_str() : ""),
                  "KVBrigade");
    // A preview that is already running gets its formation replaced; only joining the list happens
    // once.
    m_group.links.SetFormation(FormationSlotPreview, type->CreateFormation(GetEffectiveUnitCount()));
    StartPreviewing(*this);
}

void KVBrigade::BeginFormationPreview(bool siege) {
    // The walk starts at the dummy itself and follows the real group's links on layer 0, bounded
    // by kMaxGroupWalk in case the chain loops. The siege argument plays no part here.
    if (IsDummy()) {
        int walked = 0;
        for (KVBrigade* member = this; member && walked < kMaxGroupWalk; member = member->GetFollower(0), ++walked) {
            KVBrigadeGroupLinks& links = member->GetGroupLinks();
            if (!IsPreviewing(*member)) {
                CopyLinksToPreviewLayer(*member);
                // Dummies take part with their links alone: they get no preview formation, so
                // there is no count to fit for them either.
                if (!member->IsDummy()) {
                    links.SetSlotOffset(FormationSlotPreview, links.GetSlotOffset(FormationSlotGroupTarget));
                    links.CopyFormation(FormationSlotPreview, FormationSlotGroupTarget);
                }
                StartPreviewing(*member);
            }
            if (!member->IsDummy()) FitPreviewCount(*member);
        }
        return;
    }

    if (!IsPreviewing(*this)) {
        // A group target takes precedence over the brigade's own; with neither there is nothing to
        // copy and the call throws.
        const int32_t source = m_group.links.GetFormation(FormationSlotGroupTarget) ? FormationSlotGroupTarget
                                                                                    : FormationSlotLocalTarget;
        if (!m_group.links.GetFormation(source))
            RV3_THROW(RV3Exception, std::string("Error previewing formation. Formation not found."), "KVBrigade");
        CopyLinksToPreviewLayer(*this);
        m_group.links.SetSlotOffset(FormationSlotPreview, m_group.links.GetSlotOffset(FormationSlotLocalTarget));
        m_group.links.CopyFormation(FormationSlotPreview, source);
        StartPreviewing(*this);
    }
    const KVEntityFormation* preview = m_group.links.GetFormation(FormationSlotPreview);
    const bool previewsSiege = preview && preview->GetFormationType()->GetFormationKind() == FormationKind::Siege;
    // Only a change between siege and non-siege swaps the formation. With siege false, a siege
    // preview becomes the type's default formation, while any other kind stays even if it is not
    // the default.
    if (siege != previewsSiege) {
        KVEntityFormationType* type = nullptr;
        if (m_brigadeType)
            type = m_brigadeType->GetFormationType(siege ? FormationKind::Siege : m_brigadeType->GetDefaultFormation());
        if (!type) RV3_THROW(RV3Exception, std::string("Formation type not found."), "KVBrigade");
        m_group.links.SetFormation(FormationSlotPreview, type->CreateFormation(GetEffectiveUnitCount()));
    }
    FitPreviewCount(*this);
}
