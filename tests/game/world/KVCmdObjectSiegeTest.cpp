/*
 * Exercises how brigades join a siege line held by a place: who may join, where in the row they
 * go, which links and formations change, and what is refused or raised. A place contains a leader
 * brigade that carries the line, and besiegers hang from that leader in a linked row. There are
 * two such rows, layer 0 for the real one and layer 1 for the preview. AddToSiege checks admission
 * first, then asks each newcomer for a siege formation in its preview slot, and then lays out the
 * row; a real siege moves that formation into the group target slot, a preview leaves it where it
 * is. The last test loads leaders from a map record through a registry that makes the brigades.
 */
#include <gtest/gtest.h>

#include "../brigades/GroupRowTestSupport.h"
#include "CmdObjectTestKinds.h"
#include "rv3/2d/RV3LineSegment.h"

using namespace kvworldtest;
using namespace kvgrouprowtest;

namespace {

// A besieger whose siege formation is a resizable one of the width (none when the test says so).
struct Besieger : RowBrigade {
    Besieger(RV3App* app, KVBrigadeType* type, uint32_t units, KVEntityFormationType* formations)
        : KVWorldObject(app), RowBrigade(app, type, units), formations(formations) {}
    // Records the kind before anything else, so an empty list proves that no formation was asked
    // for. Returning early leaves the preview slot empty, which is how a test provokes the "not
    // defined" error.
    void PreviewFormation(FormationKind kind) override {
        previewKinds.push_back(kind);
        if (withoutPreview) return;
        GetGroupLinks().SetFormation(FormationSlotPreview,
                                     std::make_unique<ResizableFormation>(formations, width, 1.0f, minWidth));
    }
    KVEntityFormationType*     formations;
    float                      width = 2.0f;
    // The least width the formation can shrink to; a value above the length of the line makes the
    // row impossible to lay out.
    float                      minWidth = 0.0f;
    bool                       withoutPreview = false;
    std::vector<FormationKind> previewKinds;
};

// Brigade 1 holds the place's siege line, 20 long; brigades 2 and up besiege it.
class SiegeRows : public GroupRows {
protected:
    // Although place is declared last, its initialiser runs before this body, so the leader can be
    // put into it here.
    SiegeRows() {
        AddSiegeLeader(1, 20.0f);
        place.AddContained(world.Ref(1));
    }
    Besieger& Besiege(uint32_t id, int32_t faction = 2, uint32_t units = 10) {
        auto& b = world.Add(new Besieger(&host.app, brigadeType.get(), units, formationType.get()), id);
        b.SetOwnFaction(faction);
        return b;
    }
    // A brigade already in the real row at x.
    Besieger& InRow(uint32_t id, float x) {
        Besieger& b = Besiege(id);
        // Gives the brigade a position but no links. The tests call Row afterwards to join it to
        // the leader.
        Place(id, KVBrigade::FormationSlotGroupTarget, x, 2.0f);
        return b;
    }
    // Keeps the order given, which matters: newcomers enter the row in list order, and the first
    // one's faction takes an unclaimed line.
    std::vector<KVBrigade*> List(std::initializer_list<uint32_t> ids) {
        std::vector<KVBrigade*> out;
        for (uint32_t id : ids) out.push_back(&B(id));
        return out;
    }
    // The leader's row of the layer, first to last.
    std::vector<uint32_t> RowOf(int32_t layer = 0) {
        // Link 2 leads from the leader to the first brigade of the row and link 3 from each
        // brigade to the next. In the other direction, link 0 leads from the first brigade to the
        // leader and link 1 to the previous one.
        std::vector<uint32_t> ids;
        for (KVBrigade* b = Linked(1, 2, layer); b; b = b->GetGroupLinks().GetLink(3, layer)) ids.push_back(b->GetID());
        return ids;
    }

