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

// Lays a formation out to the width: keeping its spacing while the spacing allows the width,
// else at its type's closest spacing, which gives up the spacing to reach it. Below the source's
// smallest width its rows cannot be kept (respaced, they stay wider than the width, which the
// layout refuses), so the copy is laid out afresh in fewer columns: a brigade leaving a city by a
// gate narrower than its front rank files out instead of stopping the game.
void FitNarrowTo(KVEntityFormation& formation, const KVEntityFormation& source, float width) {
    if (source.GetMinWidth() > width) {
        const KVEntityFormationType* type = formation.GetFormationType();
        const float colspace = type->GetMinColSpacing();
        formation.SetSpacing(colspace, colspace * type->GetRowSpaceRatio());
        formation.Arrange(width, 0);
    } else {
        formation.Arrange(width, 0);
    }
}

// The members of a row in order, from its first along next links.
std::vector<KVBrigade*> FitRowMembers(KVBrigade* first) {
    std::vector<KVBrigade*> members;
    for (KVBrigade* at = first; at && members.size() < static_cast<std::size_t>(KVBrigade::kMaxGroupWalk);
         at = at->GetGroupLinks().GetLink(kFitNext, 0))
        members.push_back(at);
    return members;
}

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
    KVEntityFormationType* type =
        m_brigadeType && index >= 0 && index < kFormationKindCount ? m_brigadeType->GetFormationType(kind) : nullptr;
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
    m_group.links.SetFormation(IsGrouped(0) ? kFitGroupSlot : kFitLocalSlot, std::move(formation));
    AssignFormationSlots(true);
}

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
        const uint32_t oldSize = formation->GetCount();
        if (oldSize != needed) {
            formation->SetUnitCount(needed);
            if (formation->GetPositions().size() < m_unitCount)
                RV3_THROW(RV3Exception,
                          FormatString("Formation does not have enough positions for brigade. ID: %d (%d/%d)",
                                       static_cast<int>(GetID()), static_cast<int>(m_unitCount),
                                       static_cast<int>(formation->GetPositions().size())),
                          "KVBrigade");
            changed = true;
        }
        if (AreUnitsCached() && !m_units.empty() && highestIndex >= oldSize) changed = true;
    }
    if (changed || force) AssignFormationSlots(true);
}

