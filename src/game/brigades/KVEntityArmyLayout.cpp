/*
 * Rebuilds a leader's group as rows of brigades, sorted by rank and filled from the front
 * backwards. Arrange first gathers the present group and merges the newcomers in, then hands the
 * brigades one at a time to ArmyRowFiller, which prepares a brigade's formation, tries it in the
 * current row and closes the row when it is refused. Closing a row sets its offsets and links and
 * hangs it from the row before. The descending order matters throughout: the filler throws when a
 * brigade turns up behind a class that belongs after it.
 */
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

// A brigade without a type ranks -10, which ClassifyBrigade turns into Support.
float RankOf(const KVBrigade* brigade) {
    const KVBrigadeType* type = brigade->GetBrigadeType();
    return type ? type->GetGroupPosRank() : -10.0f;
}

// Otherwise a row's kind holds the BrigadeClass value of the brigade placed last: 0, 1 or 3.
constexpr int32_t kNoKind = -1;

// One row of the layout being filled.
struct Row {
    // In the first row the brigades all go into centre; left and right fill up with flanking
    // troops from the second row on.
    std::vector<KVBrigade*> left, centre, right;
    float   leftWidth = 0.0f, centreWidth = 0.0f, rightWidth = 0.0f;
    int32_t kind = kNoKind;
    bool Empty() const { return left.empty() && centre.empty() && right.empty(); }
    float Free(float limit) const { return limit - leftWidth - centreWidth - rightWidth; }
};

}  // namespace

// Rank 10 and above is battle line, 0 up to but not including 10 is flank, and a negative rank is
// support, so a list in falling rank yields the classes in the order the rows need.
KVEntityArmyLayout::BrigadeClass KVEntityArmyLayout::ClassifyBrigade(const KVBrigade& brigade) {
    const float rank = RankOf(&brigade);
    if (rank >= 10.0f) return BrigadeClass::BattleLine;
    if (rank >= 0.0f) return BrigadeClass::Flank;
    return BrigadeClass::Support;
}

