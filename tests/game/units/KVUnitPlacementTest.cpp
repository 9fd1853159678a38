#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/CmdObjectTestKinds.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/cities/KVCity.h"
#include "game/nav/KVPathRegion.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace {

// Soldiers of one brigade in the game of a grid of patches 11.52 a side.
struct Ground : UnitTypes {
    Ground() {
        EXPECT_EQ(Load(SoldierFile()), "");
        brigade = new TestBrigade(grid.app, &brigadeType);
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
    TestBrigadeType        brigadeType{KVBrigadeType::Subclass{}, 1.0f};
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

}  // namespace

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
