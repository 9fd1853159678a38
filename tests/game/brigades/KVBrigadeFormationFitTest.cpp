// Choosing, sizing and narrowing a brigade's formation, and laying a group's rows out to a width.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GroupRowTestSupport.h"
#include "rv3/core/RV3Exception.h"

namespace {

using kvgrouprowtest::RowBrigade;

// A formation that takes any width down to its type's smallest, with a place per unit asked
// (unless the type makes none), so it can be copied, resized and narrowed.
struct StretchType;
struct Stretch : KVEntityFormation {
    explicit Stretch(KVEntityFormationType* type) : KVEntityFormation(type) {}
    float GetMinWidth() const override;
    float GetHalfWidth() const override { return m_width / 2.0f; }
    void Arrange(float targetWidth, int32_t mode) override;
    void SetUnitCount(uint32_t n) override;
    void Shape(float width, float length, float colspace) {
        m_width = m_targetWidth = width;
        m_length = length;
        m_colspace = colspace;
        m_rowspace = colspace;
    }
    int arranged = 0;
};

struct StretchType : KVEntityFormationType {
    StretchType(RV3EntityHost* host, RV3ConfigNode* definition) : KVEntityFormationType(host, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<Stretch>(this); }
    std::unique_ptr<KVEntityFormation> CreateFormation(uint32_t n) override {
        auto made = std::make_unique<Stretch>(this);
        AddInstance();
        made->Shape(4.0f, 1.0f, 1.0f);
        made->SetUnitCount(n);
        return made;
    }
    float minWidth = 0.0f;
    bool  placesUnits = true;
};

float Stretch::GetMinWidth() const { return static_cast<const StretchType*>(m_type)->minWidth; }
void Stretch::Arrange(float targetWidth, int32_t) {
    ++arranged;
    if (targetWidth <= 0.0f) return;
    m_targetWidth = targetWidth;
    m_width = std::max(targetWidth, GetMinWidth());
}
void Stretch::SetUnitCount(uint32_t n) {
    m_count = n;
    ClearLayout();
    if (static_cast<const StretchType*>(m_type)->placesUnits)
        for (uint32_t i = 0; i < n; ++i) AddPosition(RV3Vector(static_cast<float>(i), 0.0f), RV3Vector(0.0f, 1.0f), 0);
}

// A brigade whose formation choice and refit are the brigade's own.
struct FitBrigade : RowBrigade {
    FitBrigade(RV3App* app, KVBrigadeType* type, uint32_t units) : KVWorldObject(app), RowBrigade(app, type, units) {}
    void RefitFormation(bool force) override { KVBrigade::RefitFormation(force); }
    void UpdateFormation(float width) override { KVBrigade::UpdateFormation(width); }
    void SetFormationType(FormationKind kind) override { KVBrigade::SetFormationType(kind); }
    KVEntityFormation* GetFormation() const override { return KVBrigade::GetFormation(); }
};

// Outlives the brigades whose formations are of its type.
struct StretchHolder {
    testsupport::TypeShelf shelf;
    StretchType&                    stretchType = *shelf.Define<StretchType>("stretch", "stretch");
    // A type whose wedge is the stretch formation.
    kvformationtest::FormationBrigadeType wedgeType{-10.0f, FormationKind::Line, &shelf};
    // A line as the game's data has it: 0.5 between men at most, 0.35 packed tight.
    std::unique_ptr<KVEntityFormationBoxType> lineType = kvformationtest::MakeType<KVEntityFormationBoxType>(
        "<mincolspacing>0.35</mincolspacing><maxcolspacing>0.5</maxcolspacing>");
};

class FormationFit : public StretchHolder, public kvgrouprowtest::GroupRows {
public:
    FitBrigade& AddFit(uint32_t id, uint32_t units = 10, KVBrigadeType* type = nullptr) {
        return world.Add(new FitBrigade(&host.app, type ? type : brigadeType.get(), units), id);
    }
    // Slot k of a brigade: a stretch formation of the width, depth 1 and smallest width 4 (its
    // column spacing), its offset at (x, y).
    Stretch& Put(uint32_t id, int32_t slot, float x, float width, float y = 0.0f) {
        auto  made = std::make_unique<Stretch>(&stretchType);
        stretchType.AddInstance();
        made->Shape(width, 1.0f, 4.0f);
        made->SetCount(10);
        auto& kept = *made;
        B(id).GetGroupLinks().SetFormation(slot, std::move(made));
        B(id).GetGroupLinks().SetSlotOffset(slot, {x, y});
        return kept;
    }
};

TEST_F(FormationFit, RowFitsWithinWidthShrinksItsGapsOrWraps) {
    struct Case {
        float width;
        float resultWidth, resultDepth;
        bool  wrapped;
        // slot-1 centre of the brigades at -5, 0, 5 (none: slot 1 left empty) and the slot-1 widths
        bool  placed;
        float x[3], y[3], w[3];
    };
    const Case cases[] = {
        // Wide enough: the row keeps its group places.
        {20.0f, 14.0f, 1.0f, false, false, {}, {}, {}},
        {14.0f, 14.0f, 1.0f, false, false, {}, {}, {}},
        // 13 wide: the widths stay and the two gaps of 1 halve.
        {13.0f, 13.0f, 1.0f, false, true, {-4.5f, 0.0f, 4.5f}, {0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f}},
        // 10 wide: the middle brigade, then the one at -5 (taken before 5) make the first line, each
        // scaled to 5; the brigade at 5 wraps into a second line 0.25 behind, stretched to 10.
        {10.0f, 10.0f, 2.5f, true, true, {-2.5f, 2.5f, 0.0f}, {0.0f, 0.0f, -1.25f}, {5.0f, 5.0f, 10.0f}},
    };
    uint32_t base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        base += 10;
        for (uint32_t i = 1; i <= 3; ++i) AddFit(base + i);
        Put(base + 1, 2, -5.0f, 4.0f);
        Put(base + 2, 2, 0.0f, 4.0f);
        Put(base + 3, 2, 5.0f, 4.0f);
        Put(base + 1, 1, 9.0f, 1.0f);  // a stale own target, which a fitting row drops
        Link(base + 1, 3, base + 2);
        Link(base + 2, 3, base + 3);

        const KVBrigade::GroupRowFit fit = KVBrigade::FitGroupRow(&B(base + 1), 0.0f, c.width);
        EXPECT_FLOAT_EQ(fit.width, c.resultWidth);
        EXPECT_FLOAT_EQ(fit.depth, c.resultDepth);
        EXPECT_EQ(fit.wrapped, c.wrapped);
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t id = base + i + 1;
            const KVEntityFormation* own = B(id).GetGroupLinks().GetFormation(1);
            if (!c.placed) {
                EXPECT_EQ(own, nullptr);
                EXPECT_FLOAT_EQ(X(id, 1), 0.0f);
                continue;
            }
            ASSERT_NE(own, nullptr);
            EXPECT_NEAR(X(id, 1), c.x[i], 1e-5f) << "brigade " << i + 1;
            EXPECT_NEAR(Y(id, 1), c.y[i], 1e-5f) << "brigade " << i + 1;
            EXPECT_NEAR(own->GetWidth(), c.w[i], 1e-5f) << "brigade " << i + 1;
            // The group formation itself is not touched.
            EXPECT_FLOAT_EQ(B(id).GetGroupLinks().GetFormation(2)->GetWidth(), 4.0f);
        }
    }
}

