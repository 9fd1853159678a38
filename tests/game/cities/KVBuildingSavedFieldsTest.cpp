// A building's saved fields, and a farm's and a fort's after them: each away from its default,
// read in, saved, read into a fresh building of the same kind and saved again, they come back
// the same and so does the text.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BuildingKinds.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityFort.h"
#include "game/session/KVGame.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

using namespace kvbuildingtest;

namespace buildingsavedtest {

using savedtext::Element;
using savedtext::Text;

// Takes three kinds of building through read, save, read and save again, and checks that neither
// values nor text change on the way. Each row of the field table carries an element name, its text
// and a check on the matching getter, so the same row builds the input, tests the object and is
// searched for in the saved text. The fixture's Read makes and lists a building in the shared
// world, and the tests empty that list as soon as they are done with one.
struct Field {
    const char* name;
    std::string text;
    std::function<void(const KVEntityBuilding&)> check;
};

// The fields every building that stands alone saves.
const std::vector<Field>& BuildingFields() {
    // The numbers are exact in binary, as 12.5 and 0.25 are, so plain equality on floats holds.
    // The texts must be spelled as Save writes them, because they are also searched for literally
    // in its output.
    static const std::vector<Field> fields = {
        {"scripttag", "gate", [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetScriptTag(), "gate"); }},
        {"id", "77", [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetID(), 77u); }},
        {"cargo", "12.5",
         [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetCargo(KVCmdObject::kCargoSupplies), 12.5f); }},
        {"activeburnlevel", "0.25", [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetActiveBurnLevel(), 0.25f); }},
        {"stage", "0.5", [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetConstructionStage(), 0.5f); }},
        {"hitpoints", "20", [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetHitPoints(), 20.0f); }},
    };
    return fields;
}

class BuildingSavedFields : public ::testing::Test {
protected:
    // Registers the stockade type before a test body asks the world for it. EXPECT is used because
    // an ASSERT cannot return from a constructor.
    BuildingSavedFields() {
        EXPECT_EQ(world.Load("<entity><class>fort</class><type>stockade</type><article>BuildingHouses</article>"
                             "<buildingstage><meshlayer>1</meshlayer></buildingstage>"
                             "<buildingstage><meshlayer>2</meshlayer></buildingstage></entity>"),
                  "");
    }

    // A real building of the kind, listed in the game and read from the element.
    KVEntityBuilding& Read(const std::function<KVEntityBuilding*()>& make, const RV3XMLTree& element) {
        // The faction is set and the building listed before Load runs. Callers use the returned
        // reference only until they clear the list.
        KVEntityBuilding* building = make();
        building->SetOwnFaction(1);
        world.game->GetBuildings().Insert(building);
        building->Load(element);
        return *building;
    }

    BuildingWorld world;
};

TEST_F(BuildingSavedFields, EveryFieldAwayFromItsDefaultComesBackInAFreshBuilding) {
    // The world hands out const types while the building constructors take mutable ones, hence the
    // cast.
    const auto type = [this](const char* name, const char* className) {
        return const_cast<KVEntityBuildingType*>(world.Type(name, className));
    };
    struct Kind {
        const char* name;
        // A factory rather than an instance, since each kind is built twice: once for the first
        // read and once as the fresh copy.
        std::function<KVEntityBuilding*()> make;
        std::vector<Field> own;
    };
    // The farm and fort factories rely on dynamic_cast, which gives null if the class name passed
    // to type does not yield that kind of definition.
    const Kind kinds[] = {
        {"plain building", [&] { return new KVEntityBuilding(&world.app, type("barracks", "building")); }, {}},
        {"farm",
         [&] { return new KVEntityFarm(&world.app, dynamic_cast<KVEntityFarmType*>(type("wheatfield", "farm"))); },
         {{"burnlevel", "0.375", [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetBurnLevel(), 0.375f); }}}},
        {"fort",
         [&] { return new KVEntityFort(&world.app, dynamic_cast<KVEntityFortType*>(type("stockade", "fort"))); },
         {{"supplylevel", "2", [](const KVEntityBuilding& b) { EXPECT_EQ(b.GetStockpileLevel(), 2u); }}}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::vector<Field> fields = BuildingFields();
        fields.insert(fields.end(), kind.own.begin(), kind.own.end());
        std::string row = "<building>";
        // Gives, for the first field, <scripttag>gate</scripttag> inside the building element.
        for (const Field& f : fields) row += std::string("<") + f.name + ">" + f.text + "</" + f.name + ">";
        row += "</building>";
        const auto checkEvery = [&](const KVEntityBuilding& building, const char* which) {
            SCOPED_TRACE(which);
            for (const Field& f : fields) {
                SCOPED_TRACE(f.name);
                f.check(building);
            }
        };

        KVEntityBuilding& first = Read(kind.make, *Element(row));
        checkEvery(first, "read");
        RV3XMLTree saved(L"building");
        first.Save(saved);
        const std::string text = Text(saved);
        // The closing bracket in the search pins the whole value: a saved 0.55 would not pass for
        // 0.5.
        for (const Field& f : fields)
            EXPECT_NE(text.find(std::string("<") + f.name + ">" + f.text + "<"), std::string::npos) << f.name;
        // Emptied here so that the fresh building is not listed beside another with the same id,
        // 77.
        world.game->GetBuildings().Clear();

        // Reads the saved tree itself, not a reparse of its text.
        KVEntityBuilding& fresh = Read(kind.make, saved);
        checkEvery(fresh, "fresh");
        RV3XMLTree again(L"building");
        fresh.Save(again);
        // Comparing the whole text also catches fields that are added, dropped or reordered by the
        // second save, which the row checks would miss.
        EXPECT_EQ(Text(again), text);
        world.game->GetBuildings().Clear();
    }
}

// What a read makes of values a saved game cannot hold: a stage past the type's last is the
// finished building, and a fort's store above its top level is held there.
TEST_F(BuildingSavedFields, AReadHoldsTheStageAndTheFortsStoreToTheirTops) {
    KVEntityBuilding& building = Read(
        [this] { return new KVEntityBuilding(&world.app, const_cast<KVEntityBuildingType*>(world.Type("barracks"))); },
        *Element("<building><stage>7</stage></building>"));
    EXPECT_EQ(building.GetConstructionStage(), 2.0f) << "two stages";
    world.game->GetBuildings().Clear();
    KVEntityBuilding& fort = Read(
        [this] {
            // Two casts are needed, as dynamic_cast cannot remove const.
            return new KVEntityFort(&world.app, dynamic_cast<KVEntityFortType*>(
                                                    const_cast<KVEntityBuildingType*>(world.Type("stockade", "fort"))));
        },
        *Element("<building><supplylevel>9</supplylevel></building>"));
    // The 9 read in must stay above kMaxStockpileLevel, or this would no longer show the limit at
    // work.
    EXPECT_EQ(fort.GetStockpileLevel(), static_cast<uint32_t>(KVHabitation::kMaxStockpileLevel));
    world.game->GetBuildings().Clear();
}

}  // namespace buildingsavedtest