void KVEntityArmyLayout::CollectGroup(KVBrigade* leader, std::vector<KVBrigade*>& out) {
    // Links read back from a saved game could close a ring; each brigade is taken once.
    std::set<const KVBrigade*> seen{leader};
    // Reads the links of layer 0 even when a preview is being laid out, since the real group is
    // the starting point for both.
    KVBrigade* rowStart = leader->GetFollower(0);
    while (rowStart && seen.insert(rowStart).second) {
        std::vector<KVBrigade*> row{rowStart};
        for (KVBrigade* next = rowStart->GetGroupLinks().GetLink(3, 0); next && seen.insert(next).second;
             next = next->GetGroupLinks().GetLink(3, 0))
            row.push_back(next);
        // Repeatedly takes out the highest rank. The strict comparison lets the earlier brigade
        // win a tie, so equals keep their order along the row.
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
        // Searches from the back, so a newcomer lands behind its equals: rank 5 merged into 12, 5,
        // -1 gives 12, 5, 5, -1. When nobody ranks as high, it goes to the front.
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

namespace {

// The rows as they are filled: the row being filled, where it starts and how wide rows may be,
// and the brigade the next row hangs from.
class ArmyRowFiller {
public:
    ArmyRowFiller(KVBrigade* leader, bool preview, float width)
        : m_preview(preview), m_width(width), m_layer(preview ? 1 : 0), m_slot(preview ? 3 : 2), m_limit(width),
          m_anchor(leader) {}

    float Limit() const { return m_limit; }

    // Gives the brigade its default formation, unlinked in the layer, narrowed to the limit as
    // the first of a row.
    float Prepare(KVBrigade& brigade) const {
        brigade.PreviewFormation(brigade.GetBrigadeType()->GetDefaultFormation());
        KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
        // For the real group this wipes the very chains CollectGroup walks, so collecting has to
        // be finished before the first brigade is prepared.
        for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir) links.ClearLink(dir, m_layer);
        if (!m_preview) links.SetLinksChanged(true);
        KVEntityFormation* formation = brigade.GetPreviewFormation();
        float w = formation->GetWidth();
        // The width is read again because a formation may not shrink as far as asked. Place still
        // accepts it, as an empty row takes a brigade of any width.
        if (m_row.Empty() && m_limit < w) {
            formation->Arrange(m_limit, 0);
            w = formation->GetWidth();
        }
        return w;
    }

    // True when the row takes the brigade of that width and kind.
    bool Place(KVBrigade* brigade, KVEntityArmyLayout::BrigadeClass kind, float w) {
        using BrigadeClass = KVEntityArmyLayout::BrigadeClass;
        // An empty row refuses nobody on width; without that, a brigade wider than the limit would
        // be offered to new rows forever.
        const bool empty = m_row.Empty();
        switch (kind) {
        case BrigadeClass::BattleLine:
            if (m_row.kind != kNoKind && m_row.kind != 0)
                RV3_THROW(RV3Exception, "Cannot insert battleline unit behind other brigade type.",
                          "KVEntityArmyLayout");
            // The comparison is strict: with a limit of 20 and 15 already placed, a brigade 5 wide
            // starts the next row.
            if (!(m_row.centreWidth + w < m_limit || empty)) return false;
            PutInCentre(brigade, w, 0);
            return true;
        case BrigadeClass::Flank:
            if (m_row.kind == 3)
                RV3_THROW(RV3Exception, "Cannot insert flanking troops behind support troops.", "KVEntityArmyLayout");
            // Flanking troops never join a battle line in the front row, whatever room is left.
            // Without a battle line they form the front row themselves, placed in its centre.
            if (m_firstRow) {
                if (!(m_row.kind != 0 && (m_row.centreWidth + w < m_limit || empty))) return false;
                PutInCentre(brigade, w, 1);
                return true;
            }
            if (!(m_row.Free(m_limit) > w || empty)) return false;
            // The narrower end gets the brigade and a tie goes right: three brigades of width 4 go
            // right, left, right.
            if (m_row.leftWidth < m_row.rightWidth) {
                m_row.left.push_back(brigade);
                m_row.leftWidth += w;
            } else {
                m_row.right.push_back(brigade);
                m_row.rightWidth += w;
            }
            m_row.kind = 1;
            return true;
        case BrigadeClass::Support:
            // Support shares the front row with nobody but other support. In later rows it fills
            // the centre between the flanks, or beside battle line that overflowed.
            if (m_firstRow && m_row.kind != kNoKind && m_row.kind != 3) return false;
            if (!(m_row.Free(m_limit) > w || empty)) return false;
            PutInCentre(brigade, w, 3);
            return true;
        }
        return false;
    }

    // Sets the row's offsets and links, ends the previews of a real group, and starts the next
    // row below it; the first row's centre sets the width of the rows after it.
    void FinishRow() {
        // The steps depend on each other: placing reads the preview formations, which CommitRow
        // ends, and CommitRow walks the links LinkRow has just set.
        const float depth = PlaceRow();
        // The chain runs left end, centre, right end. The right end is stored from the outer edge
        // inwards, so its outermost brigade follows the centre.
        std::vector<KVBrigade*> chain = m_row.left;
        chain.insert(chain.end(), m_row.centre.begin(), m_row.centre.end());
        chain.insert(chain.end(), m_row.right.begin(), m_row.right.end());
        LinkRow(chain);
        if (!m_preview && !chain.empty()) CommitRow(chain);
        // The front row has no ends, so its centre width is its whole width: a width of 40 with a
        // front of 30 limits the later rows to 30.
        if (m_firstRow) m_limit = std::min(m_row.centreWidth, m_width);
        m_row = Row();
        m_firstRow = false;
        m_rowY -= depth + 0.25f;
    }

private:
    void PutInCentre(KVBrigade* brigade, float w, int32_t kind) {
        m_row.centreWidth += w;
        m_row.centre.push_back(brigade);
        m_row.kind = kind;
    }

    // m_rowY is the row's front edge, and the front offset moves the brigade's origin from there:
    // a front offset of -2 on a row at -5 gives y = -7.
    float SetOffset(KVBrigade* brigade, float x) const {
        const KVEntityFormation* formation = brigade->GetPreviewFormation();
        brigade->GetGroupLinks().SetSlotOffset(m_slot, RV3Vector(x, m_rowY + formation->GetFrontOffset()));
        return formation->GetWidth();
    }

    // The left end from the left edge in, the right end from the right edge in, the centre
    // centred between them; answers the row's depth.
    float PlaceRow() const {
        float xLeft = -m_limit / 2.0f;
        for (KVBrigade* brigade : m_row.left) {
            const float w = brigade->GetPreviewFormation()->GetWidth();
            SetOffset(brigade, xLeft + w / 2.0f);
            xLeft += w;
        }
        float xRight = m_limit / 2.0f;
        for (KVBrigade* brigade : m_row.right) {
            const float w = brigade->GetPreviewFormation()->GetWidth();
            SetOffset(brigade, xRight - w / 2.0f);
            xRight -= w;
        }
        // Centres the middle part on the leader, then shifts it clear of the ends. With a limit of
        // 30, a left end of 10 and a centre of 16, it would start at -8 but is pushed to -5 and
        // reaches 11.
        float x = std::min(std::max(-m_row.centreWidth / 2.0f, xLeft), xRight - m_row.centreWidth);
        for (KVBrigade* brigade : m_row.centre) {
            const float w = brigade->GetPreviewFormation()->GetWidth();
            SetOffset(brigade, x + w / 2.0f);
            x += w;
        }
        float depth = 0.0f;
        for (const std::vector<KVBrigade*>* part : {&m_row.left, &m_row.centre, &m_row.right})
            for (KVBrigade* brigade : *part) depth = std::max(depth, brigade->GetPreviewFormation()->GetLength());
        return depth;
    }

    void LinkRow(const std::vector<KVBrigade*>& chain) {
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const KVBrigadeGroupLinks::BrigadeRef ref = KVBrigadeGroupLinks::TrackedRef(chain[i]);
            // The row's first brigade hangs from the previous row's first, or from the leader, and
            // becomes the anchor for the next row.
            if (i == 0) {
                m_anchor->GetGroupLinks().SetLink(2, m_layer, ref);
                m_anchor = chain[i];
            } else {
                chain[i - 1]->GetGroupLinks().SetLink(3, m_layer, ref);
            }
        }
    }

    void CommitRow(const std::vector<KVBrigade*>& chain) const {
        std::set<const KVBrigade*> seen;
        for (KVBrigade* brigade = chain.front(); brigade && seen.insert(brigade).second;
             brigade = brigade->GetGroupLinks().GetLink(3, m_layer)) {
            // Dummies skip the move and the refit, yet their preview is ended too. The move comes
            // before EndPreview, while the previewed formation still stands.
            if (!brigade->IsDummy()) {
                brigade->GetGroupLinks().MoveFormation(2, 3);
                brigade->RefitFormation(false);
            }
            brigade->EndPreview(true);
        }
    }

    const bool    m_preview;
    const float   m_width;
    const int32_t m_layer;
    const int32_t m_slot;
    float         m_limit;
    bool          m_firstRow = true;
    float         m_rowY = 0.0f;
    KVBrigade*    m_anchor;
    Row           m_row;
};

}  // namespace

void KVEntityArmyLayout::Arrange(KVBrigade* leader, const std::vector<KVBrigade*>& added, bool preview, float width) {
    if (!leader || leader->IsPendingRemoval())
        RV3_THROW(RV3Exception, std::wstring(L"Error adding brigades to group. Leader is invalid."),
                  "KVEntityArmyLayout");
    std::vector<KVBrigade*> collected;
    CollectGroup(leader, collected);
    MergeByRank(collected, added);
    std::deque<KVBrigade*> working(collected.begin(), collected.end());
    ArmyRowFiller rows(leader, preview, width);
    // Each pass either places the front brigade or closes the row. A refused brigade stays in the
    // queue and is prepared again, now against an empty row and the limit that row has, so it may
    // be narrowed the second time.
    while (!working.empty()) {
        KVBrigade* brigade = working.front();
        const BrigadeClass kind = ClassifyBrigade(*brigade);
        const float w = rows.Prepare(*brigade);
        const bool placed = rows.Place(brigade, kind, w);
        if (placed) working.pop_front();
        if (!placed || working.empty()) rows.FinishRow();
    }
    // This is the front row's width, or the width passed in when the group is empty.
    leader->SetLayoutWidth(rows.Limit());
}