TEST_F(FormationFit, GroupHeadStacksItsRowsAndKeepsTheWidestRow) {
    FitBrigade& head = AddFit(9, 0);
    head.SetDummy(true);
    for (uint32_t id : {1u, 2u, 3u, 4u}) AddFit(id);
    Put(1, 2, -5.0f, 4.0f);
    Put(2, 2, 0.0f, 4.0f);
    Put(3, 2, 5.0f, 4.0f);
    Put(4, 2, 0.0f, 6.0f, -3.0f);
    Row(9, {1, 2, 3});
    Link(1, 2, 4);

    head.UpdateFormation(10.0f);
    // The front row wraps to a depth of 2.5; the second row starts 0.25 behind it and fits.
    EXPECT_FLOAT_EQ(head.GetLayoutWidth(), 10.0f);
    EXPECT_NEAR(Y(3, 1), -1.25f, 1e-5f);
    EXPECT_EQ(B(4).GetGroupLinks().GetFormation(1), nullptr);

    // A width within 0.1 of the last layout changes nothing; a wide one lets every row keep its places.
    B(1).GetGroupLinks().SetSlotOffset(1, {42.0f, 0.0f});
    head.UpdateFormation(10.05f);
    EXPECT_FLOAT_EQ(X(1, 1), 42.0f);
    head.UpdateFormation(-1.0f);
    EXPECT_FLOAT_EQ(head.GetLayoutWidth(), 14.0f);
    EXPECT_EQ(B(1).GetGroupLinks().GetFormation(1), nullptr);

    // A head that walks a path of its own keeps its layout.
    RV3LineSegment line;
    head.SetPathSegment(&line);
    head.UpdateFormation(10.0f);
    EXPECT_FLOAT_EQ(head.GetLayoutWidth(), 14.0f);
}

