#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../nav/map/NavBuilder.h"
#include "../world/CmdObjectTestKinds.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/cities/KVCity.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace {

// Soldiers of one brigade in the game of a grid of patches 11.52 a side.
struct Ground : UnitTypes {
    Ground() {
        EXPECT_EQ(Load(SoldierFile()), "");
        brigade = new TestBrigade(grid.app, brigadeType.get());
        ref = KVEntityUnit::BrigadeRef(brigadeList.PushBack(brigade));
    }
    // The units leave their cells while the patches and the game still stand.
    ~Ground() { units.Clear(); }
    KVEntityUnit& Soldier(RV3Vector at) {
        KVEntityUnit& unit = Make("soldier", grid.app);
        unit.brigade = ref;
        unit.position = at;
        unit.UpdateCell();
        return unit;
    }
    // The ring of the unit's cell, from the unit round to it again.
    static std::vector<KVEntityUnit*> Ring(KVEntityUnit& start) {
        std::vector<KVEntityUnit*> ring{&start};
        for (KVEntityUnit* unit = start.cellLink.next; unit && unit != &start; unit = unit->cellLink.next) {
            EXPECT_EQ(unit->cellLink.prev->cellLink.next, unit);
            ring.push_back(unit);
        }
        return ring;
    }

    PatchGrid              grid{{0, 0}, {2, 2}};
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass{}, 1.0f);
    RV3PtrList<KVBrigade>  brigadeList;
    TestBrigade*           brigade = nullptr;
    KVEntityUnit::BrigadeRef ref;
};

}  // namespace

TEST(unit_placement, UpdateCellMovesUnitsBetweenRingsAcrossAPatchBorder) {
    Ground ground;
    const float edge = 2 * kPatchSide;  // between patches (1, y) and (2, y)
    KVEntityUnit& a = ground.Soldier({edge - 0.1f, 12.0f});
    KVEntityUnit& b = ground.Soldier({edge - 0.2f, 12.1f});
    KVEntityUnit& c = ground.Soldier({edge - 0.3f, 12.2f});
    ASSERT_EQ(a.cellLink.patch, &ground.grid.At(1, 1));
    EXPECT_EQ(a.cellLink.index, 15u);  // column 15, row 0
    EXPECT_EQ(Ground::Ring(a).size(), 3u);
    EXPECT_TRUE(a.terrainLighting.blending);

    // b walks over the border: it leaves a ring of two behind and heads one of its own.
    b.position.x = edge + 0.1f;
    b.UpdateCell();
    EXPECT_EQ(b.cellLink.patch, &ground.grid.At(2, 1));
    EXPECT_EQ(b.cellLink.index, 0u);
    EXPECT_EQ(Ground::Ring(b).size(), 1u);
    EXPECT_EQ(Ground::Ring(a).size(), 2u);
    EXPECT_EQ(Ground::Ring(c).size(), 2u);

    // Hidden, a unit leaves the cells; shown again it re-enters the same cell.
    c.SetFlags(KVEntityUnit::kFlagHidden);
    c.UpdateCell();
    EXPECT_EQ(c.cellLink.patch, nullptr);
    EXPECT_EQ(Ground::Ring(a).size(), 1u);
    c.SetFlags(0);
    c.UpdateCell();
    EXPECT_EQ(c.cellLink.patch, &ground.grid.At(1, 1));
    EXPECT_EQ(Ground::Ring(a).size(), 2u);

    // A deleted unit leaves its ring intact.
    KVEntityUnit::UnitRef entry = a.gameListEntry;
    ground.units.Erase(entry);
    EXPECT_EQ(Ground::Ring(c).size(), 1u);
    EXPECT_EQ(c.cellLink.next, &c);
}

