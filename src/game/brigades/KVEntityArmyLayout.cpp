#include "game/brigades/KVEntityArmyLayout.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

float RankOf(const KVBrigade* brigade) {
    const KVBrigadeType* type = brigade->GetBrigadeType();
    return type ? type->GetGroupPosRank() : -10.0f;
}

constexpr int32_t kNoKind = -1;

// One row of the layout being filled.
struct Row {
    std::vector<KVBrigade*> left, centre, right;
    float   leftWidth = 0.0f, centreWidth = 0.0f, rightWidth = 0.0f;
    int32_t kind = kNoKind;
    bool Empty() const { return left.empty() && centre.empty() && right.empty(); }
    float Free(float limit) const { return limit - leftWidth - centreWidth - rightWidth; }
};

}  // namespace

KVEntityArmyLayout::BrigadeClass KVEntityArmyLayout::ClassifyBrigade(const KVBrigade& brigade) {
    const float rank = RankOf(&brigade);
    if (rank >= 10.0f) return BrigadeClass::BattleLine;
    if (rank >= 0.0f) return BrigadeClass::Flank;
    return BrigadeClass::Support;
}

void KVEntityArmyLayout::CollectGroup(KVBrigade* leader, std::vector<KVBrigade*>& out) {
    // Links read back from a saved game could close a ring; each brigade is taken once.
    std::set<const KVBrigade*> seen{leader};
    KVBrigade* rowStart = leader->GetFollower(0);
    while (rowStart && seen.insert(rowStart).second) {
        std::vector<KVBrigade*> row{rowStart};
        for (KVBrigade* next = rowStart->GetGroupLinks().GetLink(3, 0); next && seen.insert(next).second;
             next = next->GetGroupLinks().GetLink(3, 0))
            row.push_back(next);
        while (!row.empty()) {
            auto highest = row.begin();
            for (auto it = row.begin(); it != row.end(); ++it)
                if (RankOf(*it) > RankOf(*highest)) highest = it;
            out.push_back(*highest);
            row.erase(highest);
        }
        rowStart = rowStart->GetGroupLinks().GetLink(2, 0);
    }
}

void KVEntityArmyLayout::MergeByRank(std::vector<KVBrigade*>& list, const std::vector<KVBrigade*>& added) {
    for (KVBrigade* brigade : added) {
        const float rank = RankOf(brigade);
        auto position = list.begin();
        for (auto it = list.end(); it != list.begin();) {
            --it;
            if (RankOf(*it) >= rank) {
                position = it + 1;
                break;
            }
        }
        list.insert(position, brigade);
    }
}