TEST_F(FormationFit, NarrowingKeepsOneCopyUntilTheWidthIsFreeAgain) {
    FitBrigade& brigade = AddFit(1);
    Stretch& own = Put(1, 1, 0.0f, 8.0f);

    brigade.UpdateFormation(5.0f);
    auto* narrowed = static_cast<Stretch*>(brigade.GetGroupLinks().GetFormation(0));
    ASSERT_NE(narrowed, nullptr);
    EXPECT_FLOAT_EQ(narrowed->GetWidth(), 5.0f);
    EXPECT_FLOAT_EQ(own.GetWidth(), 8.0f);
    EXPECT_EQ(brigade.GetFormation(), narrowed);

    // Within 0.1 of the width it has: the same copy.
    brigade.UpdateFormation(5.08f);
    EXPECT_EQ(brigade.GetGroupLinks().GetFormation(0), narrowed);

    for (float free : {0.0f, 7.95f, 12.0f}) {
        SCOPED_TRACE(free);
        brigade.UpdateFormation(5.0f);
        ASSERT_NE(brigade.GetGroupLinks().GetFormation(0), nullptr);
        brigade.UpdateFormation(free);
        EXPECT_EQ(brigade.GetGroupLinks().GetFormation(0), nullptr);
    }

    // Narrower than the formation allows at its spacing: the copy takes the type's closest spacing.
    stretchType.minWidth = 6.0f;
    brigade.UpdateFormation(5.0f);
    const KVEntityFormation* tight = brigade.GetGroupLinks().GetFormation(0);
    ASSERT_NE(tight, nullptr);
    EXPECT_FLOAT_EQ(tight->GetColSpace(), stretchType.GetMinColSpacing());
    EXPECT_FLOAT_EQ(tight->GetRowSpace(), stretchType.GetMinColSpacing() * stretchType.GetRowSpaceRatio());

    // Nothing to narrow from.
    FitBrigade& bare = AddFit(2);
    try {
        bare.UpdateFormation(3.0f);
        ADD_FAILURE() << "no formation to narrow";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Error updating formation. Src not defined.");
    }
}