    TestObject& place = world.Add(new TestObject(&host.app), 900);
};

// The two newcomers belong to different factions, 4 and 5. The line had no holder, so it goes to
// the first in the list, and the leader records that as its captor.
TEST_F(SiegeRows, ACommittedSiegeHandsTheLineToTheFirstBesiegersFaction) {
    Besiege(3, 4);
    Besiege(4, 5);
    ASSERT_TRUE(place.AddToSiege(List({3, 4}), &B(1), 5.0f, false));
    EXPECT_EQ(RowOf(), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(B(1).GetCaptorFaction(), 4);
    EXPECT_EQ(place.GetSiegeFactionIndex(-1), 4);
}

TEST_F(SiegeRows, AGroupBeforeTheWholeRowHeadsItAndTakesOverTheLeadersLink) {
    InRow(2, 10.0f);
    Row(1, {2});
    // The row was set up by hand, so its holder is too; it matches the newcomers' faction, which
    // lets them in.
    B(1).SetCaptorFaction(2);
    Besiege(3);
    Besiege(4);
    ASSERT_TRUE(place.AddToSiege(List({3, 4}), &B(1), 5.0f, false));
    EXPECT_EQ(RowOf(), (std::vector<uint32_t>{3, 4, 2}));
    // Just the head of the row links back to the leader. When 3 becomes the head, brigade 2 must
    // give that link up and point to 4 instead.
    EXPECT_EQ(Linked(3, 0), &B(1));
    EXPECT_EQ(Linked(3, 1), nullptr);
    EXPECT_EQ(Linked(2, 1), &B(4));
    EXPECT_EQ(Linked(2, 0), nullptr);
    // The siege formation became each new brigade's place in the row.
    for (uint32_t id : {3u, 4u}) {
        auto& b = static_cast<Besieger&>(B(id));
        EXPECT_EQ(b.previewKinds, (std::vector<FormationKind>{FormationKind::Siege}));
        EXPECT_NE(b.GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget), nullptr);
        EXPECT_EQ(b.GetGroupLinks().GetFormation(KVBrigade::FormationSlotPreview), nullptr);
        EXPECT_EQ(b.previewEnds, 1);
        EXPECT_EQ(b.refits, 1);
    }
}

// A position equal to a brigade's counts as after it: 5.0 puts the newcomer behind the brigade at
// 5, and 14.0 behind the one at 14.
TEST_F(SiegeRows, AGroupGoesAfterTheLastBrigadeAtOrBeforeItsPosition) {
    struct Case {
        float                 at;
        std::vector<uint32_t> row;
    };
    // Row 2 at 5, 3 at 14, and 9 joins it (each case with brigades of its own, ten IDs on).
    for (const Case& c : {Case{5.0f, {2, 9, 3}}, Case{10.0f, {2, 9, 3}}, Case{14.0f, {2, 3, 9}},
                          Case{18.0f, {2, 3, 9}}}) {
        SCOPED_TRACE(c.at);
        // Keeps IDs apart between cases, since earlier brigades stay in the world: at 5.0 they are
        // 52, 53 and 59, at 10.0 they are 102, 103 and 109.
        const uint32_t base = 10 * static_cast<uint32_t>(c.at);
        InRow(base + 2, 5.0f);
        InRow(base + 3, 14.0f);
        // Cuts the leader loose from the previous case's row before the new one is linked.
        B(1).GetGroupLinks().ClearLink(2, 0);
        B(1).SetCaptorFaction(2);
        Row(1, {base + 2, base + 3});
        Besiege(base + 9);
        ASSERT_TRUE(place.AddToSiege(List({base + 9}), &B(1), c.at, false));
        std::vector<uint32_t> expected;
        for (uint32_t id : c.row) expected.push_back(base + id);
        EXPECT_EQ(RowOf(), expected);
    }
}

TEST_F(SiegeRows, AdmissionCountsTheRowAndTheNewcomersAgainstTheLine) {
    TestObject& shortPlace = world.Add(new TestObject(&host.app), 901);
    AddSiegeLeader(20, 3.0f);
    shortPlace.AddContained(world.Ref(20));
    Besiege(2);
    Besiege(3);
    Besiege(4);
    // 1.2 each: two fit within 3 less 0.1, three do not; one alone always fits.
    EXPECT_TRUE(shortPlace.CanSiegeRowTake(List({2, 3}), &B(20)));
    EXPECT_FALSE(shortPlace.CanSiegeRowTake(List({2, 3, 4}), &B(20)));
    // A hundred units are far too wide for a line of 3, yet a single brigade on an empty line is
    // let in whatever its width.
    Besiege(5, 2, 100);
    EXPECT_TRUE(shortPlace.CanSiegeRowTake(List({5}), &B(20)));
    // Refusal comes before any change: the leader gets no link and the brigades are not asked for
    // a formation.
    EXPECT_FALSE(shortPlace.AddToSiege(List({2, 3, 4}), &B(20), 1.0f, false));
    EXPECT_EQ(Linked(20, 2), nullptr);
    EXPECT_TRUE(static_cast<Besieger&>(B(2)).previewKinds.empty());
    // A leader without a line has no room at all.
    Besiege(6);
    EXPECT_FALSE(shortPlace.CanSiegeRowTake(List({2}), &B(6)));
}

// The line of 20 has plenty of room, so the faction is what turns the group away. That is an
// answer of false, not an error, and the row and its holder stay as they were.
TEST_F(SiegeRows, AnotherFactionsRowTurnsTheGroupAway) {
    InRow(2, 10.0f);
    Row(1, {2});
    B(1).SetCaptorFaction(2);
    Besiege(3, 5);
    EXPECT_FALSE(place.AddToSiege(List({3}), &B(1), 4.0f, false));
    EXPECT_EQ(RowOf(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(B(1).GetCaptorFaction(), 2);
}

TEST_F(SiegeRows, APreviewRowLeavesTheRealRowAndItsHolderAlone) {
    InRow(2, 10.0f);
    Row(1, {2});
    B(1).SetCaptorFaction(2);
    // The leader already shows its preview row, a copy of the real one.
    Row(1, {2}, 1);
    Place(2, KVBrigade::FormationSlotPreview, 10.0f, 2.0f);
    // Together with the layer 1 links and the formation in the preview slot, this flag makes up
    // the state of a leader whose preview is on show.
    B(1).SetFlags(B(1).GetFlags() | KVBrigade::kFlagInPreviewList);
    Besiege(3);
    ASSERT_TRUE(place.AddToSiege(List({3}), &B(1), 15.0f, true));
    EXPECT_EQ(RowOf(0), (std::vector<uint32_t>{2}));
    EXPECT_EQ(RowOf(1), (std::vector<uint32_t>{2, 3}));
    EXPECT_FLOAT_EQ(X(3, KVBrigade::FormationSlotPreview), 15.0f);
    EXPECT_EQ(B(1).GetCaptorFaction(), 2);
    // A preview is not yet finished with, so the formation stays in its slot; a committed siege
    // would have moved it and ended the preview.
    EXPECT_EQ(static_cast<Besieger&>(B(3)).previewEnds, 0);
    EXPECT_NE(B(3).GetGroupLinks().GetFormation(KVBrigade::FormationSlotPreview), nullptr);
}

TEST_F(SiegeRows, ARowThatCannotBeLaidOutFailsAPreviewAndRaisesForReal) {
    // One brigade always passes admission, so the failure comes from the layout: 30 cannot shrink
    // into 20.
    Besiege(3).minWidth = 30.0f;
    EXPECT_FALSE(place.AddToSiege(List({3}), &B(1), 4.0f, true));
    for (uint32_t id : {4u, 5u}) {
        Besieger& wide = Besiege(id);
        // Admission reckons from the units, 1.2 for each brigade, and lets both in. Their
        // formations need 12 + 12 = 24 on a line of 20, so the layout fails after admission, which
        // for a real siege raises an error.
        wide.width = 12.0f;
        wide.minWidth = 12.0f;
    }
    EXPECT_EQ(ThrownMessage([&] { place.AddToSiege(List({4, 5}), &B(1), 4.0f, false); }),
              "Unable to arrange siege row in normal mode.");
}

TEST_F(SiegeRows, ErrorsNameWhatIsMissing) {
    Besiege(3);
    Besiege(6);
    EXPECT_EQ(ThrownMessage([&] { place.AddToSiege(List({3}), &B(6), 1.0f, false); }),
              "Cannot siege city. Siege leader does not have a siege path.");
    EXPECT_EQ(ThrownMessage([&] { place.AddToSiege({}, &B(1), 1.0f, false); }),
              "Error adding brigade to a siege. Brigade list is empty.");
    static_cast<Besieger&>(B(3)).withoutPreview = true;
    EXPECT_EQ(ThrownMessage([&] { place.AddToSiege(List({3}), &B(1), 1.0f, true); }),
              "Preview formation not defined.");
}

TEST_F(SiegeRows, TheRowsAnswerForTheirLinesLeadersAndBesiegers) {
    auto& water = static_cast<RowBrigade&>(AddSiegeLeader(30, 5.0f));
    // Sets this leader apart from brigade 1: FindSiegeBrigade takes 0 for the land line and 1 for
    // the water line.
    water.onWater = true;
    place.AddContained(world.Ref(30));
    EXPECT_EQ(place.FindSiegeBrigade(0), &B(1));
    EXPECT_EQ(place.FindSiegeBrigade(1), &B(30));
    EXPECT_TRUE(place.IsSiegeLeader(30));
    EXPECT_FALSE(place.IsSiegeLeader(900));
    EXPECT_EQ(place.GetSiegeFactionIndex(-1), -1);
    // The argument -1 was the fallback while no one besieged. Now the answer is found through the
    // second leader's row, although the test gives that leader no captor.
    InRow(2, 3.0f).SetOwnFaction(7);
    Row(30, {2});
    EXPECT_EQ(place.GetSiegeFactionIndex(-1), 7);
}

// Brigades made as the entity manager makes them, for the dummies a map place makes.
struct DummyRegistry : CommandRegistry {
    explicit DummyRegistry(RV3App* app) : app(app) {}
    // Makes brigades itself and leaves other classes to the base registry. The ID is not used
    // here, yet the test expects the dummies to end up as 70 and 71, so it must be given to them
    // afterwards.
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& cls, const std::string& type,
                                                uint32_t id) override {
        if (cls != "brigade") return CommandRegistry::CreateEntity(cls, type, id);
        asked.push_back(type);
        auto* brigade = new TestBrigade(app, brigadeType.get(), TestBrigade::FromType{});
        brigade->onWater = type == "waterdummy";
        return std::unique_ptr<RV3EntityBase>(brigade);
    }
    RV3App*                  app;
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 0.0f);
    std::vector<std::string> asked;
};

TEST(SiegeDummies, APlaceKeepsADummyWithItsLineForEachSiegeLineOfItsRecord) {
    // The registry's brigade type outlives the game, whose list owns the brigades.
    DummyRegistry registry(nullptr);
    TestApp       host;
    // The registry has to be built before the app exists, so it gets its pointer here, before
    // anything can ask it for a brigade.
    registry.app = &host.app;
    host.app.SetEntityManager(&registry);
    TestWorld world(host.game);
    TestObject& place = world.Add(new TestObject(&host.app), 900);
    place.SetOwnFaction(3);
    auto land = std::make_shared<RV3LineSegment>();
    land->SetPoints(0.0f, 0.0f, 8.0f, 0.0f);
    auto sea = std::make_shared<RV3LineSegment>();
    sea->SetPoints(0.0f, 5.0f, 8.0f, 5.0f);
    // One entry for each line: the ID, whether it is on water, the line itself and a list of
    // points. The water flag decides between the types "dummy" and "waterdummy".
    std::vector<KVMapFile::DummyBrigade> record(2);
    record[0] = {70, false, land, {}};
    record[1] = {71, true, sea, {{1.0f, 2.0f, 3.0f}}};
    EXPECT_EQ(place.LoadDummyBrigades(record), 0);

    EXPECT_EQ(registry.asked, (std::vector<std::string>{"dummy", "waterdummy"}));
    ASSERT_EQ(place.GetContents().size(), 2u);
    std::vector<const RV3PathSegment*> paths;
    for (const KVCmdObject::Ref& entry : place.GetContents()) {
        auto* dummy = dynamic_cast<KVBrigade*>(entry.Get());
        ASSERT_NE(dummy, nullptr);
        EXPECT_TRUE(dummy->IsDummy() && dummy->LeadsSiege());
        // The record holds no faction; the dummies take the place's own, which is why it is set
        // before loading.
        EXPECT_EQ(dummy->GetOwnFactionIndex(), 3);
        EXPECT_EQ(dummy->GetContainer().Get(), &place);
        paths.push_back(dummy->GetPathSegment());
    }
    // Compares addresses, so each dummy must use the record's own line object and not a copy of
    // it.
    EXPECT_EQ(paths, (std::vector<const RV3PathSegment*>{land.get(), sea.get()}));
    EXPECT_EQ(place.FindSiegeBrigade(0)->GetID(), 70u);
    EXPECT_EQ(place.FindSiegeBrigade(1)->GetID(), 71u);
    EXPECT_TRUE(place.IsSiegeLeader(71));
}

}  // namespace