TEST(unit_placement, RegionsComeFromTheParentOrFailWithTheUnitsIdentity) {
    Ground ground;
    KVEntityUnit& lone = ground.Soldier({3.0f, 4.0f});
    try {
        lone.UpdateRegion();
        ADD_FAILURE() << "found a region";
    } catch (const RV3Exception& error) {
        const std::string expected =
            "Error setting unit region. ID: " + std::to_string(lone.GetID()) + ", soldier, (3.00, 4.00)";
        EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
    EXPECT_EQ(lone.pathRegion, nullptr);
    // A linked unit takes its parent's region, whatever stands under it.
    KVEntityUnit& rider = ground.Soldier({30.0f, 4.0f});
    rider.parentUnit = lone.TrackSelf();
    EXPECT_NO_THROW(rider.UpdateRegion());
    EXPECT_EQ(rider.pathRegion, lone.pathRegion);
}

namespace {

// A city that holds the brigade, with the region the test gives it.
struct HoldingCity : kvworldtest::TestKind<KVCity> {
    explicit HoldingCity(RV3App* app) : KVWorldObject(app), TestKind<KVCity>(app) {}
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 1; }
    std::string name = "Thebes";
};

// A soldier of a brigade on a field of 1 x 1 regions with a walled pocket: the open cell (3, 2)
// inside a ring of blocked cells.
struct PocketField : UnitTypes {
    PocketField()
        : map({"......", "..###.", "..#.#.", "..###.", "......"}, 1.0f, &app) {
        EXPECT_EQ(Load(SoldierFile()), "");
        brigade = new TestBrigade(&app, brigadeType.get());
        ref = KVEntityUnit::BrigadeRef(brigadeList.PushBack(brigade));
    }
    ~PocketField() { units.Clear(); }

    kvtest::NavMap           map;
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass{}, 1.0f);
    RV3PtrList<KVBrigade>    brigadeList;
    TestBrigade*             brigade = nullptr;
    KVEntityUnit::BrigadeRef ref;
};

}  // namespace

// A man sent where no way leads waits for the search to give up; then, when the point he is to go
// to is open ground, he stands there at once; when it has become blocked ground while the search
// ran, he stays where he was.
TEST(unit_placement, AManWhoseWayCannotBeFoundStandsAtAnOpenTarget) {
    struct Case {
        RV3Vector   targetAtTheEnd;
        bool        jumps;
        const char* what;
    };
    const RV3Vector pocket(3.5f, 2.5f);
    const Case      cases[] = {
        {pocket, true, "the open cell inside the wall"},
        {{2.5f, 2.5f}, false, "a blocked cell of the wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PocketField field;
        KVEntityUnit& soldier = field.Make("soldier");
        soldier.brigade = field.ref;
        soldier.SetPosition({0.5f, 0.5f});
        soldier.targets.moveTarget = pocket;
        KVPathRegion* const start = soldier.pathRegion;

        soldier.KVMobileObject::Think();  // the wall is in the way: a search is asked for
        ASSERT_FALSE(soldier.GetPendingSearches().empty());
        KVPathSearch* search = soldier.GetPendingSearches().front();
        for (int frame = 0; frame < 20 && search->state != KVPathSearch::kFinished; ++frame) field.map.graph->Think(0.016f);
        ASSERT_EQ(search->state, KVPathSearch::kFinished);
        ASSERT_TRUE(search->failed);

        soldier.targets.moveTarget = c.targetAtTheEnd;
        soldier.KVMobileObject::Think();
        if (c.jumps) {
            EXPECT_FLOAT_EQ(soldier.position.x, pocket.x);
            EXPECT_FLOAT_EQ(soldier.position.y, pocket.y);
            EXPECT_EQ(soldier.pathRegion, field.map.At(3, 2));
        } else {
            EXPECT_FLOAT_EQ(soldier.position.x, 0.5f);
            EXPECT_FLOAT_EQ(soldier.position.y, 0.5f);
            EXPECT_EQ(soldier.pathRegion, start);
        }
    }
}

// A unit of a brigade inside a city stands in the city's region, wherever its own position lies;
// a city without one fails with the container's identity.
TEST(unit_placement, AUnitInsideACityStandsInTheCitysRegion) {
    KVPathRegion region;
    Ground ground;
    RV3PtrList<KVCity> places;
    auto* city = new HoldingCity(ground.grid.app);
    city->SetID(700);
    ground.brigade->SetContainerRef(KVCmdObject::Ref(RV3PtrList<KVCity>::iterator(places.PushBack(city))));
    KVEntityUnit& inside = ground.Soldier({3.0f, 4.0f});
    try {
        inside.UpdateRegion();
        ADD_FAILURE() << "found a region";
    } catch (const RV3Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Container: 700"), std::string::npos) << error.what();
    }
    city->SetPathRegion(&region);
    EXPECT_NO_THROW(inside.UpdateRegion());
    EXPECT_EQ(inside.pathRegion, &region);
}