void KVBrigade::UpdateFormation(float width) {
    if (IsDummy()) {
        if (m_pathSegment) return;
        if (width > 0.0f && std::fabs(width - m_group.layoutWidth) <= 0.1f) return;
        float y = 0.0f, widest = 0.0f;
        int walked = 0;
        for (KVBrigade* row = m_group.links.GetLink(kFitBack, 0); row && walked < kMaxGroupWalk;
             row = row->GetGroupLinks().GetLink(kFitBack, 0), ++walked) {
            if (row->IsDummy()) continue;
            const GroupRowFit fit = FitGroupRow(row, y, width);
            y -= fit.depth + 0.25f;
            widest = std::max(widest, fit.width);
        }
        m_group.layoutWidth = widest;
        return;
    }
    if (!m_group.links.GetFormation(kFitLocalSlot) && !m_group.links.GetFormation(kFitGroupSlot))
        RV3_THROW(RV3Exception, std::string("Error updating formation. Src not defined."), "KVBrigade");
    KVEntityFormation& source = *m_group.links.GetFormation(GetActualPosType(kFitLocalSlot));
    const uint32_t needed = GetEffectiveUnitCount();
    if (source.GetCount() < needed) source.SetUnitCount(needed);
    if (width <= 0.0f || width >= source.GetWidth() - 0.1f) {
        if (m_group.links.GetFormation(kFitCurrentSlot)) {
            m_group.links.SetFormation(kFitCurrentSlot, nullptr);
            AssignFormationSlots(true);
        }
        return;
    }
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

KVBrigade::GroupRowFit KVBrigade::FitGroupRow(KVBrigade* first, float y0, float width) {
    GroupRowFit fit;
    if (!first) return fit;
    const std::vector<KVBrigade*> members = FitRowMembers(first);
    const auto offset = [](const KVBrigade* b) { return b->GetGroupLinks().GetSlotOffset(kFitGroupSlot); };
    const auto widthOf = [](const KVBrigade* b) { return FitGroupFormation(*b).GetWidth(); };
    const auto leftOf = [&](const KVBrigade* b) { return offset(b).x - widthOf(b) / 2.0f; };
    const auto rightOf = [&](const KVBrigade* b) { return offset(b).x + widthOf(b) / 2.0f; };
    const float left = leftOf(members.front());
    const float right = rightOf(members.back());
    const float span = 2.0f * std::max(std::fabs(left), std::fabs(right));

    if (width < 0.0f || width >= span) {
        for (KVBrigade* member : members) {
            member->m_group.links.SetSlotOffset(kFitLocalSlot, RV3Vector(0.0f, 0.0f));
            member->m_group.links.SetFormation(kFitLocalSlot, nullptr);
            fit.depth = std::max(fit.depth, y0 - offset(member).y + FitGroupFormation(*member).GetLength());
        }
        fit.width = span;
        return fit;
    }

    float top = offset(members.front()).y, widths = 0.0f, gaps = 0.0f;
    for (std::size_t i = 0; i < members.size(); ++i) {
        top = std::min(top, offset(members[i]).y);
        widths += widthOf(members[i]);
        if (i > 0) gaps += std::max(0.0f, leftOf(members[i]) - rightOf(members[i - 1]));
    }
    const float free = (left + span / 2.0f) + gaps + (span / 2.0f - right);

    if (width > widths && free > 0.0f) {
        // The brigades keep their widths; only the space between them shrinks.
        const float v = (width - widths) / free;
        float edge = -width / 2.0f + v * (left + span / 2.0f);
        for (std::size_t i = 0; i < members.size(); ++i) {
            KVBrigade* member = members[i];
            const float gap = i > 0 ? std::max(0.0f, leftOf(member) - rightOf(members[i - 1])) : 0.0f;
            const float half = widthOf(member) / 2.0f;
            const RV3Vector place(edge + gap * v + half, offset(member).y - top + y0);
            member->m_group.links.SetSlotOffset(kFitLocalSlot, place);
            member->m_group.links.CopyFormation(kFitLocalSlot, kFitGroupSlot);
            edge = place.x + half;
            fit.depth = std::max(fit.depth, y0 - place.y + FitCopiedFormation(*member).GetLength());
        }
        fit.width = width;
        return fit;
    }

    // Wrap: the brigades nearest the centre line go first, each line as wide as the width allows.
    std::vector<KVBrigade*> order = members;
    std::stable_sort(order.begin(), order.end(), [&](const KVBrigade* a, const KVBrigade* b) {
        return std::fabs(offset(a).x) < std::fabs(offset(b).x);
    });
    struct Line {
        std::deque<KVBrigade*> members;
        float                  minimum = 0.0f;
        float                  widthSum = 0.0f;
    };
    std::vector<Line> lines(1);
    for (KVBrigade* member : order) {
        const KVEntityFormation& formation = FitGroupFormation(*member);
        const float smallest = formation.GetAbsMinWidth();
        if (!lines.back().members.empty() && !(width > lines.back().minimum + smallest)) lines.emplace_back();
        Line& line = lines.back();
        if (!line.members.empty() && offset(line.members.front()).x > offset(member).x)
            line.members.push_front(member);
        else
            line.members.push_back(member);
        line.minimum += smallest;
        line.widthSum += formation.GetWidth();
    }

    float y = y0;
    for (Line& line : lines) {
        const float scale = line.widthSum > 0.0f ? 1.0f - (line.widthSum - width) / line.widthSum : 1.0f;
        float x = 0.0f, lineDepth = 0.0f;
        for (KVBrigade* member : line.members) {
            KVEntityFormation& source = FitGroupFormation(*member);
            const float target = source.GetWidth() * scale;
            member->m_group.links.CopyFormation(kFitLocalSlot, kFitGroupSlot);
            KVEntityFormation& copy = FitCopiedFormation(*member);
            FitNarrowTo(copy, source, target);
            member->AssignFormationSlots(true);
            member->m_group.links.SetSlotOffset(kFitLocalSlot, RV3Vector(x + member->GetFormation()->GetWidth() / 2.0f, y));
            x += copy.GetWidth();
            lineDepth = std::max(lineDepth, copy.GetLength());
        }
        for (KVBrigade* member : line.members) {
            RV3Vector place = member->m_group.links.GetSlotOffset(kFitLocalSlot);
            place.x -= x / 2.0f;
            member->m_group.links.SetSlotOffset(kFitLocalSlot, place);
        }
        y -= lineDepth + 0.25f;
        fit.depth += lineDepth + 0.25f;
    }
    fit.wrapped = lines.size() > 1;
    fit.width = width;
    return fit;
}