// A line of twelve, six a row, 3.0 wide at its widest spacing and 2.1 packed tight, narrowed to
// gates of several widths: rows that can close up enough keep their counts, a gate narrower than
// the front row packed tight gets the men in fewer columns, and nothing raises.
TEST_F(FormationFit, ALineNarrowedToAGateClosesItsRowsOrFilesThroughInFewerColumns) {
    struct Case {
        float                 gate;
        std::vector<uint32_t> rows;
        float                 colspace, width;
    };
    const Case cases[] = {
        {2.5f, {6, 6}, 2.5f / 6.0f, 2.5f},
        {2.2f, {6, 6}, 2.2f / 6.0f, 2.2f},
        {1.0f, {2, 2, 2, 2, 2, 2}, 0.35f, 0.7f},
        {0.3f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.35f, 0.35f},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("gate " + std::to_string(c.gate));
        FitBrigade& levy = AddFit(++id, 12);
        levy.GetGroupLinks().SetFormation(1, lineType->CreateFormation(12));
        const auto& own = static_cast<const KVEntityFormationBox&>(*levy.GetGroupLinks().GetFormation(1));
        ASSERT_EQ(own.GetRowUnits(), (std::vector<uint32_t>{6, 6}));
        ASSERT_FLOAT_EQ(own.GetWidth(), 3.0f);

        try {
            levy.UpdateFormation(c.gate);
        } catch (const RV3Exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        const auto* narrowed = dynamic_cast<const KVEntityFormationBox*>(levy.GetGroupLinks().GetFormation(0));
        ASSERT_NE(narrowed, nullptr);
        EXPECT_EQ(narrowed->GetRowUnits(), c.rows);
        EXPECT_NEAR(narrowed->GetColSpace(), c.colspace, 1e-5f);
        EXPECT_NEAR(narrowed->GetWidth(), c.width, 1e-5f);
        EXPECT_EQ(narrowed->GetPositions().size(), 12u) << "a place for every man";
        EXPECT_EQ(levy.GetFormation(), narrowed);
        EXPECT_EQ(own.GetRowUnits(), (std::vector<uint32_t>{6, 6})) << "the brigade's own line is kept for later";
    }
}

TEST_F(FormationFit, FormationKindComesFromTheTypeAndGoesToTheTargetSlot) {
    wedgeType.SetFormation(FormationKind::Wedge, &stretchType);
    FitBrigade& brigade = AddFit(1, 6, wedgeType.get());
    brigade.SetFormationType(FormationKind::Wedge);
    ASSERT_NE(brigade.GetGroupLinks().GetFormation(1), nullptr);
    EXPECT_EQ(brigade.GetGroupLinks().GetFormation(1)->GetCount(), 6u);

    // Grouped, the new formation is its place in the group's target.
    FitBrigade& other = AddFit(2, 4, wedgeType.get());
    Link(2, 3, 1);
    other.SetFormationType(FormationKind::Wedge);
    EXPECT_NE(other.GetGroupLinks().GetFormation(2), nullptr);
    EXPECT_EQ(other.GetGroupLinks().GetFormation(1), nullptr);

    for (int32_t kind : {static_cast<int32_t>(FormationKind::Line), 18, 40}) {
        SCOPED_TRACE(kind);
        try {
            brigade.SetFormationType(static_cast<FormationKind>(kind));
            ADD_FAILURE() << "the type has no such formation";
        } catch (const RV3Exception& e) {
            const std::string name = kind == 1 ? "Line" : "None";
            EXPECT_EQ(std::string(e.what()),
                      "Attempted to change to an undefined formation type: " + name + "  (1, " +
                          wedgeType->GetTypeName() + ")");
        }
    }
    // A dummy only drops its target formation, whatever the kind.
    FitBrigade& head = AddFit(3, 0);
    head.SetDummy(true);
    Put(3, 1, 0.0f, 4.0f);
    head.SetFormationType(static_cast<FormationKind>(30));
    EXPECT_EQ(head.GetGroupLinks().GetFormation(1), nullptr);
}

TEST_F(FormationFit, RefitResizesEveryHeldFormationAndRefusesOneTooSmall) {
    FitBrigade& brigade = AddFit(1, 7);
    Stretch& own = Put(1, 1, 0.0f, 4.0f);
    Stretch& preview = Put(1, 3, 0.0f, 4.0f);
    brigade.RefitFormation(false);
    EXPECT_EQ(own.GetCount(), 7u);
    EXPECT_EQ(preview.GetCount(), 7u);
    EXPECT_EQ(own.GetPositions().size(), 7u);

    stretchType.placesUnits = false;
    brigade.effectiveUnits = 9;
    try {
        brigade.RefitFormation(false);
        ADD_FAILURE() << "a formation without places cannot hold the units";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Formation does not have enough positions for brigade. ID: 1 (7/0)");
    }
}

}  // namespace
