/*
 * Checks the geometry and bookkeeping of a brigade's formation places: the footprint polygon, the
 * closing of a gap from behind, the search for a free place and the clearing of the blocked mark.
 * Give puts a formation of a chosen size in a slot, Unit adds a healthy man on a chosen place
 * index, and the tests compare the indices afterwards. Calls that name an empty slot or an invalid
 * unit are expected to raise an exact message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../../rv3/2d/GeometryTestSupport.h"
#include "FormationTestSupport.h"
#include "rv3/2d/RV3StaticPoly.h"

namespace {

using namespace kvformationtest;
using kvworldtest::ThrownMessage;

// Brigade 5 stands at (10, 0) facing (0, 1).
class formationplaces : public ::testing::Test {
protected:
    formationplaces() { Add(5).Stand({10, 0}, {0, 1}); }
    FormationBrigade& Add(uint32_t id, uint32_t units = 10) {
        return world.Add(new FormationBrigade(&host.app, type.get(), units), id);
    }
    FormationBrigade& B(uint32_t id) { return static_cast<FormationBrigade&>(*world.Ref(id)); }
    SizedFormation& Give(uint32_t id, int32_t slot, KVEntityFormationType& kind, float width, float length) {
        auto formation = std::make_unique<SizedFormation>(&kind, width, length);
        SizedFormation& made = *formation;
        B(id).GetGroupLinks().SetFormation(slot, std::move(formation));
        return made;
    }
    // Full health matters here: a hurt unit is passed over when a gap is filled, so a test that
    // wants one lowers the health afterwards.
    KVEntityUnit& Unit(uint32_t id, int32_t index) {
        KVEntityUnit& unit = B(id).AddUnit(std::make_unique<KVEntityUnit>(&host.app));
        unit.health = 100.0f;
        unit.targets.formationIndex = index;
        return unit;
    }
    // Corners are compared by position in the list, in the order front right, front left, back
    // left, back right as seen along the facing. The ASSERT on the count leaves only this helper,
    // before any index could run past the polygon.
    void ExpectCorners(const RV3StaticPoly& polygon, const std::vector<RV3Vector>& corners) {
        ASSERT_EQ(polygon.GetCount(), corners.size());
        for (uint32_t i = 0; i < corners.size(); ++i)
            EXPECT_TRUE(geomtest::Near(corners[i], const_cast<RV3StaticPoly&>(polygon).GetPoint(i))) << "corner " << i;
    }

    // Members are destroyed in reverse order, so the formation types must stay declared above host
    // and world to outlive the formations made from them.
    std::unique_ptr<KVEntityFormationType>       plain  = MakeType<KVEntityFormationType>();
    std::unique_ptr<KVEntityFormationCircleType> circle = MakeType<KVEntityFormationCircleType>();
    FormationBrigadeType   type;
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

TEST_F(formationplaces, TheFootprintPolygonCoversTheFormationWithItsMargin) {
    Give(5, 0, *plain, 2.0f, 1.0f);
    // The brigade's point is the middle of the front edge. Sideways it is 10 plus or minus (1 +
    // 0.5), giving 8.5 to 11.5; forward it runs from 0 + 0.5 back to -1 - 0.5.
    ExpectCorners(*B(5).GetFormationPolygon(0, 0.5f), {{11.5f, 0.5f}, {8.5f, 0.5f}, {8.5f, -1.5f}, {11.5f, -1.5f}});
    // A circle facing outwards stands centred on its point: the polygon reaches half its length ahead.
    Give(5, 1, *circle, 4.0f, 4.0f);
    B(5).Aim({0, 0}, {1, 0});
    ExpectCorners(*B(5).GetFormationPolygon(1, 0.0f), {{2, -2}, {2, 2}, {-2, 2}, {-2, -2}});
    EXPECT_EQ(ThrownMessage([&] { B(5).GetFormationPolygon(3, 0.0f); }), "Preview formation not defined.");
}

TEST_F(formationplaces, AGapIsFilledByTheNearestUnitWithin45DegreesAndSoOnBackwards) {
    SizedFormation& places = Give(5, 2, *plain, 4.0f, 4.0f);
    const float s = std::sin(50.0f * 3.14159265f / 180.0f), c = std::cos(50.0f * 3.14159265f / 180.0f);
    places.AddPlace(0, 0);                  // 0: the gap
    places.AddPlace(0, -2);                 // 1: 2 straight behind
    // This comes to about (-1.15, -0.96). It is nearer to the gap than place 1, so the angle alone
    // rules it out, and it lies ahead of place 1, so it does not fill that place from behind
    // either.
    places.AddPlace(-1.5f * s, -1.5f * c);  // 2: 1.5 away at 50 degrees
    places.AddPlace(0, -3.5f);              // 3: behind 1
    places.AddPlace(0, -1);                 // 4: nearer, when it qualifies
    KVEntityUnit& behind = Unit(5, 1);
    KVEntityUnit& aside = Unit(5, 2);
    KVEntityUnit& last = Unit(5, 3);
    // The unit on place 1 moves up to 0, which opens place 1, and the unit on 3 then moves up to
    // that. The call thus changes several indices along the file, not just one.
    B(5).ReinforceFormationPos(2, 0, RV3Vector(0, 1));
    EXPECT_EQ(behind.targets.formationIndex, 0);
    EXPECT_EQ(aside.targets.formationIndex, 2) << "50 degrees off is too far aside";
    EXPECT_EQ(last.targets.formationIndex, 1) << "the place left is filled in turn";

    // A nearer unit that is hurt, fighting or dying is passed over.
    for (int disqualified = 0; disqualified < 3; ++disqualified) {
        SCOPED_TRACE(disqualified);
        // Restores the starting places, since the previous call moved both units up one.
        behind.targets.formationIndex = 1;
        last.targets.formationIndex = 3;
        // Place 4 is 1 behind the gap and place 1 is 2 behind, so this unit would be chosen first
        // if it qualified.
        KVEntityUnit& near = Unit(5, 4);
        KVUnitAction dying;
        dying.type = KVUnitAction::Dying;
        if (disqualified == 0) near.health = 10.0f;
        if (disqualified == 1) near.contact.timer = 0.1f;
        if (disqualified == 2) near.nextAction = &dying;
        B(5).ReinforceFormationPos(2, 0, RV3Vector(0, 1));
        EXPECT_EQ(near.targets.formationIndex, 4);
        EXPECT_EQ(behind.targets.formationIndex, 0);
        // The action is local to this pass of the loop, so the pointer has to be dropped before it
        // goes out of scope.
        near.nextAction = nullptr;
        // Each pass adds another unit on place 4 and the old ones stay in the brigade; without
        // health they cannot fill the gap in later passes.
        near.health = 0.0f;
    }

    B(5).SetFlags(B(5).GetFlags() & ~KVBrigade::kFlagUnitsCached);
    // Place 0 is empty again, so the call would have a gap to fill if the flag were still set.
    behind.targets.formationIndex = 1;
    B(5).ReinforceFormationPos(2, 0, RV3Vector(0, 1));
    EXPECT_EQ(behind.targets.formationIndex, 1) << "units not in the world are not moved";
    B(5).SetFlags(B(5).GetFlags() | KVBrigade::kFlagUnitsCached);
    EXPECT_EQ(ThrownMessage([&] { B(5).ReinforceFormationPos(1, 0, RV3Vector(0, 1)); }),
              "Cannot reinforce formation pos. Given formation pos is not defined.");
}

TEST_F(formationplaces, AUnitTakesTheLowestFreePlace) {
    SizedFormation& places = Give(5, 0, *plain, 2.0f, 1.0f);
    for (int i = 0; i < 3; ++i) places.AddPlace(float(i), 0);
    Unit(5, 0);
    Unit(5, 2);
    KVEntityUnit& newcomer = Unit(5, 7);
    // Others hold 0 and 2, so 1 is the lowest free place. The newcomer's own index, 7 of 3 places,
    // raises nothing.
    EXPECT_TRUE(B(5).FindFreeFormationPos(0, newcomer.TrackSelf()));
    EXPECT_EQ(newcomer.targets.formationIndex, 1);
    KVEntityUnit& extra = Unit(5, 5);
    EXPECT_FALSE(B(5).FindFreeFormationPos(0, extra.TrackSelf())) << "every place held";
    EXPECT_EQ(extra.targets.formationIndex, 5);

    EXPECT_EQ(ThrownMessage([&] { B(5).FindFreeFormationPos(0, KVBrigade::UnitRef()); }),
              "Error finding free formation pos. Unit not valid. (Brigade: 5, )");
    EXPECT_EQ(ThrownMessage([&] { B(5).FindFreeFormationPos(1, newcomer.TrackSelf()); }),
              "Cannot find free formation pos. Given formation pos is not defined.");
    // Place 3 is now free, yet the call must raise: the index 5 held by another unit is checked
    // against the size, whereas a unit's own index was not in the calls above.
    places.AddPlace(3, 0);
    EXPECT_EQ(ThrownMessage([&] { B(5).FindFreeFormationPos(0, newcomer.TrackSelf()); }),
              "Formation index exceeds number of positions.")
        << "another unit stands at place 5 of 4";
}

TEST_F(formationplaces, TheBlockedMarkIsClearedForASingleUnitAndASiege) {
    FormationBrigade& scout = Add(6, 1);
    scout.GetGroupLinks().SetFormation(1, std::make_unique<SizedFormation>(plain.get(), 1.0f, 1.0f));
    scout.MarkTargetBlocked();
    scout.UpdateFormationBlocked();
    EXPECT_FALSE(scout.IsGroupTargetBlocked());

    // This brigade has ten units, so the rule for a single unit cannot be what clears its mark.
    B(5).MakeSiegeLeader();
    B(5).MarkTargetBlocked();
    B(5).UpdateFormationBlocked();
    EXPECT_FALSE(B(5).IsGroupTargetBlocked());
}

}  // namespace
