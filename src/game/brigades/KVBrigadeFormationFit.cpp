/*
 * Fits formations to unit counts and to widths, for single brigades and for whole group rows. A
 * single brigade keeps its target formation untouched and gets a narrowed copy in the current
 * slot, which is dropped again once the width suffices. A dummy brigade has no formation to fit;
 * it walks the rows behind it instead, and each row is left as it stands, drawn together or
 * wrapped into several lines. Row fitting reads the group slot and writes the local target slot,
 * so the group's layout survives and every fit starts from it. Where units may have lost their
 * places in a formation, AssignFormationSlots seats them again.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr int32_t kFitBack = 2, kFitNext = 3;
constexpr int32_t kFitCurrentSlot = KVBrigade::FormationSlotCurrent;
constexpr int32_t kFitLocalSlot = KVBrigade::FormationSlotLocalTarget;
constexpr int32_t kFitGroupSlot = KVBrigade::FormationSlotGroupTarget;

const char* FitTypeName(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() ? brigade.GetBrigadeType()->GetTypeName().c_str() : "";
}

// Lays a formation out to the width. While its rows fit the width at some spacing of its type,
// they keep their counts and close up. A width narrower than the front row packed tight (a city
// gate, a strait) is met by laying the units out afresh at the tightest spacing, in fewer
// columns: respacing rows that cannot close up enough only raises, and a brigade raising while
// it leaves a city ends the game.
void FitNarrowTo(KVEntityFormation& formation, const KVEntityFormation& source, float width) {
    // The test uses the source's least width, while only the copy is changed.
    if (source.GetMinWidth() > width) {
        const KVEntityFormationType* type = formation.GetFormationType();
        const float colspace = type->GetMinColSpacing();
        // Row spacing follows the column spacing by the type's own ratio, so the tightened block
        // keeps its proportions.
        formation.SetSpacing(colspace, colspace * type->GetRowSpaceRatio());
        formation.Arrange(width, 0);
    } else {
        formation.Arrange(width, 1);
    }
}

// The members of a row in order, from its first along next links.
std::vector<KVBrigade*> FitRowMembers(KVBrigade* first) {
    std::vector<KVBrigade*> members;
    // The cap ends the walk even if the next links run in a loop.
    for (KVBrigade* at = first; at && members.size() < static_cast<std::size_t>(KVBrigade::kMaxGroupWalk);
         at = at->GetGroupLinks().GetLink(kFitNext, 0))
        members.push_back(at);
    return members;
}

// Returns a reference, so a row member without a group formation stops the layout with an
// exception that names it.
KVEntityFormation& FitGroupFormation(const KVBrigade& brigade) {
    KVEntityFormation* formation = brigade.GetGroupLinks().GetFormation(kFitGroupSlot);
    if (!formation)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot lay out group row. Group formation not defined. (%d, %s)",
                               static_cast<int>(brigade.GetID()), FitTypeName(brigade)),
                  "KVBrigade");
    return *formation;
}

// The copy of the group formation just put into the own target slot.
KVEntityFormation& FitCopiedFormation(const KVBrigade& brigade) {
    // CopyFormation reports nothing here, so the slot is read back to make sure that it was
    // filled.
    KVEntityFormation* formation = brigade.GetGroupLinks().GetFormation(kFitLocalSlot);
    if (!formation)
        RV3_THROW(RV3Exception,
                  FormatString("Cannot lay out group row. Group formation cannot be copied. (%d, %s)",
                               static_cast<int>(brigade.GetID()), FitTypeName(brigade)),
                  "KVBrigade");
    return *formation;
}

}  // namespace

void KVBrigade::SetFormationType(FormationKind kind) {
    const int32_t index = static_cast<int32_t>(kind);
    // A brigade without a type and a kind out of range both end as null, and raise below unless
    // the brigade is a dummy.
    KVEntityFormationType* type =
        m_brigadeType && index >= 0 && index < kFormationKindCount ? m_brigadeType->GetFormationType(kind) : nullptr;
    // Has to come before the check for a missing type: a dummy's formation is simply cleared,
    // whatever kind was asked for.
    if (IsDummy()) {
        SetTargetFormation(nullptr);
        return;
    }
    if (!type)
        RV3_THROW(RV3Exception,
                  FormatString("Attempted to change to an undefined formation type: %s  (%d, %s)", FormationKindName(index),
                               static_cast<int>(GetID()), FitTypeName(*this)),
                  "KVBrigade");
    SetTargetFormation(type->CreateFormation(GetEffectiveUnitCount()));
}

void KVBrigade::SetTargetFormation(std::unique_ptr<KVEntityFormation> formation) {
    // A grouped brigade's choice goes to the group slot and leaves its own target as it was.
    m_group.links.SetFormation(IsGrouped(0) ? kFitGroupSlot : kFitLocalSlot, std::move(formation));
    AssignFormationSlots(true);
}

// Brings every filled slot to the effective unit count, and seats the units again only if
// something changed or the caller insists.
void KVBrigade::RefitFormation(bool force) {
    uint32_t highestIndex = 0;
    if (AreUnitsCached())
        for (const UnitEntry& entry : m_units)
            if (const KVEntityUnit* unit = entry.unit.Get())
                highestIndex = std::max(highestIndex, static_cast<uint32_t>(std::max(unit->targets.formationIndex, 0)));
    const uint32_t needed = GetEffectiveUnitCount();
    bool changed = false;
    for (int32_t slot = 0; slot < KVBrigadeGroupLinks::kSlots; ++slot) {
        KVEntityFormation* formation = m_group.links.GetFormation(slot);
        if (!formation) continue;
        // Kept from before the resize, because the index check below compares against the old
        // count.
        const uint32_t oldSize = formation->GetCount();
        if (oldSize != needed) {
            formation->SetUnitCount(needed);
            // The effective count may differ from m_unitCount, and each of those units needs a
            // position.
            if (formation->GetPositions().size() < m_unitCount)
                RV3_THROW(RV3Exception,
                          FormatString("Formation does not have enough positions for brigade. ID: %d (%d/%d)",
                                       static_cast<int>(GetID()), static_cast<int>(m_unitCount),
                                       static_cast<int>(formation->GetPositions().size())),
                          "KVBrigade");
            changed = true;
        }
        // Indices run from 0 to oldSize - 1. With 40 positions, a unit at index 40 has no place,
        // so the units are seated again even if the count did not change.
        if (AreUnitsCached() && !m_units.empty() && highestIndex >= oldSize) changed = true;
    }
    // Seating waits until all slots are resized, so it runs once and sees them in their final
    // size.
    if (changed || force) AssignFormationSlots(true);
}

void KVBrigade::UpdateFormation(float width) {
    if (IsDummy()) {
        if (m_pathSegment) return;
        // Skips the work when the width is within 0.1 of the last layout's. A width of zero or
        // less never matches and is always laid out.
        if (width > 0.0f && std::fabs(width - m_group.layoutWidth) <= 0.1f) return;
        float y = 0.0f, widest = 0.0f;
        int walked = 0;
        for (KVBrigade* row = m_group.links.GetLink(kFitBack, 0); row && walked < kMaxGroupWalk;
             row = row->GetGroupLinks().GetLink(kFitBack, 0), ++walked) {
            if (row->IsDummy()) continue;
            const GroupRowFit fit = FitGroupRow(row, y, width);
            // Rows stack towards negative y with 0.25 between them: after a first row 3 deep, the
            // next starts at -3.25.
            y -= fit.depth + 0.25f;
            widest = std::max(widest, fit.width);
        }
        // Stores the width the rows came to, not the one asked for: rows spanning 30 that are
        // offered 50 store 30.
        m_group.layoutWidth = widest;
        return;
    }
    if (!m_group.links.GetFormation(kFitLocalSlot) && !m_group.links.GetFormation(kFitGroupSlot))
        RV3_THROW(RV3Exception, std::string("Error updating formation. Src not defined."), "KVBrigade");
    // The brigade's own target is the source if it has one, otherwise the group formation. The
    // current slot is passed over, since narrowing an already narrowed copy would lose the full
    // layout.
    KVEntityFormation& source = *m_group.links.GetFormation(GetActualPosType(kFitLocalSlot));
    const uint32_t needed = GetEffectiveUnitCount();
    // Only grows the source here; surplus positions are left to RefitFormation.
    if (source.GetCount() < needed) source.SetUnitCount(needed);
    // A width of zero or less means no limit. Once the source fits, emptying the current slot lets
    // GetFormation fall back to the target, and the units are seated again only if there was a
    // copy to drop.
    if (width <= 0.0f || width >= source.GetWidth() - 0.1f) {
        if (m_group.links.GetFormation(kFitCurrentSlot)) {
            m_group.links.SetFormation(kFitCurrentSlot, nullptr);
            AssignFormationSlots(true);
        }
        return;
    }
    // Compares the width the copy was asked to meet, so repeated calls with the same width do not
    // rebuild it or reseat the units.
    if (const KVEntityFormation* narrowed = m_group.links.GetFormation(kFitCurrentSlot))
        if (std::fabs(narrowed->GetTargetWidth() - width) <= 0.1f) return;
    std::unique_ptr<KVEntityFormation> narrowed = source.CloneFormation();
    if (!narrowed)
        RV3_THROW(RV3Exception,
                  FormatString("Error updating formation. Src cannot be copied. (%d, %s)", static_cast<int>(GetID()),
                               FitTypeName(*this)),
                  "KVBrigade");
    FitNarrowTo(*narrowed, source, width);
    m_group.links.SetFormation(kFitCurrentSlot, std::move(narrowed));
    AssignFormationSlots(true);
}

namespace {

const RV3Vector& FitOffset(const KVBrigade* b) { return b->GetGroupLinks().GetSlotOffset(kFitGroupSlot); }
float FitWidthOf(const KVBrigade* b) { return FitGroupFormation(*b).GetWidth(); }
float FitLeftOf(const KVBrigade* b) { return FitOffset(b).x - FitWidthOf(b) / 2.0f; }
float FitRightOf(const KVBrigade* b) { return FitOffset(b).x + FitWidthOf(b) / 2.0f; }

// The row as it stands, each member in its group place: the width covers it.
KVBrigade::GroupRowFit FitRowAsItStands(const std::vector<KVBrigade*>& members, float y0, float span) {
    KVBrigade::GroupRowFit fit;
    for (KVBrigade* member : members) {
        // Emptying the local slot makes lookups fall through to the group formation, which undoes
        // an earlier closed or wrapped layout.
        member->GetGroupLinks().SetSlotOffset(kFitLocalSlot, RV3Vector(0.0f, 0.0f));
        member->GetGroupLinks().SetFormation(kFitLocalSlot, nullptr);
        // Depth runs from y0 to the rearmost edge: with y0 at 0, a member at y = -2 that is 5 long
        // gives 7.
        fit.depth = std::max(fit.depth, y0 - FitOffset(member).y + FitGroupFormation(*member).GetLength());
    }
    fit.width = span;
    return fit;
}

// The brigades keep their widths; only the space between them shrinks, by the share v of each gap
// (the row's free room at its ends counted in).
KVBrigade::GroupRowFit FitRowClosingGaps(const std::vector<KVBrigade*>& members, float y0, float width,
                                         float left, float span, float top, float v) {
    KVBrigade::GroupRowFit fit;
    // Two brigades 4 wide, centred at -8 and 8, span 20 with 12 free. For a width of 14, v is (14
    // - 8) / 12 = 0.5: the row starts at -7, the gap shrinks from 12 to 6, the centres land on -5
    // and 5, and the row ends at 7.
    float edge = -width / 2.0f + v * (left + span / 2.0f);
    for (std::size_t i = 0; i < members.size(); ++i) {
        KVBrigade* member = members[i];
        // Overlapping neighbours count as having no gap, in step with the sum in FitGroupRow.
        const float gap = i > 0 ? std::max(0.0f, FitLeftOf(member) - FitRightOf(members[i - 1])) : 0.0f;
        const float half = FitWidthOf(member) / 2.0f;
        const RV3Vector place(edge + gap * v + half, FitOffset(member).y - top + y0);
        member->GetGroupLinks().SetSlotOffset(kFitLocalSlot, place);
        member->GetGroupLinks().CopyFormation(kFitLocalSlot, kFitGroupSlot);
        edge = place.x + half;
        fit.depth = std::max(fit.depth, y0 - place.y + FitCopiedFormation(*member).GetLength());
    }
    fit.width = width;
    return fit;
}

struct FitLine {
    std::deque<KVBrigade*> members;
    // The sum of the members' least widths, which decides when the line is full.
    float                  minimum = 0.0f;
    // The sum of their full group widths, from which the line's scale is taken.
    float                  widthSum = 0.0f;
};

// The brigades nearest the centre line go first, each line as wide as the width allows at the
// members' least widths; a line keeps its members in their order across.
std::vector<FitLine> FitWrapLines(const std::vector<KVBrigade*>& members, float width) {
    std::vector<KVBrigade*> order = members;
    // Stable, so two brigades equally far from the centre keep their order in the row.
    std::stable_sort(order.begin(), order.end(), [&](const KVBrigade* a, const KVBrigade* b) {
        return std::fabs(FitOffset(a).x) < std::fabs(FitOffset(b).x);
    });
    std::vector<FitLine> lines(1);
    for (KVBrigade* member : order) {
        const KVEntityFormation& formation = FitGroupFormation(*member);
        const float smallest = formation.GetAbsMinWidth();
        // A brigade too wide for the width still gets a line, alone. Otherwise the sum must stay
        // below the width: with least widths of 4 and a width of 10, two share a line and the
        // third, making 12, opens the next.
        if (!lines.back().members.empty() && !(width > lines.back().minimum + smallest)) lines.emplace_back();
        FitLine& line = lines.back();
        // Comparing with the front alone is enough: members arrive by growing distance from the
        // centre, so a new one belongs at one end or the other.
        if (!line.members.empty() && FitOffset(line.members.front()).x > FitOffset(member).x)
            line.members.push_front(member);
        else
            line.members.push_back(member);
        line.minimum += smallest;
        line.widthSum += formation.GetWidth();
    }
    return lines;
}

// Each line's members narrowed by one scale to the width, side by side and centred, the line's
// depth below the one before it.
KVBrigade::GroupRowFit FitRowWrapped(const std::vector<KVBrigade*>& members, float y0, float width) {
    KVBrigade::GroupRowFit fit;
    std::vector<FitLine> lines = FitWrapLines(members, width);
    float y = y0;
    for (FitLine& line : lines) {
        // This equals width / widthSum: 30 of brigades in a width of 20 gives 2/3, so one 12 wide
        // aims for 8. A line with less than the width gets a scale above 1.
        const float scale = line.widthSum > 0.0f ? 1.0f - (line.widthSum - width) / line.widthSum : 1.0f;
        float x = 0.0f, lineDepth = 0.0f;
        for (KVBrigade* member : line.members) {
            KVEntityFormation& source = FitGroupFormation(*member);
            const float target = source.GetWidth() * scale;
            // Each fit starts from a fresh copy of the group formation, so narrowing does not add
            // up over calls.
            member->GetGroupLinks().CopyFormation(kFitLocalSlot, kFitGroupSlot);
            KVEntityFormation& copy = FitCopiedFormation(*member);
            FitNarrowTo(copy, source, target);
            member->AssignFormationSlots(true);
            member->GetGroupLinks().SetSlotOffset(kFitLocalSlot,
                                                  RV3Vector(x + member->GetFormation()->GetWidth() / 2.0f, y));
            // Advances by the width the layout came to, which may differ from the target.
            x += copy.GetWidth();
            lineDepth = std::max(lineDepth, copy.GetLength());
        }
        // A second pass, because the line's full width is known only after its last member is
        // arranged.
        for (KVBrigade* member : line.members) {
            RV3Vector place = member->GetGroupLinks().GetSlotOffset(kFitLocalSlot);
            place.x -= x / 2.0f;
            member->GetGroupLinks().SetSlotOffset(kFitLocalSlot, place);
        }
        y -= lineDepth + 0.25f;
        fit.depth += lineDepth + 0.25f;
    }
    fit.wrapped = lines.size() > 1;
    fit.width = width;
    return fit;
}

}  // namespace

// Tries the gentlest change first: leave the row alone, then close its gaps, then narrow the
// brigades and wrap them.
KVBrigade::GroupRowFit KVBrigade::FitGroupRow(KVBrigade* first, float y0, float width) {
    if (!first) return {};
    const std::vector<KVBrigade*> members = FitRowMembers(first);
    const float left = FitLeftOf(members.front());
    const float right = FitRightOf(members.back());
    // Twice the farther edge, so the span is symmetric about x = 0: edges at -4 and 10 give 20.
    // Taking only the first and last member relies on next links running from left to right.
    const float span = 2.0f * std::max(std::fabs(left), std::fabs(right));
    if (width < 0.0f || width >= span) return FitRowAsItStands(members, y0, span);

    float top = FitOffset(members.front()).y, widths = 0.0f, gaps = 0.0f;
    for (std::size_t i = 0; i < members.size(); ++i) {
        top = std::min(top, FitOffset(members[i]).y);
        widths += FitWidthOf(members[i]);
        if (i > 0) gaps += std::max(0.0f, FitLeftOf(members[i]) - FitRightOf(members[i - 1]));
    }
    // For those edges the left end adds 6 of room and the right end none.
    const float free = (left + span / 2.0f) + gaps + (span / 2.0f - right);
    // Closing gaps can only work while the brigades themselves fit side by side; the test on free
    // also guards the division.
    if (width > widths && free > 0.0f)
        return FitRowClosingGaps(members, y0, width, left, span, top, (width - widths) / free);
    return FitRowWrapped(members, y0, width);
}