void KVEntityArmyLayout::Arrange(KVBrigade* leader, const std::vector<KVBrigade*>& added, bool preview, float width) {
    if (!leader || leader->IsPendingRemoval())
        RV3_THROW(RV3Exception, std::wstring(L"Error adding brigades to group. Leader is invalid."),
                  "KVEntityArmyLayout");
    std::vector<KVBrigade*> collected;
    CollectGroup(leader, collected);
    MergeByRank(collected, added);
    std::deque<KVBrigade*> working(collected.begin(), collected.end());
    const int32_t layer = preview ? 1 : 0;
    const int32_t slot = preview ? 3 : 2;

    float      limit = width;
    bool       firstRow = true;
    float      rowY = 0.0f;
    KVBrigade* anchor = leader;
    Row        row;

    auto finishRow = [&] {
        auto place = [&](KVBrigade* brigade, float x) {
            const KVEntityFormation* formation = brigade->GetPreviewFormation();
            brigade->GetGroupLinks().SetSlotOffset(slot, RV3Vector(x, rowY + formation->GetFrontOffset()));
            return formation->GetWidth();
        };
        float xLeft = -limit / 2.0f;
        for (KVBrigade* brigade : row.left) {
            const float w = brigade->GetPreviewFormation()->GetWidth();
            place(brigade, xLeft + w / 2.0f);
            xLeft += w;
        }
        float xRight = limit / 2.0f;
        for (KVBrigade* brigade : row.right) {
            const float w = brigade->GetPreviewFormation()->GetWidth();
            place(brigade, xRight - w / 2.0f);
            xRight -= w;
        }
        float x = std::min(std::max(-row.centreWidth / 2.0f, xLeft), xRight - row.centreWidth);
        for (KVBrigade* brigade : row.centre) {
            const float w = brigade->GetPreviewFormation()->GetWidth();
            place(brigade, x + w / 2.0f);
            x += w;
        }
        float depth = 0.0f;
        std::vector<KVBrigade*> chain = row.left;
        chain.insert(chain.end(), row.centre.begin(), row.centre.end());
        chain.insert(chain.end(), row.right.begin(), row.right.end());
        for (KVBrigade* brigade : chain) depth = std::max(depth, brigade->GetPreviewFormation()->GetLength());
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const KVBrigadeGroupLinks::BrigadeRef ref = KVBrigadeGroupLinks::TrackedRef(chain[i]);
            if (i == 0) {
                anchor->GetGroupLinks().SetLink(2, layer, ref);
                anchor = chain[i];
            } else {
                chain[i - 1]->GetGroupLinks().SetLink(3, layer, ref);
            }
        }
        if (!preview && !chain.empty()) {
            std::set<const KVBrigade*> seen;
            for (KVBrigade* brigade = chain.front(); brigade && seen.insert(brigade).second;
                 brigade = brigade->GetGroupLinks().GetLink(3, layer)) {
                if (!brigade->IsDummy()) {
                    brigade->GetGroupLinks().MoveFormation(2, 3);
                    brigade->RefitFormation(false);
                }
                brigade->EndPreview(true);
            }
        }
        if (firstRow) limit = std::min(row.centreWidth, width);
        row = Row();
        firstRow = false;
        rowY -= depth + 0.25f;
    };

    while (!working.empty()) {
        KVBrigade* brigade = working.front();
        const BrigadeClass kind = ClassifyBrigade(*brigade);
        brigade->PreviewFormation(brigade->GetBrigadeType()->GetDefaultFormation());
        KVBrigadeGroupLinks& links = brigade->GetGroupLinks();
        for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir) links.ClearLink(dir, layer);
        if (!preview) links.SetLinksChanged(true);

        KVEntityFormation* formation = brigade->GetPreviewFormation();
        float w = formation->GetWidth();
        const bool empty = row.Empty();
        if (empty && limit < w) {
            formation->Arrange(limit, 0);
            w = formation->GetWidth();
        }

        bool placed = false;
        switch (kind) {
        case BrigadeClass::BattleLine:
            if (row.kind != kNoKind && row.kind != 0)
                RV3_THROW(RV3Exception, "Cannot insert battleline unit behind other brigade type.",
                          "KVEntityArmyLayout");
            if (row.centreWidth + w < limit || empty) {
                row.centreWidth += w;
                row.centre.push_back(brigade);
                row.kind = 0;
                placed = true;
            }
            break;
        case BrigadeClass::Flank:
            if (row.kind == 3)
                RV3_THROW(RV3Exception, "Cannot insert flanking troops behind support troops.", "KVEntityArmyLayout");
            if (firstRow) {
                if (row.kind != 0 && (row.centreWidth + w < limit || empty)) {
                    row.centreWidth += w;
                    row.centre.push_back(brigade);
                    row.kind = 1;
                    placed = true;
                }
            } else if (row.Free(limit) > w || empty) {
                if (row.leftWidth < row.rightWidth) {
                    row.left.push_back(brigade);
                    row.leftWidth += w;
                } else {
                    row.right.push_back(brigade);
                    row.rightWidth += w;
                }
                row.kind = 1;
                placed = true;
            }
            break;
        case BrigadeClass::Support:
            if (firstRow && row.kind != kNoKind && row.kind != 3) break;
            if (row.Free(limit) > w || empty) {
                row.centreWidth += w;
                row.centre.push_back(brigade);
                row.kind = 3;
                placed = true;
            }
            break;
        }
        if (placed) working.pop_front();
        if (!placed || working.empty()) finishRow();
    }
    leader->SetLayoutWidth(limit);
}
